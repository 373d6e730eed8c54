#include "driver/banner.h"

#include <span>
#include <string_view>

namespace veldrano {
namespace {

// Every framed line is 54 columns wide: "**", 50 columns, "**".
constexpr std::string_view kBanner[] = {
    "\n",
    "******************************************************\n",
    "** (C) KALDERION-Projekt                            **\n",
    "** Projekt      : KALDERION                         **\n",
    "** Tool         : VELDRANO                          **\n",
    "** Beschreibung : Ausfuehren einer SQL-UPDATE       **\n",
    "**                Anweisung                         **\n",
    "**                                                  **\n",
    "******************************************************\n",
    "\n",
};

constexpr bool FramedLinesAre54Columns() {
  for (std::size_t i = 1; i + 1 < std::size(kBanner); ++i) {
    if (kBanner[i].size() != 55)
      return false;
  }
  return true;
}
static_assert(FramedLinesAre54Columns());

// The example's dots stand on a line of their own, which the last output ends.
constexpr std::string_view kUsage[] = {
    "Befehlsformat: \n",
    "VELDRANO.EXE Sektionsname INI-Dateiname n-Parameter  \n",
    "\n",
    "Sektionsname  = Name der Sektion in der Ini-Datei \n",
    "INI-Dateiname = Dateiname der Entschluesselten KALDERION-INI \n",
    "Parameter     = Schluesselwert \n",
    "\n",
    "Beispiel:\n",
    "VELDRANO.EXE GETTERM .\\FILES\\KD.INI \"Parameter01\"\n . . .",
    "\n",
};

void WriteAll(std::FILE* console, std::span<const std::string_view> texts) {
  for (std::string_view text : texts)
    std::fwrite(text.data(), 1, text.size(), console);
}

}  // namespace

void PrintBanner(std::FILE* console) {
  WriteAll(console, kBanner);
}

void PrintUsage(std::FILE* console) {
  WriteAll(console, kUsage);
}

}  // namespace veldrano
