// Reads the client option files ("my.cnf" files) that the tool shares with the database's own
// client programs, with a reader of the tool's own: the client library's reader does not follow
// `!includedir` reliably and would override what the tool sets.
//
// Files (OptionFileLocations), in reading order; a later setting of a key wins. On POSIX:
//   1. /etc/my.cnf
//   2. /etc/mysql/my.cnf
//   3. $MARIADB_HOME/my.cnf, or $MYSQL_HOME/my.cnf when MARIADB_HOME is unset
//   4. the extra file (VELDRANO_DEFAULTS_EXTRA_FILE)
//   5. $HOME/.my.cnf
// On Windows my.ini and my.cnf in the Windows directory, C:\, the executable's directory and
// %MARIADB_HOME%, then the extra file (see option_file_locations.h).
// A defaults file (VELDRANO_DEFAULTS_FILE), when given, is the only file read. An empty
// environment value counts as unset. A path listed twice is read once, at its later place. A
// standard file that is missing is skipped silently; the defaults file and the extra file were
// named on purpose, so a missing one is a problem.
//
// Syntax, line by line (lines end at LF; blanks are space, tab, CR, VT and FF):
//   - A line whose first non-blank character is '#' or ';' is a comment; so are blank lines.
//   - `[group]` starts a group. The name is trimmed and matched against the wanted groups
//     ignoring ASCII case; text after the first ']' is ignored.
//   - `key`, `key=value`: the key is the text before the first '=', the value the text after
//     it, both trimmed. A '#' outside quotes starts a comment anywhere in the line
//     (`port=3306#x` gives 3306); ';' after a value is part of it. Inside ' or " quotes a '#'
//     is text, and a backslash keeps the next quote from closing them.
//   - A value that starts and ends with the same quote character loses those two quotes.
//     In any value \b \t \n \r \s (space) \" \' \\ stand for their characters; any other
//     backslash is kept as written, so `C:\dir` stays as it is.
//   - Keys: a leading "loose-" is removed and '_' reads as '-'. Case is kept: the client
//     programs tell `PORT` from `port`, so the tool does too.
//   - `!include FILE` reads FILE, `!includedir DIR` reads every "*.cnf" file in DIR in byte
//     order of the names; other names are skipped. A relative name is taken from the directory
//     of the file that holds the directive. Directives are followed in any group, wanted or
//     not. Each file starts outside any group, and the including file's group goes on after
//     the directive.
//   - A UTF-8 byte-order mark at the start of a file is skipped.
//
// Problems are collected as "FILE:LINE: text" or "FILE: text" and never stop the reading: a
// malformed line (an option before any group, a group header without ']', an option without
// a name, a NUL byte, an unknown directive) is skipped; an include target that is missing,
// unreadable or not a regular file is reported and skipped. Only regular files are read, and
// they are opened without blocking, so a FIFO or device named by mistake cannot stall the run.
// Includes nest at most kMaxIncludeDepth levels, a file that is already being read (an
// include cycle) is not read again, whatever name it is included by (files are told apart by
// their identity, regular_file.h), and at most kMaxOptionFileReads files are read in all.
// All files of one reader share one budget of kOptionFileBudgetBytes (4 MiB): each file read
// costs its size, and each setting kept the bytes of its texts plus the size of its record, so
// that what the reading holds in memory stays near the budget whatever the files hold. Once the
// next file or setting would go beyond it, nothing more is read, not even the rest of the files
// being read, and one problem says where the reading stopped.
// A file that appears twice without a cycle is read twice, its settings applying each time.
#ifndef VELDRANO_SETTINGS_OPTION_FILES_H_
#define VELDRANO_SETTINGS_OPTION_FILES_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Group names and word values compare by ASCII case folding (EqualsIgnoringAsciiCase).
#include "settings/ascii.h"
#include "settings/regular_file.h"

