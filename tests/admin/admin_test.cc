// veldrano-admin, tested through its executable.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "settings/blowfish.h"
#include "settings/connection_settings.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"
#include "settings_file_text.h"
#include "tool_process.h"

namespace veldrano {
namespace {

using test_support::Enc;
using test_support::ReadFileBytes;
using test_support::RunInChild;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::ToolRun;

using namespace std::string_literals;

ToolRun RunAdmin(const ScratchDir& dir, const std::vector<std::string>& args,
                 std::string_view input) {
  return RunTool(VELDRANO_ADMIN_PATH, args,
                 {.workingDir = dir.path(), .input = std::string(input)});
}

// Runs veldrano-admin with `args` in a child that `prepare` sets up first (its standard input,
// its user); `prepare` returns false when that failed.
ToolRun RunAdminPrepared(const ScratchDir& dir, const std::vector<std::string>& args,
                         const std::function<bool()>& prepare) {
  std::vector<std::string> argv = {VELDRANO_ADMIN_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) {
    pointers.push_back(arg.data());
  }
  pointers.push_back(nullptr);
  return RunInChild(dir.path(), [&] {
    if (!prepare()) {
      return 126;
    }
    execv(pointers[0], pointers.data());
    return 127;
  });
}

// Makes the file at `path` the child's standard input.
bool InputFrom(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd < 0 || dup2(fd, 0) != 0) {
    return false;
  }
  close(fd);
  return true;
}

const std::string kFourKeys = "NET8=h\nLOGIN=u\nPASS=p\nDB_SYSTEM=M\n";

// Replaces every "{file}" in `text` by `path`.
std::string WithPath(std::string text, const std::string& path) {
  for (size_t at; (at = text.find("{file}")) != std::string::npos;) {
    text.replace(at, 6, path);
  }
  return text;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AdminEncrypt, PrintsValueText) {
  ScratchDir dir;
  for (const std::string text : {"db.example.org", "", "exactly8", "mit Leerzeichen; und ="}) {
    const ToolRun run = RunAdmin(dir, {"encrypt", text}, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Enc(text) + "\n");
    BlowfishContext context;
    std::string plain;
    DecryptValue(Enc(text), &plain, kSettingsValueKey, &context);
    EXPECT_EQ(std::string(plain.c_str()), text);
  }
}

TEST(AdminWriteSettings, ReadBackByKey) {
  struct Case {
    const char* name;
    std::string input;
    ConnectionSettings expected;
    std::vector<std::string> options = {};
  };
  const std::string longest(192, 'P');  // "3;PASS;" + 384 hex + "\n" is 392 characters
  const std::vector<Case> cases = {
      {"plain",
       "NET8=db.example.org\nLOGIN=app\nPASS=p;a=ss w0rd#\nDB_SYSTEM=MYSQL\n",
       {"db.example.org", "app", "p;a=ss w0rd#", "MYSQL"}},
      {"crlf, comments, blank lines, no final lf, another key allowed",
       "# connection\r\n\r\nDB_SYSTEM=MARIADB\r\nNET8=h\r\nPASS=\r\nLOGIN=u\r\nOTHER=x",
       {"h", "u", "", "MARIADB"},
       {"--allow-other-keys"}},
      {"values kept verbatim: cr inside, blanks around",
       "NET8=a\rb  \nLOGIN= u \nPASS= = \nDB_SYSTEM=M \n",
       {"a\rb  ", " u ", " = ", "M "}},
      {"empty host and password", "NET8=\nLOGIN=u\nPASS=\nDB_SYSTEM=M\n", {"", "u", "", "M"}},
      {"a lone cr ends the last line as it ends the others",
       "NET8=h\r\nLOGIN=u\r\nPASS=p\r\nDB_SYSTEM=M\r",
       {"h", "u", "p", "M"}},
      {"longest password that fits",
       "NET8=h\nLOGIN=u\nPASS=" + longest + "\nDB_SYSTEM=M\n",
       {"h", "u", longest, "M"}},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.path() + "/kd.ini";
    std::remove(path.c_str());
    std::vector<std::string> args = {"write-settings"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path);
    const ToolRun run = RunAdmin(dir, args, c.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Mode(path), 0600u);
    ConnectionSettings settings;
    FillConnectionSettings(path, &settings);
    EXPECT_EQ(settings.host, c.expected.host);
    EXPECT_EQ(settings.login, c.expected.login);
    EXPECT_EQ(settings.password, c.expected.password);
    EXPECT_EQ(settings.dbSystem, c.expected.dbSystem);
  }
}

TEST(AdminWriteSettings, FileFormat) {
  ScratchDir dir;
  const std::string path = dir.path() + "/kd.ini";
  const ToolRun run = RunAdmin(dir, {"write-settings", path}, kFourKeys);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "wrote 4 records to " + path + "\n");
  EXPECT_EQ(ReadFileBytes(path), "1;SETTINGS;\n1;NET8;" + Enc("h") + "\n2;SETTINGS;\n2;LOGIN;" +
                                     Enc("u") + "\n3;SETTINGS;\n3;PASS;" + Enc("p") +
                                     "\n4;SETTINGS;\n4;DB_SYSTEM;" + Enc("M") + "\n");
}

