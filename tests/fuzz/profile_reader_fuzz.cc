// Fuzz target: the profile reader. The input gives a buffer size, a section, a key and a default
// (each a length-prefixed text), and the rest is the file's bytes. Checks the look-up contract
// (count, terminator, cut) against Find, and that the section index filled by earlier look-ups
// changes no result.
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
