// Fuzz target: the settings file reader. The input is the file's bytes; the four lookups of a run
// go over it, first in one piece and then handed over in small chunks, which must give the same
// records (line reading must not depend on how the bytes arrive).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/connection_settings.h"
#include "settings/settings_reader.h"
#include "settings/text_lines.h"

namespace {

// Hands over the bytes in pieces of at most `chunk` bytes per read.
class ChunkedByteSource : public veldrano::ByteSource {
 public:
  ChunkedByteSource(std::string_view bytes, std::size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, chunk_, bytes_.size()});
    bytes_.copy(buffer, n);
    bytes_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t chunk_;
};

veldrano::SettingsRecord Lookup(veldrano::ByteSource* source, std::string_view section,
                                std::string_view key, int32_t number) {
  veldrano::SettingsRecord record;
  record.value = "left over";
  veldrano::LookupSettingIn(source, section, key, number, &record);
  // The plain text is cut at its first zero byte.
  FUZZ_CHECK(record.value.find('\0') == std::string::npos);
  // A record is only ever left there when it was taken: by its section, key or number.
  if (record.number != 0 || !record.section.empty() || !record.key.empty() || !record.value.empty())
    FUZZ_CHECK(record.section == section || record.key == key || record.number == number);
  if (record.number == 0 && record.section.empty() && record.key.empty()) {
    // Cleared, or taken with empty fields: either way no stale value may survive.
    FUZZ_CHECK(record.value != "left over");
  }
  return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 7;
  for (const char* key : veldrano::kConnectionSettingKeys) {
    veldrano::StringByteSource whole(bytes);
    const veldrano::SettingsRecord record = Lookup(&whole, "", key, 0);
    ChunkedByteSource pieces(bytes, chunk);
    FUZZ_CHECK(Lookup(&pieces, "", key, 0) == record);
  }
  // A lookup by section and number as well, which the run never makes but the reader offers.
  veldrano::StringByteSource whole(bytes);
  Lookup(&whole, "SETTINGS", "", 3);
  return 0;
}
