/*
 * Writes the scaling benchmarks' large inputs line by line through stdio and builds one statement
 * in memory. A fixed-seed generator gives every line length, so each run writes the same bytes.
 * WriteStatementFile draws the 999 wanted lengths before any filler length, so the wanted section
 * does not change with the target size. Byte counts are summed from fprintf's return values, not
 * read back from the file.
 */
#include "scaling_files.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "settings/blowfish.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

namespace veldrano::bench {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A small fixed generator, so that every run writes the same files.
class Lengths {
 public:
  // The next length in [low, high].
  std::size_t Next(std::size_t low, std::size_t high) {
    // One step of a 64-bit linear congruential generator. Unsigned arithmetic wraps modulo 2^64,
    // and the start state 42 gives every run the same sequence.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the upper 31 bits and folds them into the range. For Next(80, 500) the modulus is 421,
    // so the results run from 80 to 500 inclusive.
    return low + static_cast<std::size_t>(state_ >> 33) % (high - low + 1);
  }

 private:
  std::uint64_t state_ = 42;
};

// Text of `length` characters that looks like part of a statement.
std::string Filler(std::size_t length, char tag) {
  // This pattern is 34 characters. For a length of 80 the loop below appends it twice and then its
  // first 12 characters, because each append is cut to what is still missing.
  static constexpr std::string_view kPattern = "SET col_a = col_b + 1, note = 'x' ";
  std::string text;
  text.reserve(length);
  while (text.size() < length) {
    text.append(kPattern.substr(0, length - text.size()));
  }
  // The profile reader drops trailing blanks; a value ending in one would come back shorter.
  text.front() = tag;
  text.back() = ';';
  return text;
}

// Writes one "SQLnnn=value" line and returns the bytes written.
std::size_t WriteKey(std::FILE* file, int number, const std::string& value) {
  // "SQL%03d=" is 7 characters for numbers up to 999. Each line is therefore 7 + value length + 1,
  // the count WriteStatementFile predicts for the wanted section.
  const int written = std::fprintf(file, "SQL%03d=%s\n", number, value.c_str());
  return written > 0 ? static_cast<std::size_t>(written) : 0;
}

}  // namespace

bool WriteStatementFile(const std::string& directory, std::size_t targetBytes,
                        StatementFileFacts* facts) {
  const std::string path = directory + "/VELDRANO." + kBenchDbSystem + ".INI";
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    return false;
  }
  Lengths lengths;
  std::vector<std::size_t> wanted;
  wanted.reserve(999);
  std::size_t wantedBytes = 0;
  for (int k = 1; k <= 999; ++k) {
    std::size_t length = lengths.Next(80, 500);
    // Keys 7, 57, 107 … take 80 and keys 23, 73, 123 … take 240. The drawn length is overridden,
    // but the draw still happens, so later draws stay the same.
    if (k % 50 == 7) {
      length = 80;  // fills the first buffer exactly: read again at 240
    } else if (k % 50 == 23) {
      length = 240;  // likewise at the next threshold
    }
    wanted.push_back(length);
    wantedBytes += 7 + length + 1;
  }

  std::size_t bytes = 0;
  // Adds 40-line filler sections while filler plus the predicted wanted section stay below the
  // target. When wantedBytes alone reaches the target, no filler is written.
  for (int section = 1; bytes + wantedBytes < targetBytes; ++section) {
    const int header = std::fprintf(file.get(), "[FILLER%05d]\n", section);
    bytes += header > 0 ? static_cast<std::size_t>(header) : 0;
    for (int k = 1; k <= 40; ++k) {
      bytes += WriteKey(file.get(), k, Filler(lengths.Next(80, 500), 'F'));
    }
  }
  const int header = std::fprintf(file.get(), "[%s]\n", kWantedSection);
  bytes += header > 0 ? static_cast<std::size_t>(header) : 0;
  std::size_t statementBytes = 1;  // the blank of the final empty read
  for (int k = 1; k <= 999; ++k) {
    bytes += WriteKey(file.get(), k, Filler(wanted[k - 1], 'W'));
    // Each value adds its length and one separator. With the starting 1, 999 values totalling L
    // characters give L + 1000 bytes.
    statementBytes += 1 + wanted[k - 1];
  }
  if (std::fflush(file.get()) != 0) {
    return false;
  }
  facts->fileBytes = bytes;
  facts->statementBytes = statementBytes;
  return true;
}

bool WriteSettingsFile(const std::string& path, std::size_t records) {
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    return false;
  }
  BlowfishContext context;
  const std::string fillerValue = EncryptValue("filler-value-0123", kSettingsValueKey, &context);
  // Filler records take the numbers 1 to records - 4, two lines each. With 100,000 records that is
  // 1 to 99,996, leaving 99,997 to 100,000 for the connection values.
  for (std::size_t n = 1; n + 4 <= records; ++n) {
    std::fprintf(file.get(), "%zu;APPLICATION;\n%zu;OPTION%zu;%s\n", n, n, n, fillerValue.c_str());
  }
  const char* const values[4][2] = {{"NET8", "localhost"},
                                    {"LOGIN", "veldrano"},
                                    {"PASS", "veldrano-test"},
                                    {"DB_SYSTEM", "BENCH"}};
  std::size_t n = records - 3;
  for (const auto& [key, plain] : values) {
    std::fprintf(file.get(), "%zu;SETTINGS;\n%zu;%s;%s\n", n, n, key,
                 EncryptValue(plain, kSettingsValueKey, &context).c_str());
    ++n;
  }
  return std::fflush(file.get()) == 0;
}

std::string MakeTemporaryDirectory(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string path = (base != nullptr && *base != '\0') ? base : "/tmp";
  path += "/" + prefix + "XXXXXX";
  if (mkdtemp(path.data()) == nullptr) {
    return std::string();
  }
  return path;
}

std::string MakeStatementWithPlaceholders(std::size_t bytes) {
  constexpr int kPlaceholders = 99;
  // With bytes = 1,000,000 the stretch is 10,000, and placeholder k goes just after offset k ×
  // 10,000.
  const std::size_t stretch = bytes / (kPlaceholders + 1);
  std::string text = "UPDATE items SET note = 'start' WHERE id IN (0";
  for (int k = 1; k <= kPlaceholders; ++k) {
    // Plain code between the placeholders: a long list of numbers.
    while (text.size() < static_cast<std::size_t>(k) * stretch) {
      text.append(", 12345");
    }
    char placeholder[8];
    std::snprintf(placeholder, sizeof placeholder, "$parm%02d", k);
    if (k % 3 == 0) {
      text.append(", '").append(placeholder).append("'");
    } else {
      text.append(", ").append(placeholder);
    }
  }
  // Pads with blanks so the closing parenthesis ends the text at exactly `bytes`. A text that is
  // already that long only gets the parenthesis.
  while (text.size() + 1 < bytes) {
    text.append(" ");
  }
  text.append(")");
  return text;
}

}  // namespace veldrano::bench