TEST(AdminWriteSettings, RefusesInputAndWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> options;  // FILE is appended
    std::string input;
    std::string err;  // "{file}" stands for FILE
    int exitCode = 1;
  };
  const std::string refused = "veldrano-admin: write-settings: ";
  const std::string notWritten = "; {file} not written\n";
  const std::string needed = " (veldrano needs NET8, LOGIN, PASS and DB_SYSTEM)";
  const std::vector<Case> cases = {
      {"key with semicolon",
       {},
       "NET8=h\nLO;GIN=u\n",
       refused + "line 2: key must not hold ';' or control characters" + notWritten},
      {"key with control character",
       {},
       "NE\x1AT8=h\n",
       refused + "line 1: key must not hold ';' or control characters" + notWritten},
      {"empty key", {}, "=h\n", refused + "line 1: empty key" + notWritten},
      {"no equals sign",
       {},
       "NET8=h\nLOGIN\n",
       refused + "line 2: expected KEY=VALUE" + notWritten},
      {"duplicate key",
       {},
       "NET8=a\nPASS=p\nNET8=b\n",
       refused + "line 3: key NET8 already given on line 1" + notWritten},
      {"password too long",
       {},
       "PASS=" + std::string(193, 'P') + "\n",
       refused +
           "line 1: value of PASS is too long for a settings line (at most 192 bytes with this "
           "key)" +
           notWritten},
      {"nul in value",
       {},
       "PASS=a\0b\n"s,
       refused + "line 1: value must not hold a NUL byte" + notWritten},
      {"no input", {}, "", refused + "no KEY=VALUE lines in the input" + notWritten},
      {"only comments",
       {},
       "# nothing\n\n",
       refused + "no KEY=VALUE lines in the input" + notWritten},
      {"blank after the key",
       {},
       "NET8 = x\nLOGIN=u\n",
       refused + "line 1: key 'NET8 ' holds a blank (the key is all of the text up to the '=')" +
           notWritten},
      {"blank before the key",
       {"--allow-other-keys"},
       "NET8=h\n LOGIN=u\n",
       refused + "line 2: key ' LOGIN' holds a blank (the key is all of the text up to the '=')" +
           notWritten},
      {"connection key in lower case",
       {},
       "# settings\nnet8=h\n",
       refused + "line 2: key 'net8' must be written NET8 (keys are matched exactly)" + notWritten},
      {"connection key in mixed case, other keys allowed",
       {"--allow-other-keys"},
       "NET8=h\nLogin=u\n",
       refused + "line 2: key 'Login' must be written LOGIN (keys are matched exactly)" +
           notWritten},
      {"unknown key",
       {},
       kFourKeys + "COLOR=blue\n",
       refused +
           "line 5: unknown key 'COLOR' (veldrano reads NET8, LOGIN, PASS and DB_SYSTEM; "
           "--allow-other-keys writes other keys too)" +
           notWritten},
      {"empty LOGIN",
       {},
       "NET8=h\nLOGIN=\nPASS=p\nDB_SYSTEM=M\n",
       refused + "line 2: LOGIN is empty (veldrano never connects with an empty login)" +
           notWritten},
      {"empty DB_SYSTEM",
       {},
       "NET8=h\nLOGIN=u\nPASS=p\nDB_SYSTEM=\n",
       refused +
           "line 4: DB_SYSTEM is empty (it names the statement file VELDRANO.<DB_SYSTEM>.INI)" +
           notWritten},
      {"missing NET8",
       {},
       "LOGIN=u\nPASS=p\nDB_SYSTEM=M\n",
       refused + "no line for NET8" + needed + notWritten},
      {"missing PASS and DB_SYSTEM, other keys allowed",
       {"--allow-other-keys"},
       "NET8=h\nLOGIN=u\nOTHER=x\n",
       refused + "no line for PASS, DB_SYSTEM" + needed + notWritten},
      {"unknown option",
       {"--forse"},
       kFourKeys,
       "veldrano-admin: write-settings: unknown option --forse\n",
       2},
      {"two files",
       {"other.ini"},
       kFourKeys,
       "veldrano-admin: write-settings takes exactly one FILE\n",
       2},
  };
  ScratchDir dir;
  const std::string path = dir.path() + "/kd.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"write-settings"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(path);
    const ToolRun run = RunAdmin(dir, args, c.input);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, WithPath(c.err, path));
    EXPECT_FALSE(Exists(path));
  }
}

