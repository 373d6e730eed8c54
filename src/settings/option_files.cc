#include "settings/option_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "settings/ascii.h"
#include "settings/option_file_locations.h"
#include "settings/regular_file.h"
#include "settings/secure_wipe.h"

namespace veldrano {
namespace {

namespace fs = std::filesystem;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The line up to its first '#' outside quotes. A quote opens with ' or " and closes with the
// same character; inside quotes a backslash keeps the next character from closing them.
std::string_view StripEndComment(std::string_view line) {
  char quote = 0;
  bool escaped = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if ((c == '\'' || c == '"') && !escaped) {
      if (quote == 0)
        quote = c;
      else if (quote == c)
        quote = 0;
    }
    if (quote == 0 && c == '#')
      return line.substr(0, i);
    escaped = quote != 0 && c == '\\' && !escaped;
  }
  return line;
}

// A trimmed value with its enclosing quotes removed and its escapes resolved.
std::string DecodeValue(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  std::string decoded;
  decoded.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      decoded.push_back(value[i]);
      continue;
    }
    const char next = value[++i];
    switch (next) {
      case 'b':
        decoded.push_back('\b');
        break;
      case 't':
        decoded.push_back('\t');
        break;
      case 'n':
        decoded.push_back('\n');
        break;
      case 'r':
        decoded.push_back('\r');
        break;
      case 's':
        decoded.push_back(' ');
        break;
      case '"':
      case '\'':
      case '\\':
        decoded.push_back(next);
        break;
      default:  // not an escape: both characters stay
        decoded.push_back('\\');
        decoded.push_back(next);
        break;
    }
  }
  return decoded;
}

}  // namespace

std::vector<OptionFileLocation> OptionFileLocations(const OptionFileEnvironment& environment) {
  if (!environment.defaultsFile.empty())
    return {{environment.defaultsFile, true}};
  std::vector<OptionFileLocation> files = StandardOptionFileLocations(environment);

  // A path listed twice is read at its later place only.
  std::vector<OptionFileLocation> unique;
  for (size_t i = 0; i < files.size(); ++i) {
    OptionFileLocation file = files[i];
    const std::string normal = fs::path(file.path).lexically_normal().string();
    bool listedLater = false;
    for (size_t j = i + 1; j < files.size(); ++j) {
      if (fs::path(files[j].path).lexically_normal().string() == normal) {
        files[j].required = files[j].required || file.required;
        listedLater = true;
      }
    }
    if (!listedLater)
      unique.push_back(std::move(file));
  }
  return unique;
}

std::string NormaliseOptionKey(std::string_view key) {
  std::string normal(Trim(key));
  std::ranges::replace(normal, '_', '-');
  if (normal.starts_with("loose-"))
    normal.erase(0, 6);
  return normal;
}

OptionFileReader::OptionFileReader(std::span<const std::string_view> groups)
    : groups_(groups.begin(), groups.end()) {}

void OptionFileReader::ReadFile(const std::string& path, bool required) {
  ReadFileFrom(path, required, "");
}

void OptionFileReader::ReadText(std::string_view text, const std::string& fileName) {
  if (!MayOpen(fileName, "") || !Spend(text.size(), "", fileName))
    return;
  ++fileReads_;
  set_.filesRead.push_back(fileName);
  ParseFile(text, fileName, std::nullopt);
}

void OptionFileReader::Report(std::string problem) {
  if (!frames_.empty()) {
    Frame& frame = frames_.back();
    ++frame.problems;
    if (frame.problems == kMaxProblemsPerFile + 1)
      set_.problems.push_back(frame.name + ": more problems, not listed");
    if (frame.problems > kMaxProblemsPerFile)
      return;
  }
  set_.problems.push_back(std::move(problem));
}

bool OptionFileReader::Spend(size_t cost, const std::string& where, const std::string& what) {
  if (!budgetSpentUp_ && cost <= kOptionFileBudgetBytes - budgetSpent_) {
    budgetSpent_ += cost;
    return true;
  }
  if (!budgetSpentUp_) {
    budgetSpentUp_ = true;
    Report(where + "the option files go beyond their budget of " +
           std::to_string(kOptionFileBudgetBytes >> 20) + " MiB (bytes read and settings kept); " +
           what + " and what follows it not read");
  }
  return false;
}

bool OptionFileReader::MayOpen(const std::string& path, const std::string& where) {
  if (budgetSpentUp_)
    return false;
  if (fileReads_ >= kMaxOptionFileReads) {
    if (!readLimitReported_) {
      Report(where + "more than " + std::to_string(kMaxOptionFileReads) +
             " option files to read; " + path + " and any later ones not read");
      readLimitReported_ = true;
    }
    return false;
  }
  if (frames_.size() > static_cast<size_t>(kMaxIncludeDepth)) {
    Report(where + "includes nested more than " + std::to_string(kMaxIncludeDepth) +
           " levels deep; " + path + " not read");
    return false;
  }
  return true;
}

