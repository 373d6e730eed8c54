// Fuzz target: the settings file reader. The input is the file's bytes; the lookups of a run go
// over it together in one pass, then each alone with the bytes handed over in small chunks, which
// must give the same records (neither serving lookups together nor how the bytes arrive may
// change what is read).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The run's four lookups by key and one by section and number, which the run never makes but
// the reader offers.
std::vector<veldrano::SettingLookup> Lookups() {
  std::vector<veldrano::SettingLookup> lookups;
  for (const char* key : veldrano::kConnectionSettingKeys) {
    lookups.emplace_back("", key, 0);
  }
  lookups.emplace_back("SETTINGS", "", 3);
  return lookups;
}

void CheckTaken(const veldrano::SettingLookup& lookup) {
  const veldrano::SettingsRecord& record = lookup.record;
  // The plain text is cut at its first zero byte.
  FUZZ_CHECK(record.value.find('\0') == std::string::npos);
  if (lookup.taken.pair == 0) {
    FUZZ_CHECK(record == veldrano::SettingsRecord{});
    return;
  }
  // A record is only ever left there when it was taken: by its section, key or number.
  FUZZ_CHECK(lookup.taken.bySection == (record.section == lookup.wantedSection));
  FUZZ_CHECK(lookup.taken.byKey == (record.key == lookup.wantedKey));
  FUZZ_CHECK(lookup.taken.byNumber == (record.number == lookup.wantedNumber));
  FUZZ_CHECK(lookup.taken.bySection || lookup.taken.byKey || lookup.taken.byNumber);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t chunk = size == 0 ? 1 : 1 + data[0] % 7;

  // All lookups in one pass, the bytes in one piece.
  std::vector<veldrano::SettingLookup> together = Lookups();
  veldrano::StringByteSource whole(bytes);
  veldrano::LookupSettingIn(&whole, together);
  for (veldrano::SettingLookup& lookup : together) {
    CheckTaken(lookup);
    // Each lookup alone, the bytes handed over in small pieces, must take the same record:
    // neither serving lookups together nor how the bytes arrive may change what is read.
    veldrano::SettingLookup alone = lookup;
    alone.record.value = "left over";
    ChunkedByteSource pieces(bytes, chunk);
    veldrano::LookupSettingIn(&pieces, std::span(&alone, 1));
    FUZZ_CHECK(alone.record == lookup.record);
    FUZZ_CHECK(alone.taken == lookup.taken);
  }
  return 0;
}