TEST(AdminWriteSettings, FailingStandardInputWritesNothing) {
  struct Case {
    const char* name;
    std::function<bool(const std::string& dir)> prepare;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"standard input closed", [](const std::string&) { return close(0) == 0; },
       "Bad file descriptor"},
      {"standard input a directory",
       [](const std::string& dir) { return InputFrom(dir, O_RDONLY | O_DIRECTORY); },
       "Is a directory"},
  };
  ScratchDir dir;
  const std::string path = dir.path() + "/kd.ini";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = RunAdminPrepared(dir, {"write-settings", "--force", path},
                                         [&] { return c.prepare(dir.path()); });
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "veldrano-admin: write-settings: cannot read standard input: "s + c.reason +
                           "; " + path + " not written\n");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(Exists(path));
  }
}

TEST(AdminWriteSettings, ReplacesOnlyWithForce) {
  ScratchDir dir;
  const std::string path = dir.Write("kd.ini", "old content\n");
  chmod(path.c_str(), 0644);
  ToolRun run = RunAdmin(dir, {"write-settings", path}, kFourKeys);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "veldrano-admin: " + path + " exists; use --force to replace it\n");
  EXPECT_EQ(ReadFileBytes(path), "old content\n");

  run = RunAdmin(dir, {"write-settings", "--force", path}, "NET8=new\nLOGIN=u\nPASS=\nDB_SYSTEM=M");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Mode(path), 0644u);  // the operator's choice stays
  ConnectionSettings settings;
  FillConnectionSettings(path, &settings);
  EXPECT_EQ(settings.host, "new");

  // A refused input leaves the existing file as it was, even with --force.
  run = RunAdmin(dir, {"write-settings", "--force", path}, "broken\n");
  EXPECT_EQ(run.exitCode, 1);
  FillConnectionSettings(path, &settings);
  EXPECT_EQ(settings.host, "new");

  // --force on a missing file creates it as without.
  const std::string fresh = dir.path() + "/fresh.ini";
  run = RunAdmin(dir, {"write-settings", "--force", fresh}, kFourKeys);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(Mode(fresh), 0600u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST(AdminWriteSettings, ForceKeepsOwnerGroupAndMode) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to give files to another user";
  }
  const passwd* nobody = getpwnam("nobody");
  const group* nogroup = getgrnam("nogroup");
  ASSERT_NE(nobody, nullptr);
  ASSERT_NE(nogroup, nullptr);
  const uid_t nobodyUid = nobody->pw_uid;
  const gid_t nogroupGid = nogroup->gr_gid;
  ScratchDir dir;
  const std::string path = dir.Write("kd.ini", "old content\n");
  ASSERT_EQ(chown(path.c_str(), nobodyUid, nogroupGid), 0);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  ToolRun run = RunAdmin(dir, {"write-settings", "--force", path}, kFourKeys);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobodyUid);
  EXPECT_EQ(st.st_gid, nogroupGid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ConnectionSettings settings;
  FillConnectionSettings(path, &settings);
  EXPECT_EQ(settings.login, "u");

  // A caller who may replace the file (the directory is open to all) but cannot give the new
  // file the old one's owner replaces nothing.
  ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  const std::string shared = dir.path() + "/shared";
  const std::string rootsFile = dir.Write("shared/kd.ini", "root's content\n");
  const std::string input = dir.Write("input", kFourKeys);
  ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(rootsFile.c_str(), 0644), 0);
  run = RunAdminPrepared(dir, {"write-settings", "--force", rootsFile}, [&] {
    return InputFrom(input, O_RDONLY) && setgroups(0, nullptr) == 0 && setgid(nogroupGid) == 0 &&
           setuid(nobodyUid) == 0;
  });
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "veldrano-admin: " + rootsFile +
                         ": not replaced, cannot keep its owner and group: Operation not "
                         "permitted\n");
  EXPECT_EQ(ReadFileBytes(rootsFile), "root's content\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), {}), 1);
}