void OptionFileReader::ReadFileFrom(const std::string& path, bool required,
                                    const std::string& where) {
  if (!MayOpen(path, where))
    return;
  std::string bytes;
  std::string reason;
  FileIdentity identity;
  const RegularFileStatus status =
      ReadRegularFile(path, kMaxOptionFileBytes, &bytes, &reason, &identity);
  if (status == RegularFileStatus::kMissing && !required)
    return;
  if (status != RegularFileStatus::kLoaded) {
    Report(where.empty() ? path + ": cannot be read: " + reason
                         : where + "cannot read " + path + ": " + reason);
    return;
  }
  // The identity of the file opened, not its name: a link or another spelling of the path
  // cannot hide a cycle, and no name has to be resolved.
  if (std::ranges::any_of(frames_,
                          [&](const Frame& frame) { return frame.identity == identity; })) {
    SecureWipeString(&bytes);
    Report(where + path + " is already being read (an include cycle); not read again");
    return;
  }
  if (!Spend(bytes.size(), where, path)) {
    SecureWipeString(&bytes);
    return;
  }
  ++fileReads_;
  set_.filesRead.push_back(path);
  ParseFile(bytes, path, identity);
  SecureWipeString(&bytes);  // the file may hold a password
}

void OptionFileReader::ReadIncludedDirectory(const std::string& directory,
                                             const std::string& where) {
  if (!MayOpen(directory, where))
    return;
  std::error_code error;
  fs::directory_iterator entry(directory, error);
  std::vector<std::string> names;
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    std::string name = entry->path().filename().string();
    if (name.ends_with(".cnf"))
      names.push_back(std::move(name));
  }
  if (error) {
    Report(where + "cannot read directory " + directory + ": " + error.message());
    return;
  }
  std::ranges::sort(names);
  for (const std::string& name : names)
    ReadFileFrom((fs::path(directory) / name).string(), true, where);
}

void OptionFileReader::ParseFile(std::string_view text, const std::string& fileName,
                                 std::optional<FileIdentity> identity) {
  frames_.push_back({fileName, identity, 0});
  ParseLines(text, fileName);
  frames_.pop_back();
}

void OptionFileReader::ParseLines(std::string_view text, const std::string& fileName) {
  if (text.starts_with("\xEF\xBB\xBF"))
    text.remove_prefix(3);
  // Lines before the first group header are in no group; a header of a group that is not
  // wanted, or a broken one, starts lines that are skipped.
  enum class GroupState { kNone, kWanted, kOther };
  GroupState state = GroupState::kNone;
  std::string group;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#' || line.front() == ';')
      continue;

    const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
    if (line.find('\0') != std::string_view::npos) {
      Report(where + "NUL byte in the line; line skipped");
      continue;
    }
    if (line.front() == '!') {
      FollowDirective(line.substr(1), fileName, where);
      if (budgetSpentUp_)
        return;
      continue;
    }
    if (line.front() == '[') {
      const size_t close = line.find(']');
      if (close == std::string_view::npos) {
        Report(where + "group header without ']'; lines up to the next group skipped");
        state = GroupState::kOther;
        continue;
      }
      const std::string_view name = Trim(line.substr(1, close - 1));
      const auto wanted = std::ranges::find_if(
          groups_, [name](const std::string& g) { return EqualsIgnoringAsciiCase(g, name); });
      state = wanted == groups_.end() ? GroupState::kOther : GroupState::kWanted;
      if (wanted != groups_.end())
        group = *wanted;
      continue;
    }
    if (state == GroupState::kNone) {
      Report(where + "option before any group header; line skipped");
      continue;
    }
    if (state == GroupState::kOther)
      continue;

    const std::string_view content = StripEndComment(line);
    const size_t equals = content.find('=');
    OptionSetting setting;
    const std::string_view writtenKey = Trim(content.substr(0, equals));
    setting.key = NormaliseOptionKey(writtenKey);
    // Normalising only drops "loose-"; '_' for '-' keeps the length.
    setting.loose = setting.key.size() < writtenKey.size();
    if (setting.key.empty()) {
      Report(where + "option without a name; line skipped");
      continue;
    }
    setting.group = group;
    setting.hasValue = equals != std::string_view::npos;
    if (setting.hasValue)
      setting.value = DecodeValue(Trim(content.substr(equals + 1)));
    setting.file = fileName;
    setting.line = lineNumber;
    const size_t cost = sizeof setting + setting.group.size() + setting.key.size() +
                        setting.value.size() + setting.file.size();
    if (!Spend(cost, where, "the rest of " + fileName))
      return;
    set_.settings.push_back(std::move(setting));
  }
}

void OptionFileReader::FollowDirective(std::string_view directive, const std::string& fileName,
                                       const std::string& where) {
  directive = Trim(directive);
  const size_t wordEnd = std::ranges::find_if(directive, IsBlank) - directive.begin();
  const std::string_view word = directive.substr(0, wordEnd);
  const std::string_view argument = Trim(directive.substr(wordEnd));
  if (word != "include" && word != "includedir") {
    Report(where + "unknown directive '!" + std::string(word) + "'; line skipped");
    return;
  }
  if (argument.empty()) {
    Report(where + "'!" + std::string(word) + "' without a name; line skipped");
    return;
  }
  fs::path target(argument);
  if (target.is_relative())
    target = fs::path(fileName).parent_path() / target;
  if (word == "include")
    ReadFileFrom(target.string(), true, where);
  else
    ReadIncludedDirectory(target.string(), where);
}

OptionFileSet ReadOptionFiles(const std::vector<OptionFileLocation>& files,
                              std::span<const std::string_view> groups) {
  OptionFileReader reader(groups);
  for (const OptionFileLocation& file : files)
    reader.ReadFile(file.path, file.required);
  return reader.TakeResult();
}

}  // namespace veldrano
