// Fuzz target: the profile reader. The input gives a buffer size, a section, a key and a default
// (each a length-prefixed text), and the rest is the file's bytes. Checks the look-up contract
// (count, terminator, cut), the value against a plain line-by-line reading of the syntax rules
// written here independently, and that the section index filled by earlier look-ups changes no
// result.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "statement/profile_file.h"

namespace {

struct Result {
  std::size_t count = 0;
  std::string text;
};

Result Look(veldrano::ProfileFile* file, std::string_view section, std::string_view key,
            std::string_view defaultValue, std::size_t size) {
  // A heap block of exactly `size` bytes, so that a write beyond it is caught.
  const std::unique_ptr<char[]> buffer(new char[size]);
  Result result;
  result.count =
      veldrano::GetPrivateProfileString(section, key, defaultValue, buffer.get(), size, *file);
  if (size == 0) {
    FUZZ_CHECK(result.count == 0);
    return result;
  }
  FUZZ_CHECK(result.count <= size - 1);
  FUZZ_CHECK(buffer[result.count] == '\0');
  result.text.assign(buffer.get(), result.count);
  // Names and values end at their first NUL, so the count is the text's length.
  FUZZ_CHECK(std::strlen(buffer.get()) == result.count);
  return result;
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

// The value a look-up gives, read line by line from the rules; the default when the section or
// key is missing or the key has no value.
std::string ReferenceLookUp(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
  // Only trailing blanks leave the default.
  std::string_view fallback = Cut(defaultValue);
  while (!fallback.empty() && IsBlank(fallback.back()))
    fallback.remove_suffix(1);
  fallback = Unquote(fallback);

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
        return std::string(fallback);  // the first section of the name has ended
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
      return std::string(fallback);
    return std::string(Unquote(Cut(Trim(trimmed.substr(equals + 1)))));
  }
  return std::string(fallback);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  veldrano::fuzz::FuzzInput input(data, size);
  const uint8_t sizeByte = input.TakeByte();
  // Mostly small buffers, where cutting happens; sometimes large ones.
  const std::size_t bufferSize = sizeByte < 200 ? sizeByte : 200 + (sizeByte - 200) * 64;
  const std::string_view section = input.TakeText();
  const std::string_view key = input.TakeText();
  const std::string_view defaultValue = input.TakeText();
  const std::string bytes(input.Rest());

  veldrano::ProfileFile fresh{std::string(bytes)};
  const Result first = Look(&fresh, section, key, defaultValue, bufferSize);

  // UTF-16 files are decoded first, which the plain reading does not do.
  const bool utf16 = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
  if (!utf16 && bufferSize > 0 && !Trim(Cut(key)).empty()) {
    const std::string expected = ReferenceLookUp(bytes, section, key, defaultValue);
    FUZZ_CHECK(first.text == expected.substr(0, bufferSize - 1));
  }

  std::string_view value;
  if (fresh.Find(section, key, &value) && bufferSize > 0) {
    const std::string_view whole = value.substr(0, value.find('\0'));
    FUZZ_CHECK(first.text == whole.substr(0, bufferSize - 1));
  }

  // The same question after look-ups of other sections and keys, served from the index.
  veldrano::ProfileFile used{std::string(bytes)};
  Look(&used, key, section, "", 16);
  Look(&used, section, defaultValue, "", 16);
  const Result again = Look(&used, section, key, defaultValue, bufferSize);
  FUZZ_CHECK(again.count == first.count && again.text == first.text);
  return 0;
}
