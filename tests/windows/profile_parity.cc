// Profile-reader parity on Windows: reads every statement-file fixture of the Linux tests through
// the project's reader (ProfileFile) and through the platform's own reader
// (GetPrivateProfileString), and compares the values they give.
//
//   profile_parity WORK-DIR SEED-FILE...
//
// Fixtures: the look-up cases of the reader's unit test (profile_lookup_cases.h), whose expected
// values are checked here too, and the profile reader's fuzz seeds (a section and a key as
// length-prefixed texts, then the file's bytes, as the fuzz target reads them). Each file is
// written to a file of its own in WORK-DIR (the platform reader caches files by name).
//
// Files with a byte-order mark are asked through the wide API and its answer converted to UTF-8,
// the form the project's reader gives; files without one through the ANSI API, byte for byte.
//
// Every difference is printed with the fixture's name and both values. The differences that are
// known (kKnownDifferences, and the README's "Windows" section) are expected; the program fails
// when another one shows up or a known one is gone. Exit status 0 when the differences are exactly
// the known ones and every expected value matched, 1 otherwise, 2 when a fixture cannot be read
// or written. The last line reads "N passed, M failed".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "profile_lookup_cases.h"
#include "statement/profile_file.h"

namespace {

namespace fs = std::filesystem;
using Answer = std::optional<std::string>;

// Questions where the platform's reader gives another value than the project's, and why the
// project keeps its own.
struct KnownDifference {
  std::string_view fixture;
  std::string_view section;
  std::string_view key;
  std::string_view why;
};
constexpr KnownDifference kKnownDifferences[] = {
    {"quoted value of 255 characters", "s", "k",
     "the platform counts the quotes against the room it was given: the value fits a room of 256 "
     "but loses its last character, and the answer's length does not show that it was cut; the "
     "project's reader keeps the whole value"},
};

struct Question {
  std::string section;
  std::string key;
  std::optional<Answer> expected;  // the unit test's value, where it has one
};

struct Fixture {
  std::string name;
  std::string bytes;
  std::vector<Question> questions;
};

std::string Escaped(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

// A text for the report; a long one by its ends and length.
std::string Brief(std::string_view text) {
  if (text.size() <= 48)
    return Escaped(text);
  return Escaped(text.substr(0, 16)) + "..." + Escaped(text.substr(text.size() - 8)) + " (" +
         std::to_string(text.size()) + " bytes)";
}

std::string Show(const Answer& answer) {
  return answer ? "'" + Brief(*answer) + "'" : "(none)";
}

bool ReadBytes(const fs::path& path, std::string* bytes) {
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr)
    return false;
  bytes->clear();
  std::string chunk(65536, '\0');
  for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
    bytes->append(chunk, 0, n);
  std::fclose(file);
  return true;
}

bool WriteBytes(const fs::path& path, const std::string& bytes) {
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::wstring Wide(std::string_view utf8) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

std::string Utf8(std::wstring_view text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

// A C string ends at its first NUL: that is all of a name the platform's API sees.
std::string_view CText(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), IsBlank);
}

// The platform's reader on one file, through the ANSI API (Char char) or the wide API (wchar_t).
// Each call gets room for 256 characters first, four times more while the answer may have been
// cut, as a careful caller does.
template <typename Char>
class PlatformReader {
 public:
  using Text = std::basic_string<Char>;
  using ValueQuery = DWORD(WINAPI*)(const Char*, const Char*, const Char*, Char*, DWORD,
                                    const Char*);
  using NamesQuery = DWORD(WINAPI*)(Char*, DWORD, const Char*);

  PlatformReader(Text path, ValueQuery value, NamesQuery sections)
      : path_(std::move(path)), value_(value), sections_(sections) {}

  // The value of `key` in `section`; nullopt when the platform gives its default.
  std::optional<Text> Value(const Text& section, const Text& key) const {
    // A default that no fixture holds tells a missing key from a value.
    const Text none = {Char('\x01'), Char('~'), Char('\x02')};
    for (DWORD room = 256; room <= (1u << 24); room *= 4) {
      Text value(room, Char('\0'));
      const DWORD length =
          value_(section.c_str(), key.c_str(), none.c_str(), value.data(), room, path_.c_str());
      // An answer of room - 1 characters may have been cut to fit.
      if (length + 1 < room) {
        value.resize(length);
        return value == none ? std::nullopt : std::optional<Text>(value);
      }
    }
    return Text();
  }

