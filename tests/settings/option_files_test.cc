/*
 * Tests the option-file layer. OptionFileLocations lists the files to read from an
 * OptionFileEnvironment. OptionFileReader and ReadOptionFiles parse text and files into an
 * OptionFileSet: the settings in reading order, the paths read, and the problems found. Each
 * setting keeps its group, normalised key, value, file and line, and the last setting of a key is
 * the one in force. The tests cover line syntax, quoting, escapes and group selection, !include
 * and !includedir with cycles found by file identity, the limits on depth, file count and total
 * bytes, and how missing or non-regular files are reported.
 */
#include "settings/option_files.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_dir.h"

namespace veldrano {
namespace {

// The last setting of `key` (normalised as option keys are) in any group; null when none: the
// setting a configuration applies, which reads the settings in order.
const OptionSetting* FindLastSetting(const OptionFileSet& set, std::string_view key) {
  // Normalising the wanted key the same way as stored keys means "loose_retries" finds "retries".
  // Case is kept, so "Port" finds nothing.
  const std::string wanted = NormaliseOptionKey(key);
  // Scanning from the back returns the last setting, the one a configuration applies.
  for (auto setting = set.settings.rbegin(); setting != set.settings.rend(); ++setting) {
    if (setting->key == wanted)
      return &*setting;
  }
  return nullptr;
}

using test_support::ScratchDir;
using namespace std::string_literals;

// Only these groups are kept, so settings under [mysqld] or [client-x] are dropped.
constexpr std::string_view kGroups[] = {"client", "veldrano"};

// A setting as "group/key=value@line" ("group/key@line" without a value).
std::string Show(const OptionSetting& s) {
  // hasValue tells a bare key ("client/ssl@4") from an empty value ("client/plugin-dir=@5").
  return s.group + "/" + s.key + (s.hasValue ? "=" + s.value : "") + "@" + std::to_string(s.line);
}

std::vector<std::string> ShowAll(const OptionFileSet& set) {
  std::vector<std::string> shown;
  for (const OptionSetting& s : set.settings)
    shown.push_back(Show(s));
  return shown;
}

// The settings of the files only, without the line numbers: "file:group/key=value".
std::vector<std::string> ShowWithFiles(const OptionFileSet& set, const std::string& directory) {
  std::vector<std::string> shown;
  for (const OptionSetting& s : set.settings) {
    // lexically_relative is purely textual, so file paths must start with the directory spelt the
    // same way.
    std::string file = std::filesystem::path(s.file).lexically_relative(directory).string();
    shown.push_back(file + ":" + s.group + "/" + s.key + (s.hasValue ? "=" + s.value : ""));
  }
  return shown;
}

bool HasProblemContaining(const OptionFileSet& set, std::string_view text) {
  for (const std::string& problem : set.problems) {
    if (problem.find(text) != std::string::npos)
      return true;
  }
  return false;
}

TEST(OptionFileLocations, OrderAndPrecedenceOfTheEnvironment) {
  struct Case {
    const char* name;
    OptionFileEnvironment environment;
    std::vector<OptionFileLocation> files;
  };
  // The environment is positional: home, MARIADB_HOME, MYSQL_HOME, the defaults file and an extra
  // file, as the cases show. A defaults file replaces every other location, and it and the extra
  // file are marked required. In "paths listed twice", "/etc/" plus my.cnf and the extra file both
  // repeat /etc/my.cnf. Only its last place is kept, with that place's required flag, which puts
  // it after /etc/mysql/my.cnf.
  const Case cases[] = {
      {"nothing set", {}, {{"/etc/my.cnf"}, {"/etc/mysql/my.cnf"}}},
      {"all set",
       {"/home/u", "/opt/m", "/opt/y", "", "/x/extra.cnf"},
       {{"/etc/my.cnf"},
        {"/etc/mysql/my.cnf"},
        {"/opt/m/my.cnf"},
        {"/x/extra.cnf", true},
        {"/home/u/.my.cnf"}}},
      {"MYSQL_HOME when MARIADB_HOME is unset",
       {"/home/u", "", "/opt/y", "", ""},
       {{"/etc/my.cnf"}, {"/etc/mysql/my.cnf"}, {"/opt/y/my.cnf"}, {"/home/u/.my.cnf"}}},
      {"the defaults file alone",
       {"/home/u", "/opt/m", "/opt/y", "only.cnf", "/x/extra.cnf"},
       {{"only.cnf", true}}},
      // Each path is read once, at its later place: /etc/ + my.cnf is /etc/my.cnf.
      {"paths listed twice",
       {"", "/etc/", "", "", "/etc/my.cnf"},
       {{"/etc/mysql/my.cnf"}, {"/etc/my.cnf", true}}},
  };
  for (const Case& c : cases) {
    const std::vector<OptionFileLocation> files = OptionFileLocations(c.environment);
    // Stops the case here, so the index loop below never reads past either vector.
    ASSERT_EQ(files.size(), c.files.size()) << c.name;
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(files[i].path, c.files[i].path) << c.name << " #" << i;
      EXPECT_EQ(files[i].required, c.files[i].required) << c.name << " #" << i;
    }
  }
}

TEST(OptionFileReader, Syntax) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> settings;
    // Only the start is compared, because messages go on with text such as "; line skipped".
    std::vector<std::string> problems;  // each problem's start
  };
  const std::vector<Case> cases = {
      {"forms of a line",
       "[client]\nport=3306\n  socket  =  /s p  \nssl\nplugin-dir=\nhost = a=b\n",
       {"client/port=3306@2", "client/socket=/s p@3", "client/ssl@4", "client/plugin-dir=@5",
        "client/host=a=b@6"},
       {}},
      {"CR LF, no final line feed, byte-order mark",
       "\xEF\xBB\xBF[client]\r\nport = 1\r\nsocket=/s",
       {"client/port=1@2", "client/socket=/s@3"},
       {}},
      {"comment lines and comments after a value",
       "# top\n; top\n[client]\n  # x\n\t; y\nport=1 # note\nsocket=/s#x\nuser=a ; b\n",
       {"client/port=1@6", "client/socket=/s@7", "client/user=a ; b@8"},
       {}},
      {"quotes",
       "[client]\n"
       "a=\"x # y\"\n"    // a '#' between quotes is text
       "b='x y'  # c\n"   // quotes removed after the comment is cut
       "c=\"x'\n"         // different quotes stay
       "d=\"\n"           // a lone quote stays
       "e=\"x\\\"#y\"\n"  // an escaped quote does not close
       "f=\"open # no\n"  // an unclosed quote keeps the rest
       "g=it's#x\n"       // an apostrophe opens a quote as well
       "h=x\"y\"\n",      // quotes inside the value stay
       {"client/a=x # y@2", "client/b=x y@3", "client/c=\"x'@4", "client/d=\"@5",
        "client/e=x\"#y@6", "client/f=\"open # no@7", "client/g=it's#x@8", "client/h=x\"y\"@9"},
       {}},
      {"escapes",
       "[client]\n"
       "a=1\\t2\\n3\\r4\\b5\\s6\n"
       "b='\\\\ \\\" \\''\n"
       "c=C:\\dir\\x\n"  // not escapes: kept
       "d=end\\\n",      // a final backslash stays
       {"client/a=1\t2\n3\r4\b5 6@2", "client/b=\\ \" '@3", "client/c=C:\\dir\\x@4",
        "client/d=end\\@5"},
       {}},
      {"keys: loose- prefix, underscores, case kept",
       "[client]\nssl_ca=x\nloose-ssl-key=y\nloose_tls_version=z\nPORT=1\nloose-\n",
       {"client/ssl-ca=x@2", "client/ssl-key=y@3", "client/tls-version=z@4", "client/PORT=1@5"},
       {"t.cnf:6: option without a name"}},
      {"groups: wanted ones only, ASCII case ignored, text after ']' ignored",
       "[mysqld]\nport=1\n[CLIENT]\nport=2\n[ veldrano ] # tool\nretries=3\n[client-x]\nport=4\n",
       {"client/port=2@4", "veldrano/retries=3@6"},
       {}},
      {"malformed lines are skipped and reported",
       "port=1\n[client]\n=3\nport=2\n[client\nport=3\n[veldrano]\nlog=a\0b\nretries=1\n"s,
       {"client/port=2@4", "veldrano/retries=1@9"},
       {"t.cnf:1: option before any group header", "t.cnf:3: option without a name",
        "t.cnf:5: group header without ']'", "t.cnf:8: NUL byte"}},
      {"directives that are not followed",
       "[client]\n!foo bar\n!include\n!includedir   \nport=1\n",
       {"client/port=1@5"},
       {"t.cnf:2: unknown directive '!foo'", "t.cnf:3: '!include' without a name",
        "t.cnf:4: '!includedir' without a name"}},
  };
  // A fresh reader for each case, so settings and problems never carry over.
  for (const Case& c : cases) {
    OptionFileReader reader(kGroups);
    reader.ReadText(c.text, "t.cnf");
    const OptionFileSet& set = reader.result();
    EXPECT_EQ(ShowAll(set), c.settings) << c.name;
    ASSERT_EQ(set.problems.size(), c.problems.size()) << c.name;
    for (size_t i = 0; i < c.problems.size(); ++i)
      EXPECT_TRUE(set.problems[i].starts_with(c.problems[i])) << c.name << ": " << set.problems[i];
  }
}

