#include "statement/profile_encoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veldrano {
namespace {

void AppendUtf8(std::uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Decodes UTF-16 code units (after the mark) to UTF-8.
std::string DecodeUtf16(std::string_view units, bool bigEndian) {
  auto unitAt = [&](std::size_t i) -> std::uint32_t {
    const auto first = static_cast<unsigned char>(units[i]);
    const auto second = static_cast<unsigned char>(units[i + 1]);
    return bigEndian ? (first << 8 | second) : (second << 8 | first);
  };
  constexpr std::uint32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(units.size() / 2 * 3 / 2);
  const std::size_t count = units.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t unit = unitAt(2 * i);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
      const std::uint32_t low = unitAt(2 * (i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), &out);
        ++i;
        continue;
      }
    }
    AppendUtf8((unit >= 0xD800 && unit <= 0xDFFF) ? kReplacement : unit, &out);
  }
  return out;
}

bool StartsWith(const std::string& bytes, std::string_view mark) {
  return std::string_view(bytes).substr(0, mark.size()) == mark;
}

}  // namespace

bool DecodeProfileBytes(std::string* bytes) {
  if (StartsWith(*bytes, "\xEF\xBB\xBF")) {
    bytes->erase(0, 3);
    return true;
  }
  if (StartsWith(*bytes, "\xFF\xFE") || StartsWith(*bytes, "\xFE\xFF")) {
    const bool bigEndian = (*bytes)[0] == '\xFE';
    std::string decoded = DecodeUtf16(std::string_view(*bytes).substr(2), bigEndian);
    bytes->swap(decoded);
    return true;
  }
  return false;
}

}  // namespace veldrano