  std::vector<Text> Sections() const {
    return List([this](Char* room, DWORD size) { return sections_(room, size, path_.c_str()); });
  }

  std::vector<Text> Keys(const Text& section) const {
    const Text empty;
    return List([&](Char* room, DWORD size) {
      return value_(section.c_str(), nullptr, empty.c_str(), room, size, path_.c_str());
    });
  }

 private:
  // A list the API gives as names each ending in NUL, the last followed by another NUL; it answers
  // room - 2 when the list did not fit.
  template <typename Query>
  static std::vector<Text> List(Query query) {
    for (DWORD room = 256; room <= (1u << 24); room *= 4) {
      Text names(room, Char('\0'));
      const DWORD length = query(names.data(), room);
      if (length + 2 < room) {
        std::vector<Text> list;
        for (std::size_t at = 0; at < length && names[at] != Char('\0');) {
          const std::size_t end = names.find(Char('\0'), at);
          list.push_back(names.substr(at, end - at));
          at = end + 1;
        }
        return list;
      }
    }
    return {};
  }

  Text path_;
  ValueQuery value_;
  NamesQuery sections_;
};

// A file with a byte-order mark: the project's reader gives UTF-8, so the platform is asked
// through the wide API and its answers converted to UTF-8.
bool UnicodeMarked(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
         bytes.starts_with("\xFE\xFF");
}

// Both readers on one fixture's file, with names and values as the project's reader has them.
class BothReaders {
 public:
  BothReaders(const Fixture& fixture, const fs::path& path)
      : project_(std::string(fixture.bytes)),
        unicode_(UnicodeMarked(fixture.bytes)),
        narrow_(path.string(), GetPrivateProfileStringA, GetPrivateProfileSectionNamesA),
        wide_(path.wstring(), GetPrivateProfileStringW, GetPrivateProfileSectionNamesW) {}

  Answer Project(const std::string& section, const std::string& key) const {
    std::string_view value;
    if (!project_.Find(section, key, &value))
      return std::nullopt;
    return std::string(value);
  }

  Answer Platform(const std::string& section, const std::string& key) const {
    const std::string s(CText(section));
    const std::string k(CText(key));
    if (!unicode_)
      return narrow_.Value(s, k);
    const auto value = wide_.Value(Wide(s), Wide(k));
    return value ? Answer(Utf8(*value)) : std::nullopt;
  }

  // Every section and key name that either reader lists.
  std::vector<Question> ListedQuestions() const {
    std::vector<std::string> sections;
    if (unicode_) {
      for (const std::wstring& section : wide_.Sections())
        sections.push_back(Utf8(section));
    } else {
      sections = narrow_.Sections();
    }
    std::vector<Question> questions;
    for (const std::string& section : sections) {
      std::vector<std::string> keys;
      if (unicode_) {
        for (const std::wstring& key : wide_.Keys(Wide(section)))
          keys.push_back(Utf8(key));
      } else {
        keys = narrow_.Keys(section);
      }
      for (const std::string_view key : project_.KeysWithValues(section))
        keys.emplace_back(key);
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      for (std::string& key : keys)
        questions.push_back({section, std::move(key), std::nullopt});
    }
    return questions;
  }

