// How the operator commands show what the settings file gave.
#ifndef VELDRANO_ADMIN_SETTINGS_REPORT_H_
#define VELDRANO_ADMIN_SETTINGS_REPORT_H_

#include <string>
#include <string_view>

#include "settings/settings_reader.h"

namespace veldrano {

// `text` between single quotes, with a backslash before a backslash or quote and control bytes
// written as \n, \r, \t or \xHH, so that every byte shows.
std::string ShownText(std::string_view text);

// Why a lookup by key took its record: "found by its key", or the field that made every lookup
// take it.
std::string TakenReason(const TakenRecord& taken);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_SETTINGS_REPORT_H_