TEST(AdminWriteSettings, SymbolicLinkIsWrittenThrough) {
  ScratchDir dir;
  const std::string target = dir.Write("versions/v1/kd.ini", "old content\n");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const std::string link = dir.path() + "/kd.ini";
  ASSERT_EQ(symlink("versions/v1/kd.ini", link.c_str()), 0);

  ToolRun run = RunAdmin(dir, {"write-settings", link}, kFourKeys);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "veldrano-admin: " + link + " exists; use --force to replace it\n");
  EXPECT_EQ(ReadFileBytes(target), "old content\n");

  run = RunAdmin(dir, {"write-settings", "--force", link}, kFourKeys);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "wrote 4 records to " + target + " (linked from " + link + ")\n");
  std::error_code error;
  EXPECT_EQ(std::filesystem::read_symlink(link, error), "versions/v1/kd.ini");
  EXPECT_EQ(Mode(target), 0640u);
  ConnectionSettings settings;
  FillConnectionSettings(link, &settings);
  EXPECT_EQ(settings.dbSystem, "M");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "/versions/v1"), {}), 1);

  // A link that leads nowhere, or to a directory, is refused and creates nothing.
  const std::string dangling = dir.path() + "/dangling.ini";
  ASSERT_EQ(symlink("versions/v2/kd.ini", dangling.c_str()), 0);
  run = RunAdmin(dir, {"write-settings", "--force", dangling}, kFourKeys);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "veldrano-admin: " + dangling +
                         ": cannot follow the symbolic link: No such file or directory\n");
  EXPECT_FALSE(Exists(dir.path() + "/versions/v2"));
  const std::string toDirectory = dir.path() + "/directory.ini";
  ASSERT_EQ(symlink("versions", toDirectory.c_str()), 0);
  run = RunAdmin(dir, {"write-settings", "--force", toDirectory}, kFourKeys);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "veldrano-admin: " + dir.path() + "/versions is not a regular file; not replaced\n");
}

