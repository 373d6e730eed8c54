// The narrow interface through which the statement file reader reads keys.
//
// GetString has the contract of the platform's profile reader that the reader relies on:
//   1. The result is the number of bytes placed in `buffer`, the terminator not counted, and the
//      buffer always ends up holding a NUL-terminated text (when size > 0).
//   2. A value that does not fit is cut to size - 1 bytes and terminated; the result is size - 1.
//   3. When the file, the section or the key does not exist, the default is placed in the buffer
//      (cut the same way) and, for the empty default, the result is 0.
// With size 0 nothing is written and the result is 0.
// ProfileFile is the production implementation; tests wrap it to count the reads.
#ifndef VELDRANO_STATEMENT_PROFILE_SOURCE_H_
#define VELDRANO_STATEMENT_PROFILE_SOURCE_H_

#include <cstddef>
#include <string_view>

namespace veldrano {

class ProfileSource {
 public:
  virtual ~ProfileSource() = default;

  // REQUIRES: `buffer` has room for `size` bytes.
  virtual std::size_t GetString(std::string_view section, std::string_view key,
                                std::string_view defaultValue, char* buffer, std::size_t size) = 0;
};

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_PROFILE_SOURCE_H_
