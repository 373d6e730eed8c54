#include "driver/debug_trace.h"

#include <string_view>

namespace veldrano {
namespace {

// Written as bytes so that a value is shown whole, whatever it holds.
void PrintQuoted(std::FILE* console, const char* label, std::string_view value) {
  std::fputs(label, console);
  std::fwrite(value.data(), 1, value.size(), console);
  std::fputs("'\n", console);
}

}  // namespace

void PrintSettingsTrace(std::FILE* console, const ConnectionSettings& settings) {
  std::fputs("\n DB-Informationen:\n", console);
  PrintQuoted(console, "  DbSys    = '", settings.dbSystem);
  PrintQuoted(console, "  DbName   = '", settings.host);
  PrintQuoted(console, "  Benutzer = '", settings.login);
  PrintQuoted(console, "  Passwort = '", settings.password);
}

void PrintStatementReadTrace(std::FILE* console) {
  std::fputs("\nStr GetIniValues\n", console);
}

void PrintStatementFoundTrace(std::FILE* console) {
  std::fputs("  >>>>> SQL-Statement <<<<<\n", console);
}

}  // namespace veldrano