// Each of the 100 lines before any header is a problem, but only kMaxProblemsPerFile are listed,
// followed by one closing line.
TEST(OptionFileReader, ProblemsOfOneFileAreCapped) {
  std::string text;
  for (int i = 0; i < 100; ++i)
    text += "stray\n";
  OptionFileReader reader(kGroups);
  reader.ReadText(text, "t.cnf");
  const std::vector<std::string>& problems = reader.result().problems;
  ASSERT_EQ(problems.size(), kMaxProblemsPerFile + 1);
  EXPECT_EQ(problems.back(), "t.cnf: more problems, not listed");
}

class OptionFileReaderFiles : public ::testing::Test {
 protected:
  // An empty path means no scratch directory exists, so the test stops before writing files.
  void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

  void MakeDirectory(const std::string& name) const {
    ASSERT_TRUE(std::filesystem::create_directory(Path(name)));
  }

  // Reads the listed files in order with the client and veldrano groups.
  OptionFileSet Read(const std::vector<OptionFileLocation>& files) const {
    return ReadOptionFiles(files, kGroups);
  }

  ScratchDir dir_;
};

TEST_F(OptionFileReaderFiles, IncludedDirectoryReadsCnfFilesInNameOrder) {
  MakeDirectory("conf.d");
  dir_.Write("conf.d/b.cnf", "[client]\nport=2\n");
  dir_.Write("conf.d/a.cnf", "[client]\nport=1\n");
  // Names are sorted by byte value, so uppercase comes before lowercase.
  dir_.Write("conf.d/C.cnf", "[client]\nport=0\n");  // 'C' sorts before 'a'
  // Only names ending in ".cnf" are read, so notes.txt and d.cnf.bak are skipped.
  dir_.Write("conf.d/notes.txt", "[client]\nport=9\n");
  dir_.Write("conf.d/d.cnf.bak", "[client]\nport=9\n");
  // The directory's settings are spliced in where the directive stands, between /before and
  // /after.
  dir_.Write("my.cnf", "[client]\nsocket=/before\n!includedir conf.d/\nsocket=/after\n");

  const OptionFileSet set = Read({{Path("my.cnf")}});
  EXPECT_EQ(ShowWithFiles(set, dir_.path()),
            (std::vector<std::string>{"my.cnf:client/socket=/before", "conf.d/C.cnf:client/port=0",
                                      "conf.d/a.cnf:client/port=1", "conf.d/b.cnf:client/port=2",
                                      "my.cnf:client/socket=/after"}));
  // my.cnf plus the three .cnf files.
  EXPECT_EQ(set.filesRead.size(), 4u);
  EXPECT_TRUE(set.problems.empty()) << set.problems.front();
  EXPECT_EQ(FindLastSetting(set, "port")->value, "2");
}

