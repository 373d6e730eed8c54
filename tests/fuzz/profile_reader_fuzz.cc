// Fuzz target: the profile reader. The input gives a section and a key (each a length-prefixed
// text), and the rest is the file's bytes. Checks the value against a plain line-by-line reading
// of the syntax rules written here independently, and that the section index filled by earlier
// look-ups changes no result.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "statement/profile_file.h"

namespace {

// The value a look-up gives; nullopt when it finds none.
std::optional<std::string> Look(const veldrano::ProfileFile& file, std::string_view section,
                                std::string_view key) {
  std::string_view value;
  if (!file.Find(section, key, &value)) {
    return std::nullopt;
  }
  // Names and values end at their first NUL.
  FUZZ_CHECK(value.find('\0') == std::string_view::npos);
  return std::string(value);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

std::string_view Cut(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\''))
    return value.substr(1, value.size() - 2);
  return value;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i]))
      return false;
  }
  return true;
}

// The value a look-up gives, read line by line from the rules; nullopt when the section or key is
// missing or the key has no value.
std::optional<std::string> ReferenceLookUp(std::string_view text, std::string_view section,
                                           std::string_view key) {
  section = Trim(Cut(section));
  key = Trim(Cut(key));
  bool inSection = section.empty();
  bool sectionSeen = section.empty();
  if (text.substr(0, 3) == "\xEF\xBB\xBF")
    text.remove_prefix(3);
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos)
      text = {};
    else
      text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';')
      continue;
    if (trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
      if (inSection)
        return std::nullopt;  // the first section of the name has ended
      const std::string_view name = Cut(Trim(trimmed.substr(1, trimmed.rfind(']') - 1)));
      inSection = !sectionSeen && !name.empty() && SameName(name, section);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection)
      continue;
    const std::size_t equals = trimmed.find('=');
    if (!SameName(Cut(Trim(trimmed.substr(0, equals))), key))
      continue;
    if (equals == std::string_view::npos)
      return std::nullopt;
    return std::string(Unquote(Cut(Trim(trimmed.substr(equals + 1)))));
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  veldrano::fuzz::FuzzInput input(data, size);
  const std::string_view section = input.TakeText();
  const std::string_view key = input.TakeText();
  const std::string bytes(input.Rest());

  const veldrano::ProfileFile fresh{std::string(bytes)};
  const std::optional<std::string> first = Look(fresh, section, key);

  // UTF-16 files are decoded first, which the plain reading does not do.
  const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
  if (!utf16 && !Trim(Cut(key)).empty()) {
    FUZZ_CHECK(first == ReferenceLookUp(bytes, section, key));
  }

  // The same question after look-ups of other sections and keys, served from the index.
  const veldrano::ProfileFile used{std::string(bytes)};
  Look(used, key, section);
  Look(used, section, section);
  FUZZ_CHECK(Look(used, section, key) == first);
  return 0;
}
