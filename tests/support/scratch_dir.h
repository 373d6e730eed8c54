// Scratch files for tests: a fresh directory under /tmp that the test owns for its lifetime, and
// reading a file back whole.
//
// Nothing here throws. A directory that could not be made has an empty path(): a test checks
// that first. Write and ReadFileBytes report no errors; the assertions on what a file holds
// catch a failed write.
#ifndef VELDRANO_TESTS_SUPPORT_SCRATCH_DIR_H_
#define VELDRANO_TESTS_SUPPORT_SCRATCH_DIR_H_

#include <string>
#include <string_view>

namespace veldrano::test_support {

// A fresh directory under /tmp, removed with its contents when the object dies.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The directory's absolute path; empty if it could not be made.
  const std::string& path() const { return path_; }
  // Writes `bytes` to `name` in the directory, replacing that file, and returns its path.
  // `name` may be a relative path; missing directories on its way are made.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The whole content of the file at `path`; empty if it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_SCRATCH_DIR_H_
