// Splits one fuzzer input into the pieces a fuzz target needs.
//
// Pieces are taken from the front: a single byte, or a text given by a length byte followed by
// that many bytes (fewer when the input ends first); the rest is whatever is left. Taking from an
// exhausted input gives 0 and empty texts, so every input, however short, is usable.
#ifndef VELDRANO_TESTS_FUZZ_FUZZ_INPUT_H_
#define VELDRANO_TESTS_FUZZ_FUZZ_INPUT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veldrano::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  uint8_t TakeByte() {
    if (rest_.empty())
      return 0;
    const auto byte = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
  }

  std::string_view TakeText() {
    // The length byte is taken before the rest is measured: in one expression the order of the
    // two would be unspecified.
    const std::size_t wanted = TakeByte();
    const std::size_t length = std::min(wanted, rest_.size());
    const std::string_view text = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return text;
  }

  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace veldrano::fuzz

#endif  // VELDRANO_TESTS_FUZZ_FUZZ_INPUT_H_