 private:
  veldrano::ProfileFile project_;
  bool unicode_;
  PlatformReader<char> narrow_;
  PlatformReader<wchar_t> wide_;
};

// A fuzz seed as the profile reader's fuzz target reads it: a section and a key, then the file.
Fixture SeedFixture(const fs::path& path, const std::string& input) {
  veldrano::fuzz::FuzzInput pieces(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  const std::string section(pieces.TakeText());
  const std::string key(pieces.TakeText());
  return {"seed " + path.filename().string(),
          std::string(pieces.Rest()),
          {{section, key, std::nullopt}}};
}

// Files of this check's own, for what the platform's reader is known to do with long values.
std::vector<Fixture> OwnFixtures() {
  // A quoted value whose unquoted length is just under a room the caller offers.
  const std::string value = std::string(254, 'a') + "Z";
  return {{"quoted value of 255 characters",
           "[s]\nk=\"" + value + "\"\nu=" + value + "\n",
           {{"s", "k", value}, {"s", "u", value}}}};
}

const KnownDifference* FindKnown(std::string_view fixture, const Question& question) {
  for (const KnownDifference& known : kKnownDifferences) {
    if (known.fixture == fixture && known.section == question.section && known.key == question.key)
      return &known;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: profile_parity WORK-DIR SEED-FILE...\n");
    return 2;
  }
  const fs::path work = argv[1];
  std::vector<Fixture> fixtures;
  for (const veldrano::LookupCase& c : veldrano::LookupCases())
    fixtures.push_back({c.name, c.file, {{c.section, c.key, c.expected}}});
  for (int i = 2; i < argc; ++i) {
    std::string input;
    if (!ReadBytes(argv[i], &input)) {
      std::fprintf(stderr, "profile_parity: cannot read %s\n", argv[i]);
      return 2;
    }
    fixtures.push_back(SeedFixture(argv[i], input));
  }
  for (Fixture& fixture : OwnFixtures())
    fixtures.push_back(std::move(fixture));

  int passed = 0;
  int failed = 0;
  std::vector<const KnownDifference*> seen;
  for (std::size_t i = 0; i < fixtures.size(); ++i) {
    const Fixture& fixture = fixtures[i];
    const fs::path path = work / ("fixture-" + std::to_string(i) + ".ini");
    if (!WriteBytes(path, fixture.bytes)) {
      std::fprintf(stderr, "profile_parity: cannot write %s\n", path.string().c_str());
      return 2;
    }
    const BothReaders readers(fixture, path);
    std::vector<Question> questions = fixture.questions;
    for (Question& listed : readers.ListedQuestions()) {
      const bool asked = std::any_of(questions.begin(), questions.end(), [&](const Question& q) {
        return q.section == listed.section && q.key == listed.key;
      });
      if (!asked)
        questions.push_back(std::move(listed));
    }

    for (const Question& question : questions) {
      const std::string where =
          fixture.name + " [" + Brief(question.section) + "] " + Brief(question.key);
      if (IsBlankText(CText(question.key))) {
        // Without a key the platform's API lists keys instead of giving a value.
        std::printf("skipped  %s: no key to ask for\n", where.c_str());
        continue;
      }
      const Answer project = readers.Project(question.section, question.key);
      const Answer platform = readers.Platform(question.section, question.key);
      const KnownDifference* known = FindKnown(fixture.name, question);
      bool ok = true;
      if (question.expected && *question.expected != project) {
        std::printf("FAILED   %s: the project's reader gives %s, the unit test expects %s\n",
                    where.c_str(), Show(project).c_str(), Show(*question.expected).c_str());
        ok = false;
      }
      if (project != platform) {
        std::printf("%s %s: project %s, platform %s; %s\n", known ? "differs " : "FAILED  ",
                    where.c_str(), Show(project).c_str(), Show(platform).c_str(),
                    known ? std::string(known->why).c_str() : "not a known difference");
        ok = ok && known != nullptr;
        if (known)
          seen.push_back(known);
      } else if (known) {
        std::printf("FAILED   %s: listed as a known difference, but both give %s\n", where.c_str(),
                    Show(project).c_str());
        ok = false;
      } else {
        std::printf("same     %s: %s\n", where.c_str(), Show(project).c_str());
      }
      ok ? ++passed : ++failed;
    }
  }
  for (const KnownDifference& known : kKnownDifferences) {
    if (std::find(seen.begin(), seen.end(), &known) == seen.end()) {
      std::printf("FAILED   %.*s [%.*s] %.*s: listed as a known difference, but never asked\n",
                  static_cast<int>(known.fixture.size()), known.fixture.data(),
                  static_cast<int>(known.section.size()), known.section.data(),
                  static_cast<int>(known.key.size()), known.key.data());
      ++failed;
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
