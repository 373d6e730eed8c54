// A statement file held in memory, and the look-up of one key in it.
//
// The file is read once; its text (after byte-order-mark handling, see profile_encoding.h) is
// kept once, and look-ups return views into it. The first look-up of a section scans the text
// for the first section of that name and indexes that section's keys; later look-ups in the same
// section are served from the index. So assembling a statement costs one pass over the file plus
// work proportional to the section, however many keys are asked for.
//
// Look-up rules, beyond the line syntax of profile_syntax.h:
//   - The section and key asked for end at their first NUL and are trimmed of blanks.
//   - Names match regardless of the case of ASCII letters.
//   - Lines before the first header form a section with the empty name. Only the first section
//     of a name is searched, so a later section of the same name (or a "[]" header) is never
//     reached.
//   - Within the section the first line of a key wins; a line without '=' gives the default and
//     hides later lines of its key.
//   - A missing file, a directory, a FIFO or device, or an unreadable file reads as empty: every
//     look-up gives the default. The file is read through the regular-file seam
//     (settings/regular_file.h), so opening one never waits.
//
// A ProfileFile is neither copied nor moved (its index points into its own text). Not for use
// from several threads at once: the index is filled during look-ups.
#ifndef VELDRANO_STATEMENT_PROFILE_FILE_H_
#define VELDRANO_STATEMENT_PROFILE_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/problem.h"

namespace veldrano {

class ProfileFile {
 public:
  // A file that reads as empty.
  ProfileFile() = default;
  // Takes the raw bytes of a file.
  explicit ProfileFile(std::string bytes);

  ProfileFile(const ProfileFile&) = delete;
  ProfileFile& operator=(const ProfileFile&) = delete;

  // Reads the file at `path`; see above for missing files and directories. When `problem` is
  // not null it receives why the file could not be read (its message the system's reason alone,
  // its code ENOENT for a missing file), or no problem.
  static ProfileFile Load(const std::string& path, Problem* problem = nullptr);

  // True when the file began with a byte-order mark (UTF-8 or UTF-16): its text is UTF-8.
  bool unicodeMarked() const { return unicodeMarked_; }

  // True when the file has a section of that name (the lines before the first header form the
  // section with the empty name).
  bool HasSection(std::string_view section) const;

  // Sets *value to the value of `key` in `section` and returns true; returns false when the
  // section or key is missing or the key has no value.
  bool Find(std::string_view section, std::string_view key, std::string_view* value) const;

  // Whether the value Find gives for `key` lost a pair of quotes that enclosed it in the file.
  bool QuotesRemoved(std::string_view section, std::string_view key) const;

  // The names of the keys of `section` that have a value, in no particular order.
  std::vector<std::string_view> KeysWithValues(std::string_view section) const;

 private:
  struct NameHash {
    std::size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct Entry {
    std::string_view value;
    bool hasValue = false;
    bool quotesRemoved = false;
  };

  void IndexSection(std::string_view section) const;

  std::string text_;
  bool unicodeMarked_ = false;
  // The keys of the section last asked for; filled on demand.
  mutable bool indexed_ = false;
  mutable std::string indexedSection_;
  mutable std::unordered_map<std::string_view, Entry, NameHash, NameEqual> keys_;
};

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_PROFILE_FILE_H_
