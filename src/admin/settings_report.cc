#include "admin/settings_report.h"

namespace veldrano {

// `text` between single quotes, with a backslash before a backslash or quote
// and control bytes escaped, so that every byte shows.
std::string ShownText(std::string_view text) {
  std::string shown = "'";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        shown += "\\\\";
        break;
      case '\'':
        shown += "\\'";
        break;
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          static constexpr char kDigits[] = "0123456789ABCDEF";
          shown += "\\x";
          shown += kDigits[byte >> 4];
          shown += kDigits[byte & 0x0F];
        } else {
          shown += c;
        }
    }
  }
  shown += "'";
  return shown;
}

// Why a lookup by key took its record.
std::string TakenReason(const TakenRecord& taken) {
  if (taken.byKey) {
    return "found by its key";
  }
  std::string reason = "taken NOT by its key but because ";
  if (taken.bySection && taken.byNumber) {
    reason += "its section is empty and its number reads as 0";
  } else if (taken.bySection) {
    reason += "its section is empty";
  } else {
    reason += "its number reads as 0";
  }
  return reason + " (every lookup takes such a record)";
}

}  // namespace veldrano