// A symbolic link is followed only when nobody but the caller or root could have made it or can
// change what it leads to: it belongs to the caller or root, and neither its directory nor its
// target's is writable by other users. Otherwise nothing is written, and the target is as it was.
TEST(AdminWriteSettings, LinkOfAnotherUserIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to make links of another user";
  }
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t nobodyUid = nobody->pw_uid;
  ScratchDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string target = dir.Write("private/kd.ini", "root's content\n");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const std::string shared = dir.Write("shared/kd.ini", "shared content\n");
  ASSERT_EQ(chmod((dir.path() + "/shared").c_str(), 0777), 0);

  // Made by nobody in nobody's own directory.
  const std::string nobodysDir = dir.path() + "/nobodys";
  ASSERT_EQ(mkdir(nobodysDir.c_str(), 0755), 0);
  ASSERT_EQ(chown(nobodysDir.c_str(), nobodyUid, static_cast<gid_t>(-1)), 0);
  const std::string planted = nobodysDir + "/kd.ini";
  ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
  ASSERT_EQ(lchown(planted.c_str(), nobodyUid, static_cast<gid_t>(-1)), 0);
  // Root's link, but in a directory that every user can write.
  const std::string openDir = dir.path() + "/open";
  ASSERT_EQ(mkdir(openDir.c_str(), 0777), 0);
  ASSERT_EQ(chmod(openDir.c_str(), 0777), 0);
  const std::string inOpenDir = openDir + "/kd.ini";
  ASSERT_EQ(symlink(target.c_str(), inOpenDir.c_str()), 0);
  // Root's link in root's directory, to a file in a directory that every user can write.
  const std::string toShared = dir.path() + "/to-shared.ini";
  ASSERT_EQ(symlink(shared.c_str(), toShared.c_str()), 0);

  struct Case {
    std::string link;
    std::string reason;
    std::string targetFile;
    std::string content;
  };
  const Case cases[] = {
      {planted,
       "the symbolic link belongs to user " + std::to_string(nobodyUid) +
           ", neither the caller nor root",
       target, "root's content\n"},
      {inOpenDir, "the symbolic link is in " + openDir + ", which other users can write", target,
       "root's content\n"},
      {toShared,
       "the symbolic link leads to " + shared + " in " + dir.path() +
           "/shared, which other users can write",
       shared, "shared content\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const ToolRun run = RunAdmin(dir, {"write-settings", "--force", c.link}, kFourKeys);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "veldrano-admin: " + c.link + ": " + c.reason + "; not replaced\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes(c.targetFile), c.content);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "/private"), {}), 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() + "/shared"), {}), 1);
}

// A file size limit below the new file's size: the write fails (it does not kill the program),
// nothing is left behind, an old file stays as it was, and the message says why.
TEST(AdminWriteSettings, FileSizeLimitLeavesNothingBehind) {
  ScratchDir dir;
  // 192 bytes of password make a file of over 500 bytes; the limit leaves room for the message.
  const std::string input =
      dir.Write("input", "NET8=h\nLOGIN=u\nPASS=" + std::string(192, 'P') + "\nDB_SYSTEM=M\n");
  const std::string old = dir.Write("old/kd.ini", "old content\n");
  const std::string fresh = dir.path() + "/new/kd.ini";
  ASSERT_EQ(mkdir((dir.path() + "/new").c_str(), 0700), 0);
  const auto limited = [&] {
    const rlimit limit{300, 300};
    return InputFrom(input, O_RDONLY) && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"write-settings", fresh},
        std::vector<std::string>{"write-settings", "--force", fresh},
        std::vector<std::string>{"write-settings", "--force", old}}) {
    const std::string& path = args.back();
    SCOPED_TRACE(args[1] + " " + path);
    const ToolRun run = RunAdminPrepared(dir, args, limited);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(": cannot write: File too large"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    const std::string directory = std::filesystem::path(path).parent_path().string();
    if (path == old) {
      EXPECT_EQ(ReadFileBytes(old), "old content\n");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);
    } else {
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 0);
    }
  }
}

TEST(AdminUsage, MisuseAndHelp) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string errPart;
  };
  const std::vector<Case> cases = {
      {{}, 2, "no command given"},
      {{"--help"}, 0, ""},
      {{"encrypt"}, 2, "encrypt takes exactly one TEXT"},
      {{"encrypt", "a", "b"}, 2, "encrypt takes exactly one TEXT"},
      {{"write-settings"}, 2, "exactly one FILE"},
      {{"print-defaults", "x"}, 2, "print-defaults takes no arguments"},
      {{"print-defaults", "--defaults-file"}, 2, "--defaults-file needs a file"},
      {{"print-defaults", "--no-defaults", "--defaults-file=x"}, 2, "exclude each other"},
      {{"preview", "--defaults-fil=x", "S", "F"}, 2, "preview: unknown option --defaults-fil=x"},
      {{"check", "--no-defaults", "S"}, 2, "check takes SECTION SETTINGS-FILE"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    const ToolRun run = RunAdmin(dir, c.args, "");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out.rfind("Usage: veldrano-admin COMMAND", 0), 0u) << run.out;
    EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
  }
}

