// Temporary files and directories for the settings tests.
#ifndef VELDRANO_TESTS_SETTINGS_SETTINGS_TEST_FILES_H_
#define VELDRANO_TESTS_SETTINGS_SETTINGS_TEST_FILES_H_

#include <string>
#include <string_view>

namespace veldrano {

// A fresh directory, removed with its contents when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to file `name` in the directory and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

// The whole content of the file at `path`.
std::string ReadFileBytes(const std::string& path);

// The encrypted value text for `plain` under the settings key.
std::string Enc(std::string_view plain);

}  // namespace veldrano

#endif  // VELDRANO_TESTS_SETTINGS_SETTINGS_TEST_FILES_H_
