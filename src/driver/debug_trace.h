// The debug trace's lines about the settings and the statement file (with /D), byte-exact:
// operators and calling programs know them so. The parameters' echo is command_line.h's; the
// statement's outcome is transaction_run.h's.
#ifndef VELDRANO_DRIVER_DEBUG_TRACE_H_
#define VELDRANO_DRIVER_DEBUG_TRACE_H_

#include <cstdio>

#include "settings/connection_settings.h"

namespace veldrano {

// The connection values as the run will use them, the password in plain text:
//   "\n DB-Informationen:\n", then "  DbSys    = '%s'\n", "  DbName   = '%s'\n" (the host: the
//   label is historical), "  Benutzer = '%s'\n", "  Passwort = '%s'\n".
void PrintSettingsTrace(std::FILE* console, const ConnectionSettings& settings);

// "\nStr GetIniValues\n": the statement file is being read.
void PrintStatementReadTrace(std::FILE* console);

// "  >>>>> SQL-Statement <<<<<\n": a statement was found. The statement itself is never shown.
void PrintStatementFoundTrace(std::FILE* console);

}  // namespace veldrano

#endif  // VELDRANO_DRIVER_DEBUG_TRACE_H_