// An included file starts in no group; the including file's group goes on after it.
TEST_F(OptionFileReaderFiles, IncludeKeepsEachFilesGroup) {
  MakeDirectory("sub");
  // port=7 comes before any header, which is a problem, and [mysqld] is not wanted. Only retries
  // under [veldrano] is kept.
  dir_.Write("sub/inc.cnf", "port=7\n[mysqld]\nport=8\n[veldrano]\nretries=1\n");
  // The same file is included twice, once relative to the including file's directory and once by
  // absolute path. Because the first read has ended before the second starts, this is no cycle and
  // both reads count.
  dir_.Write("my.cnf",
             "[client]\n!include sub/inc.cnf\nsocket=/s\n!include " + Path("sub/inc.cnf") + "\n");

  const OptionFileSet set = Read({{Path("my.cnf")}});
  EXPECT_EQ(ShowWithFiles(set, dir_.path()),
            (std::vector<std::string>{"sub/inc.cnf:veldrano/retries=1", "my.cnf:client/socket=/s",
                                      "sub/inc.cnf:veldrano/retries=1"}));
  // One header problem per read of inc.cnf.
  ASSERT_EQ(set.problems.size(), 2u);
  EXPECT_EQ(set.problems[0],
            Path("sub/inc.cnf") + ":1: option before any group header; line skipped");
}

