/*
 * Test helpers that make a private temporary directory, write and read whole files as raw bytes,
 * and encrypt value text under the settings key. A TempDir owns its directory from construction
 * until its destructor removes it along with everything inside. Write and ReadFileBytes open files
 * in binary mode, so bytes such as CR and NUL pass through unchanged.
 */
#include "settings_test_files.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "settings/blowfish.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

namespace veldrano {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veldrano-settings-XXXXXX");
  // mkdtemp fills in the trailing XXXXXX in place, so it needs the writable buffer, and path_ is
  // set only once it succeeds.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = path_ + "/" + std::string(name);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::string data;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return data;
  }
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    data.append(buffer, n);
  }
  std::fclose(file);
  return data;
}

std::string Enc(std::string_view plain) {
  BlowfishContext context;
  return EncryptValue(plain, kSettingsValueKey, &context);
}

}  // namespace veldrano