namespace veldrano {

inline constexpr int kMaxIncludeDepth = 10;
inline constexpr size_t kMaxOptionFileReads = 256;
// A larger file is reported and not read: option files are a few kilobytes.
inline constexpr size_t kMaxOptionFileBytes = size_t{1} << 20;
// What all the files of one reader may cost in all (see above).
inline constexpr size_t kOptionFileBudgetBytes = size_t{4} << 20;
// Problems listed per file read; the rest are summed up in one line.
inline constexpr size_t kMaxProblemsPerFile = 20;

// The environment that decides which files are read, filled by the caller.
struct OptionFileEnvironment {
  std::string home;          // HOME
  std::string mariadbHome;   // MARIADB_HOME
  std::string mysqlHome;     // MYSQL_HOME
  std::string defaultsFile;  // VELDRANO_DEFAULTS_FILE
  std::string extraFile;     // VELDRANO_DEFAULTS_EXTRA_FILE
  // Windows only (ReadSystemDirectories): the system's Windows directories and the directory of
  // the executable.
  std::vector<std::string> windowsDirectories = {};
  std::string programDirectory = {};

  bool operator==(const OptionFileEnvironment&) const = default;
};

struct OptionFileLocation {
  std::string path;
  bool required = false;  // missing: a problem; otherwise skipped silently

  bool operator==(const OptionFileLocation&) const = default;
};

// The files to read on this system, in reading order (see the top of this file).
std::vector<OptionFileLocation> OptionFileLocations(const OptionFileEnvironment& environment);

struct OptionSetting {
  std::string group;  // the wanted group's name as the caller spelt it
  std::string key;    // normalised: no "loose-", '-' for '_'
  std::string value;  // quotes removed, escapes resolved; empty without a value
  bool hasValue = false;
  bool loose = false;  // written with "loose-": never reported as unknown
  std::string file;
  int line = 0;

  bool operator==(const OptionSetting&) const = default;
};

struct OptionFileSet {
  std::vector<std::string> filesRead;   // each file as it was read, includes included
  std::vector<OptionSetting> settings;  // settings of the wanted groups, in reading order
  std::vector<std::string> problems;    // "FILE:LINE: text" or "FILE: text"
};

// Reads option texts and files into one OptionFileSet, keeping the settings of the wanted
// groups. Nothing here throws or prints.
class OptionFileReader {
 public:
  explicit OptionFileReader(std::span<const std::string_view> groups);
  OptionFileReader(const OptionFileReader&) = delete;
  OptionFileReader& operator=(const OptionFileReader&) = delete;

  // Reads the file at `path` and what it includes. A missing file is skipped silently
  // unless `required`; any other failure to read it is a problem.
  void ReadFile(const std::string& path, bool required);

  // Reads `text` as the content of the file `fileName`; includes are read from the disk.
  void ReadText(std::string_view text, const std::string& fileName);

  const OptionFileSet& result() const { return set_; }
  OptionFileSet TakeResult() { return std::move(set_); }

 private:
  // A file being read.
  struct Frame {
    std::string name;
    std::optional<FileIdentity> identity;  // to find include cycles; none for a text
    size_t problems = 0;
  };

  // Reads a file named at the top (`where` empty) or by a directive (`where` "FILE:LINE: ").
  void ReadFileFrom(const std::string& path, bool required, const std::string& where);
  void ReadIncludedDirectory(const std::string& directory, const std::string& where);
  // True when another file may be read now; otherwise reports why not.
  bool MayOpen(const std::string& path, const std::string& where);
  void ParseFile(std::string_view text, const std::string& fileName,
                 std::optional<FileIdentity> identity);
  void ParseLines(std::string_view text, const std::string& fileName);
  void FollowDirective(std::string_view directive, const std::string& fileName,
                       const std::string& where);
  // Adds a problem, counted against the file being read.
  void Report(std::string problem);

  std::vector<std::string> groups_;
  OptionFileSet set_;
  std::vector<Frame> frames_;  // the files being read, outermost first
  size_t fileReads_ = 0;
  bool readLimitReported_ = false;
  // Takes `cost` bytes from the budget. Returns false, reporting once, when they are not left.
  bool Spend(size_t cost, const std::string& where, const std::string& what);
  size_t budgetSpent_ = 0;
  bool budgetSpentUp_ = false;
};

// Reads `files` in order, keeping the settings of `groups`.
OptionFileSet ReadOptionFiles(const std::vector<OptionFileLocation>& files,
                              std::span<const std::string_view> groups);

// `key` as the reader stores it: trimmed, "loose-" removed, '-' for '_'.
std::string NormaliseOptionKey(std::string_view key);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_OPTION_FILES_H_