TEST_F(OptionFileReaderFiles, IncludeCyclesEndAndAreReported) {
  MakeDirectory("conf.d");
  dir_.Write("a.cnf", "[client]\nport=1\n!include b.cnf\nsocket=/a\n");
  // b.cnf includes a.cnf, which is still open, and includes itself. Both are refused, and reading
  // goes on, so socket=/a after the include still counts.
  dir_.Write("b.cnf", "[client]\nport=2\n!include a.cnf\n!include b.cnf\n");
  // A file in an included directory that includes that directory again.
  dir_.Write("conf.d/x.cnf", "[client]\nplugin-dir=/p\n!includedir " + Path("conf.d") + "\n");
  dir_.Write("c.cnf", "!includedir conf.d\n");

  const OptionFileSet set = Read({{Path("a.cnf")}, {Path("c.cnf")}});
  EXPECT_EQ(
      ShowWithFiles(set, dir_.path()),
      (std::vector<std::string>{"a.cnf:client/port=1", "b.cnf:client/port=2",
                                "a.cnf:client/socket=/a", "conf.d/x.cnf:client/plugin-dir=/p"}));
  // Each problem names the including file and line, and the path as it was written.
  EXPECT_EQ(set.problems, (std::vector<std::string>{
                              Path("b.cnf") + ":3: " + Path("a.cnf") +
                                  " is already being read (an include cycle); not read again",
                              Path("b.cnf") + ":4: " + Path("b.cnf") +
                                  " is already being read (an include cycle); not read again",
                              Path("conf.d/x.cnf") + ":3: " + Path("conf.d/x.cnf") +
                                  " is already being read (an include cycle); not read again"}));
}

// A cycle is found by the file, not by its name: through a symbolic link, a hard link (which no
// resolving of names could see) and a path spelt another way.
TEST_F(OptionFileReaderFiles, IncludeCyclesAreFoundUnderOtherNames) {
  MakeDirectory("sub");
  dir_.Write("a.cnf",
             "[client]\nport=1\n!include soft.cnf\n!include hard.cnf\n"
             "!include sub/../a.cnf\n!include sub/b.cnf\n");
  dir_.Write("sub/b.cnf", "[client]\nsocket=/b\n");
  std::filesystem::create_symlink(Path("a.cnf"), Path("soft.cnf"));
  std::filesystem::create_hard_link(Path("a.cnf"), Path("hard.cnf"));

  const OptionFileSet set = Read({{Path("a.cnf")}});
  EXPECT_EQ(ShowWithFiles(set, dir_.path()),
            (std::vector<std::string>{"a.cnf:client/port=1", "sub/b.cnf:client/socket=/b"}));
  const std::string cycle = " is already being read (an include cycle); not read again";
  EXPECT_EQ(set.problems,
            (std::vector<std::string>{Path("a.cnf") + ":3: " + Path("soft.cnf") + cycle,
                                      Path("a.cnf") + ":4: " + Path("hard.cnf") + cycle,
                                      Path("a.cnf") + ":5: " + Path("sub/../a.cnf") + cycle}));
}