TEST(AdminUsage, HelpListsEveryCommand) {
  ScratchDir dir;
  const ToolRun run = RunAdmin(dir, {"--help"}, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
  for (const char* synopsis :
       {"encrypt TEXT", "write-settings [--force] [--allow-other-keys] FILE", "show-settings FILE",
        "preview [--defaults-file=FILE | --no-defaults] SECTION FILE [PARAMETER...]",
        "check [--strict] [--json] [--defaults-file=FILE | --no-defaults] SECTION "
        "SETTINGS-FILE [PARAMETER...]",
        "print-defaults [--defaults-file=FILE | --no-defaults]",
        "purge-outcomes [--defaults-file=FILE | --no-defaults] SETTINGS-FILE", "--help",
        "--version"}) {
    EXPECT_NE(run.out.find("\n  "s + synopsis + "\n"), std::string::npos) << synopsis;
  }
}

TEST(AdminUsage, VersionIsTheProjectVersion) {
  ScratchDir dir;
  const ToolRun run = RunAdmin(dir, {"--version"}, "");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "veldrano-admin " VELDRANO_PROJECT_VERSION "\n");
  EXPECT_EQ(run.err, "");
}

// An unknown command is one line and a pointer to the usage, not the usage itself.
TEST(AdminUsage, UnknownCommandIsOneLine) {
  ScratchDir dir;
  for (const std::string command : {"decrypt", "Check", "-x", ""}) {
    const ToolRun run = RunAdmin(dir, {command, "x"}, "");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "veldrano-admin: unknown command '" + command +
                           "'; 'veldrano-admin --help' lists the commands\n");
  }
}

