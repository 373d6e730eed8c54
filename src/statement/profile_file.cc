#include "statement/profile_file.h"

#include <cerrno>
#include <limits>
#include <utility>

#include "settings/ascii.h"
#include "settings/regular_file.h"
#include "statement/profile_encoding.h"
#include "statement/profile_syntax.h"

namespace veldrano {
namespace {

// A statement file may be as large as its author made it: the run holds it once.
constexpr std::size_t kNoSizeLimit = std::numeric_limits<std::size_t>::max();

// An asked-for name is a C string on the platform: it ends at its first NUL, then is trimmed.
std::string_view AskedName(std::string_view name) {
  return TrimProfileBlanks(CutAtNul(name));
}

}  // namespace

ProfileFile::ProfileFile(std::string bytes) : text_(std::move(bytes)) {
  unicodeMarked_ = DecodeProfileBytes(&text_);
}

ProfileFile ProfileFile::Load(const std::string& path, Problem* problem) {
  std::string bytes;
  std::string reason;
  const RegularFileStatus status = ReadRegularFile(path, kNoSizeLimit, &bytes, &reason);
  if (problem != nullptr) {
    *problem = status == RegularFileStatus::kLoaded    ? Problem{}
               : status == RegularFileStatus::kMissing ? Problem{ENOENT, reason}
                                                       : Problem{0, reason};
  }
  return ProfileFile(std::move(bytes));
}

std::size_t ProfileFile::NameHash::operator()(std::string_view name) const {
  std::size_t hash = 14695981039346656037ULL;
  for (char c : name) {
    hash = (hash ^ static_cast<unsigned char>(AsciiLower(c))) * 1099511628211ULL;
  }
  return hash;
}

bool ProfileFile::NameEqual::operator()(std::string_view a, std::string_view b) const {
  return ProfileNamesEqual(a, b);
}

void ProfileFile::IndexSection(std::string_view section) const {
  keys_.clear();
  indexedSection_.assign(section);
  indexed_ = true;

  // The lines before the first header form the section with the empty name; it always comes
  // first, so a "[]" header can never be the first section of its name.
  bool inSection = section.empty();
  ProfileLineReader reader(text_);
  ProfileLine line;
  while (reader.Next(&line)) {
    if (line.kind == ProfileLineKind::kSection) {
      if (inSection) {
        return;  // only the first section of the name is searched
      }
      inSection = ProfileNamesEqual(line.name, section);
      continue;
    }
    if (inSection) {
      // try_emplace keeps the first line of a key; a line without '=' hides later ones.
      keys_.try_emplace(line.name,
                        Entry{line.value, line.kind == ProfileLineKind::kKey, line.quotesRemoved});
    }
  }
}

bool ProfileFile::QuotesRemoved(std::string_view section, std::string_view key) const {
  std::string_view value;
  if (!Find(section, key, &value)) {
    return false;
  }
  return keys_.find(AskedName(key))->second.quotesRemoved;
}

std::vector<std::string_view> ProfileFile::KeysWithValues(std::string_view section) const {
  section = AskedName(section);
  if (!indexed_ || !ProfileNamesEqual(section, indexedSection_)) {
    IndexSection(section);
  }
  std::vector<std::string_view> keys;
  for (const auto& [name, entry] : keys_) {
    if (entry.hasValue) {
      keys.push_back(name);
    }
  }
  return keys;
}

bool ProfileFile::HasSection(std::string_view section) const {
  section = AskedName(section);
  ProfileLineReader reader(text_);
  ProfileLine line;
  bool first = true;
  while (reader.Next(&line)) {
    if (line.kind != ProfileLineKind::kSection) {
      if (first && section.empty()) {
        return true;  // lines before the first header
      }
    } else if (!section.empty() && ProfileNamesEqual(line.name, section)) {
      return true;
    }
    first = first && line.kind != ProfileLineKind::kSection;
  }
  return false;
}

bool ProfileFile::Find(std::string_view section, std::string_view key,
                       std::string_view* value) const {
  section = AskedName(section);
  key = AskedName(key);
  if (!indexed_ || !ProfileNamesEqual(section, indexedSection_)) {
    IndexSection(section);
  }
  const auto found = keys_.find(key);
  if (found == keys_.end() || !found->second.hasValue) {
    return false;
  }
  *value = found->second.value;
  return true;
}

}  // namespace veldrano