TEST_F(OptionFileReaderFiles, IncludeDepthIsLimited) {
  // A chain in which each file includes the next, written longer than the limit allows.
  for (int i = 0; i < kMaxIncludeDepth + 3; ++i) {
    dir_.Write(
        "f" + std::to_string(i) + ".cnf",
        "[client]\nport=" + std::to_string(i) + "\n!include f" + std::to_string(i + 1) + ".cnf\n");
  }
  const OptionFileSet set = Read({{Path("f0.cnf")}});
  // f0 plus kMaxIncludeDepth levels are read. The include that would go one level deeper raises
  // the single problem.
  EXPECT_EQ(set.filesRead.size(), static_cast<size_t>(kMaxIncludeDepth + 1));
  EXPECT_EQ(FindLastSetting(set, "port")->value, std::to_string(kMaxIncludeDepth));
  ASSERT_EQ(set.problems.size(), 1u);
  EXPECT_TRUE(HasProblemContaining(set, "nested more than 10 levels deep")) << set.problems[0];
}

// Includes that fan out without a cycle still end: the number of files read is bounded.
TEST_F(OptionFileReaderFiles, FilesReadInAllAreLimited) {
  // Each of f0 to f9 includes the next twice, so f10 would be reached 1024 times and 2047 reads
  // made in all. None of these is a cycle, because each include ends before the next begins.
  for (int i = 0; i < 10; ++i) {
    const std::string next = "!include f" + std::to_string(i + 1) + ".cnf\n";
    dir_.Write("f" + std::to_string(i) + ".cnf", "[client]\n" + next + next);
  }
  dir_.Write("f10.cnf", "[client]\nport=1\n");
  const OptionFileSet set = Read({{Path("f0.cnf")}});
  EXPECT_EQ(set.filesRead.size(), kMaxOptionFileReads);
  EXPECT_TRUE(HasProblemContaining(set, "more than 256 option files to read"));
}

// The option files of a run share one budget: the bytes of the files read and of the settings
// kept. Once it is spent nothing more is read, and one problem says so.
TEST_F(OptionFileReaderFiles, OneBudgetForAllFiles) {
  // Nearly 1 MiB of comment (no settings), and a file of many small settings of about the same
  // size, which cost more kept than read.
  const std::string comment = "# " + std::string(1000, 'x') + "\n";
  std::string big = "[client]\n";
  // big.cnf is filled with comment lines up to kMaxOptionFileBytes, so it has no settings.
  while (big.size() + comment.size() <= kMaxOptionFileBytes)
    big += comment;
  dir_.Write("big.cnf", big);
  std::string many = "[client]\n";
  // Each "port=1\n" is 7 bytes, which makes many.cnf about as large as big.cnf but full of
  // settings.
  while (many.size() + 7 <= kMaxOptionFileBytes)
    many += "port=1\n";
  dir_.Write("many.cnf", many);
  std::string twenty = "[client]\nport=5\n";
  for (int i = 0; i < 20; ++i)
    twenty += "!include big.cnf\n";
  dir_.Write("twenty.cnf", twenty + "socket=/after\n");
  dir_.Write("later.cnf", "[client]\nhost=later\n");

  OptionFileSet set = Read({{Path("twenty.cnf")}, {Path("later.cnf")}});
  // twenty.cnf and four copies of big.cnf (each just under 1 MiB) fit into 4 MiB, a fifth (on
  // line 7) does not; nothing after it is read, in twenty.cnf or later files.
  EXPECT_EQ(set.filesRead.size(), 5u);
  // big.cnf holds no settings, and socket=/after and later.cnf are never reached, which leaves
  // only port=5.
  EXPECT_EQ(ShowAll(set), std::vector<std::string>{"client/port=5@2"});
  ASSERT_EQ(set.problems.size(), 1u);
  EXPECT_EQ(
      set.problems[0],
      Path("twenty.cnf") +
          ":7: the option files go beyond their budget of 4 MiB (bytes read and settings kept); " +
          Path("big.cnf") + " and what follows it not read");

  // This time the budget runs out partway through many.cnf, because kept settings cost more than
  // their bytes read. later.cnf is not read.
  set = Read({{Path("many.cnf")}, {Path("later.cnf")}});
  EXPECT_EQ(set.filesRead.size(), 1u);
  // Fewer settings than many.cnf has lines, but more than 1000, so the reading stopped partway and
  // not at the start.
  EXPECT_LT(set.settings.size(), many.size() / 7);
  EXPECT_GT(set.settings.size(), 1000u);
  ASSERT_EQ(set.problems.size(), 1u);
  EXPECT_TRUE(set.problems[0].starts_with(Path("many.cnf") + ":"));
  EXPECT_TRUE(set.problems[0].ends_with(
      ": the option files go beyond their budget of 4 MiB (bytes read and settings kept); the "
      "rest of " +
      Path("many.cnf") + " and what follows it not read"))
      << set.problems[0];
}