// COMMAND --help prints that command's usage and exit codes and does nothing else; "--help"
// anywhere later is an ordinary argument (a statement's parameter may be "--help").
TEST(AdminUsage, EachCommandHasItsOwnHelp) {
  ScratchDir dir;
  for (const std::string command : {"encrypt", "write-settings", "show-settings", "preview",
                                    "check", "print-defaults", "purge-outcomes"}) {
    SCOPED_TRACE(command);
    const ToolRun run = RunAdmin(dir, {command, "--help", "more"}, "NET8=x\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: veldrano-admin " + command + " ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\nExit status: 0 "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Commands:"), std::string::npos) << run.out;
  }
  EXPECT_FALSE(Exists(dir.path() + "/more"));
  const ToolRun run = RunAdmin(dir, {"encrypt", "x", "--help"}, "");
  EXPECT_EQ(run.exitCode, 2);  // two TEXTs
  EXPECT_EQ(RunAdmin(dir, {"encrypt", "--help"}, "").out,
            "Usage: veldrano-admin encrypt TEXT\n\n"
            "      Print the encrypted value text for TEXT, as stored in settings files.\n\n"
            "Exit status: 0 success, 2 wrong usage.\n");
}

// print-defaults reads the option files as a run does; --defaults-file names the only one,
// --no-defaults reads none; the environment's socket and port apply either way.
TEST(AdminPrintDefaults, ShowsTheFilesAndTheOptionsInEffect) {
  ScratchDir dir;
  const std::string file =
      dir.Write("my.cnf",
                "[client]\nport=3307\npassword=s3cret\nssl-verify-sever-cert\n[mysqld]\nport=1\n"
                "[veldrano]\nretries=20\nretries=3\n!include extra.cnf\n");
  const std::string extra = dir.Write("extra.cnf", "[client-mariadb]\nssl\n");
  const std::string other = dir.Write("other.cnf", "[client]\nport=3308\n");
  ToolRun run = RunTool(VELDRANO_ADMIN_PATH, {"print-defaults", "--defaults-file=" + file},
                        {.workingDir = dir.path(),
                         .environment = {{"VELDRANO_DEFAULTS_FILE", other},
                                         {"MYSQL_UNIX_PORT", "/run/x.sock"},
                                         {"MYSQL_TCP_PORT", std::nullopt}}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "option files: " + file + ", " + extra + "\n" +
                         WithPath("port=3307 ({file}:2)\n"
                                  "password ({file}:3) not applied\n"
                                  "retries=3 ({file}:9)\n",
                                  file) +
                         "ssl (" + extra +
                         ":2)\n"
                         "socket=/run/x.sock (MYSQL_UNIX_PORT)\n"
                         "connect-timeout=10 (default)\n"
                         "text-encoding=auto (default)\n");
  EXPECT_EQ(run.err, WithPath("veldrano: unknown option 'ssl-verify-sever-cert' in [client] "
                              "({file}:4) ignored; did you mean 'ssl-verify-server-cert'?\n"
                              "veldrano: invalid value '20' for 'retries' in [veldrano] "
                              "({file}:8): 0 to 10; ignored\n",
                              file));

  run = RunTool(VELDRANO_ADMIN_PATH, {"print-defaults", "--no-defaults"},
                {.workingDir = dir.path(),
                 .environment = {{"VELDRANO_DEFAULTS_FILE", other},
                                 {"MYSQL_UNIX_PORT", std::nullopt},
                                 {"MYSQL_TCP_PORT", "3309"}}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out,
            "option files: none\nport=3309 (MYSQL_TCP_PORT)\nconnect-timeout=10 (default)\n"
            "retries=2 (default)\ntext-encoding=auto (default)\n");
  EXPECT_EQ(run.err, "");

  // Without options: the files a run reads, here the one VELDRANO_DEFAULTS_FILE names.
  run = RunTool(VELDRANO_ADMIN_PATH, {"print-defaults"},
                {.workingDir = dir.path(),
                 .environment = {{"VELDRANO_DEFAULTS_FILE", other},
                                 {"MYSQL_UNIX_PORT", std::nullopt},
                                 {"MYSQL_TCP_PORT", std::nullopt}}});
  EXPECT_EQ(run.out.rfind("option files: " + other + "\nport=3308 (" + other + ":2)\n", 0), 0u)
      << run.out;

  // A defaults file that is missing is named, as for a run.
  run = RunTool(
      VELDRANO_ADMIN_PATH, {"print-defaults", "--defaults-file=missing.cnf"},
      {.workingDir = dir.path(),
       .environment = {{"MYSQL_UNIX_PORT", std::nullopt}, {"MYSQL_TCP_PORT", std::nullopt}}});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.rfind("option files: none\nconnect-timeout=10 (default)\n", 0), 0u) << run.out;
  EXPECT_NE(run.err.find("missing.cnf"), std::string::npos) << run.err;
}

// Typing the lines at a terminal: the command says what it waits for, on standard error.
TEST(AdminWriteSettings, AtATerminalSaysWhatItWaitsFor) {
  ScratchDir dir;
  const std::string path = dir.path() + "/typed.ini";
  const ToolRun run = RunAdminPrepared(dir, {"write-settings", path}, [] {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
      return false;
    const char* name = ptsname(master);
    if (name == nullptr || !InputFrom(name, O_RDONLY | O_NOCTTY))
      return false;
    // The lines as typed, then Ctrl-D; the master stays open so that the terminal does not
    // hang up before they are read.
    const std::string typed = kFourKeys + "\x04";
    return write(master, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size());
  });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "veldrano-admin: write-settings: reading KEY=VALUE lines for " + path +
                         " from the terminal; end them with Ctrl-D on a line of its own "
                         "(Windows: Ctrl-Z, Enter)\n");
  EXPECT_EQ(run.out, "wrote 4 records to " + path + "\n");
  // Piped input, as everywhere else in these tests, gets no such line.
  EXPECT_EQ(RunAdmin(dir, {"write-settings", dir.path() + "/piped.ini"}, kFourKeys).err, "");
}

}  // namespace
}  // namespace veldrano