TEST_F(OptionFileReaderFiles, MissingAndUnreadableFiles) {
  MakeDirectory("empty.d");
  MakeDirectory("dir.cnf");
  // A FIFO, which exists but is not a regular file.
  ASSERT_EQ(mkfifo(Path("fifo.cnf").c_str(), 0600), 0);
  dir_.Write("my.cnf",
             "[client]\n!include missing.cnf\n!includedir nodir\n!include fifo.cnf\n"
             "!include dir.cnf\n!includedir empty.d\nport=1\n");

  const OptionFileSet set = Read({{Path("none.cnf")},        // standard: silent
                                  {Path("gone.cnf"), true},  // named: reported
                                  {Path("dir.cnf")},         // not a file: reported
                                  {Path("my.cnf")}});
  // Only my.cnf is read. empty.d adds no files and no problem.
  EXPECT_EQ(set.filesRead, std::vector<std::string>{Path("my.cnf")});
  EXPECT_EQ(ShowAll(set), std::vector<std::string>{"client/port=1@7"});
  EXPECT_EQ(
      set.problems,
      (std::vector<std::string>{
          Path("gone.cnf") + ": cannot be read: No such file or directory",
          Path("dir.cnf") + ": cannot be read: not a regular file",
          Path("my.cnf") + ":2: cannot read " + Path("missing.cnf") + ": No such file or directory",
          Path("my.cnf") + ":3: cannot read directory " + Path("nodir") +
              ": No such file or directory",
          Path("my.cnf") + ":4: cannot read " + Path("fifo.cnf") + ": not a regular file",
          Path("my.cnf") + ":5: cannot read " + Path("dir.cnf") + ": not a regular file"}));
}

TEST_F(OptionFileReaderFiles, LaterFileWins) {
  dir_.Write("global.cnf", "[client]\nport=1\nsocket=/g\n[veldrano]\nretries=4\n");
  dir_.Write("user.cnf", "[client]\nport=2\n");
  const OptionFileSet set = Read({{Path("global.cnf")}, {Path("user.cnf")}});
  // Both files are read, in the order given.
  EXPECT_EQ(set.filesRead, (std::vector<std::string>{Path("global.cnf"), Path("user.cnf")}));
  const OptionSetting* port = FindLastSetting(set, "port");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->value, "2");
  EXPECT_EQ(port->file, Path("user.cnf"));
  EXPECT_EQ(port->line, 2);
  EXPECT_EQ(FindLastSetting(set, "socket")->value, "/g");
  // Found through normalisation of the wanted key. The group does not take part.
  EXPECT_EQ(FindLastSetting(set, "loose_retries")->value, "4");
  EXPECT_EQ(FindLastSetting(set, "Port"), nullptr);
}

}  // namespace
}  // namespace veldrano
