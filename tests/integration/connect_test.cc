// Whole runs of the veldrano executable that show how it reaches a server: port and socket from
// the client option files and the environment, TLS and the verification of the server's
// certificate, the option-file keys it never applies, `!includedir`, warnings about the option
// files, and two stand-in servers that misbehave (one asks for the password in clear, one never
// answers).
//
// Every run has a scratch working directory holding its settings file, its statement file and
// the one option file it reads (VELDRANO_DEFAULTS_FILE), so the machine's own option files never
// count; HOME points there too, and MYSQL_UNIX_PORT and MYSQL_TCP_PORT are removed unless a case
// sets them. Against the tls_server fixture's server each test logs in as an account of its own
// and updates a table copy of its own with a statement that carries a marker, so the server's
// general log shows exactly that run's connections and tests may run in parallel.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "expand.h"
#include "fake_server.h"
#include "run_files.h"
#include "scratch_dir.h"
#include "test_accounts.h"
#include "test_names.h"
#include "test_server.h"
#include "tls_server.h"
#include "tls_server_table.h"
#include "tool_process.h"

namespace veldrano::integration {
namespace {

using test_support::EnvironmentChanges;
using test_support::FakeServer;
using test_support::LogEntry;
using test_support::RunTool;
using test_support::ScratchDir;
using test_support::TestAccounts;
using test_support::TestClient;
using test_support::TlsServer;
using test_support::ToolRun;

constexpr int kCommitted = 58;
constexpr int kConnectFailed = 0;

// The option file every run reads, below the scratch directory: a directory of its own, so that
// a relative `!includedir` cannot be found from the working directory by mistake.
constexpr char kOptionFile[] = "etc/my.cnf";

// The row the statement changes, and its status before and after.
constexpr char kRowId[] = "3";
constexpr char kStatusBefore[] = "1";
constexpr char kStatusAfter[] = "42";

// The server's Connect lines ("{user}" is the test's account).
constexpr char kTcpLine[] = "{user}@127.0.0.1 on DEVAZOVI using TCP/IP";
constexpr char kTcpTlsLine[] = "{user}@127.0.0.1 on DEVAZOVI using SSL/TLS";
constexpr char kSocketLine[] = "{user}@localhost on DEVAZOVI using Socket";
constexpr char kSocketTlsLine[] = "{user}@localhost on DEVAZOVI using SSL/TLS";

// A scratch directory and runs of veldrano in it, set up as the top of this file says. Texts of
// the files and the environment may hold "{name}" placeholders filled from values_.
class ConnectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.path().empty());
    values_["dir"] = dir_.path();
  }

  std::string Expanded(const std::string& text) const { return Expand(text, values_); }

  // The comment that makes the run's statement findable in the server's log.
  std::string Marker() const { return "/* " + name_ + " */"; }

  // Writes `text` to `path` below the scratch directory.
  void WriteFile(const std::string& path, const std::string& text) {
    dir_.Write(path, Expanded(text));
  }

  // Runs `veldrano CONNECT KD.INI 3` with a settings file naming `host`, `login` and
  // `password`, the option file `optionFile`, and `environment` applied over the run's own.
  ToolRun RunVeldrano(const std::string& host, const std::string& login,
                      const std::string& password, const std::string& optionFile,
                      const std::map<std::string, std::string>& environment = {}) {
    const std::string settings = test_support::WriteRunFiles(
        dir_, {.host = host,
               .login = login,
               .password = password,
               .statementFile = "[CONNECT]\nSQL001=UPDATE DEVAZOVI." + name_ + " SET status = " +
                                kStatusAfter + " WHERE id = $parm01 " + Marker() + "\n"});
    WriteFile(kOptionFile, optionFile);
    EnvironmentChanges changes =
        test_support::OnlyOptionFile(dir_.path(), dir_.path() + "/" + kOptionFile);
    for (const auto& [variable, value] : environment) {
      changes[variable] = Expanded(value);
    }
    return RunTool(VELDRANO_EXECUTABLE, {"CONNECT", settings, kRowId},
                   {.workingDir = dir_.path(), .environment = changes});
  }

  const std::string name_ = test_support::UniqueName("vc");  // the table's and the account's name
  ScratchDir dir_;
  std::map<std::string, std::string> values_;
};

// Runs against the tls_server fixture's server, as the account name_ (password kTestPassword,
// from 127.0.0.1 and localhost) on the table copy name_.
class ServerConnectTest : public ConnectTest {
 protected:
  void SetUp() override {
    ConnectTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(test_support::SetUpTlsServerTable(name_, &server_, &admin_));
    values_.insert({{"user", name_},
                    {"port", std::to_string(server_.port)},
                    {"socket", server_.socket},
                    {"ca", server_.caCert},
                    {"wrong-ca", server_.wrongCaCert}});
  }

  void TearDown() override {
    accounts_.DropAll();
    admin_.Execute("DROP TABLE IF EXISTS DEVAZOVI." + name_);
  }

  // Creates the test's account; `requireSsl` makes the server refuse it without TLS.
  void CreateAccount(bool requireSsl) {
    for (const char* host : {"127.0.0.1", "localhost"}) {
      ASSERT_EQ(accounts_.Create({.user = name_, .host = host, .requireSsl = requireSsl}), 0u);
    }
  }

  std::optional<std::string> RowStatus() {
    return admin_.Value("SELECT status FROM DEVAZOVI." + name_ + " WHERE id = " + kRowId);
  }

  TlsServer server_;
  TestClient admin_;
  TestAccounts accounts_{&admin_};
};

struct Case {
  const char* name;                                             // the test's name
  const char* host;                                             // NET8 of the settings file
  const char* optionFile;                                       // the text of kOptionFile
  std::vector<std::pair<const char*, const char*>> files = {};  // more files: path, text
  std::map<std::string, std::string> environment = {};          // variables the case sets
  bool requireSsl = false;                                      // the account is REQUIRE SSL
  int exitCode = kCommitted;
  const char* out = "";
  const char* connectLine = nullptr;  // the run's one Connect line; nullptr: none
  const char* warning = nullptr;      // standard error is one line holding this; nullptr: empty
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const Case kCases[] = {
    // Where the port and socket come from. The server offers TLS, and over TCP the tool takes it.
    // The [mysqld] lines come later and would win if that group were read.
    {.name = "PortFromClientGroup",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\n[mysqld]\nport=1\n",
     .connectLine = kTcpTlsLine},
    {.name = "PortFromToolGroupWinsOverAnEarlierOne",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport=1\n[veldrano]\nport={port}\n",
     .connectLine = kTcpTlsLine},
    {.name = "LoosePrefixCommentAndBlanksInClientMariadbGroup",
     .host = "127.0.0.1",
     .optionFile = "# shared by the client programs\n[ client-mariadb ]\n  loose-port = {port} # "
                   "test server\n",
     .connectLine = kTcpTlsLine},
    {.name = "SocketFromOptionFileWithEmptyHost",
     .host = "",
     .optionFile = "[client]\nsocket={socket}\n",
     .connectLine = kSocketLine},
    {.name = "TcpPortFromEnvironment",
     .host = "127.0.0.1",
     .optionFile = "[client]\nconnect-timeout=5\n",
     .environment = {{"MYSQL_TCP_PORT", "{port}"}},
     .connectLine = kTcpTlsLine},
    {.name = "TcpPortFromEnvironmentWinsOverOptionFile",
     .host = "127.0.0.1",
     .optionFile = "[veldrano]\nport=1\n",
     .environment = {{"MYSQL_TCP_PORT", "{port}"}},
     .connectLine = kTcpTlsLine},
    {.name = "UnixPortFromEnvironmentWinsOverOptionFile",
     .host = "localhost",
     .optionFile = "[client]\nsocket={dir}/no-server.sock\n",
     .environment = {{"MYSQL_UNIX_PORT", "{socket}"}},
     .connectLine = kSocketLine},
    // The protocol decides the transport whatever the host, and TLS follows the transport taken.
    {.name = "ProtocolTcpWithLocalhost",
     .host = "localhost",
     .optionFile = "[client]\nprotocol=tcp\nport={port}\nsocket={dir}/no-server.sock\n",
     .connectLine = kTcpTlsLine},
    // The client library takes the socket only for localhost; with protocol=socket the tool
    // names no other host, so the run goes where the options say (and asks no TLS there).
    {.name = "ProtocolSocketWithTcpHost",
     .host = "127.0.0.1",
     .optionFile = "[client]\nprotocol=SOCKET\nsocket={socket}\nport={port}\n",
     .connectLine = kSocketLine},
    // TLS.
    {.name = "RequireSslAccountOverTcpWithoutTlsOption",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\n",
     .requireSsl = true,
     .connectLine = kTcpTlsLine},
    {.name = "SslOnTheSocketForRequireSslAccount",
     .host = "localhost",
     .optionFile = "[client]\nsocket={socket}\nssl\n",
     .requireSsl = true,
     .connectLine = kSocketTlsLine},
    {.name = "VerifiedAgainstTheRightCa",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl-ca={ca}\nssl-verify-server-cert\n",
     .connectLine = kTcpTlsLine},
    {.name = "VerifiedAgainstAnUnrelatedCa",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl-ca={wrong-ca}\nssl-verify-server-cert\n",
     .exitCode = kConnectFailed,
     .out = "dbConnect_Status: 2026\n"},
    {.name = "VerificationWithoutCaFile",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl_verify_server_cert=ON\n",
     .exitCode = kConnectFailed,
     .out = "dbConnect_Status: 2026\n"},
    {.name = "SslOffOverTcp",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl = 0\n",
     .connectLine = kTcpLine},
    {.name = "SkipSslOverTcp",
     .host = "127.0.0.1",
     .optionFile = "[client]\nssl\n[veldrano]\nport={port}\nskip-ssl\n",
     .connectLine = kTcpLine},
    // The settings file alone names host, account and password; the database is fixed. Taken
    // from here, the host would hold the run until its connect timeout, the account fail.
    {.name = "SharedGroupsNeverOverrideTheSettingsFile",
     .host = "127.0.0.1",
     .optionFile = "[client]\nuser=root\npassword=x\nhost=10.255.255.1\ndatabase=mysql\n"
                   "port={port}\n[client-server]\nuser=root\n",
     .connectLine = kTcpTlsLine},
    {.name = "UserInToolGroupWarnsAndIsNotApplied",
     .host = "127.0.0.1",
     .optionFile = "[veldrano]\nuser=root\nport={port}\n",
     .connectLine = kTcpTlsLine,
     .warning = "'user'"},
    // !includedir reads only *.cnf files, relative to the including file's directory; the other
    // files sort later and would set a port where nothing listens.
    {.name = "IncludedirReadsOnlyCnfFiles",
     .host = "127.0.0.1",
     .optionFile = "[client]\n!includedir conf.d\n",
     .files = {{"etc/conf.d/50-port.cnf", "[client]\nport={port}\n"},
               {"etc/conf.d/99-wrong.cnf~", "[client]\nport=1\n"},
               {"etc/conf.d/zz-wrong.conf", "[client]\nport=1\n"}},
     .connectLine = kTcpTlsLine},
    // Nothing in the option files stops a run: a warning on standard error, the run goes on.
    {.name = "UnknownToolKeyWarnsOnce",
     .host = "127.0.0.1",
     // Keys of other client programs, and any key written with loose-, are silent.
     .optionFile = "[client]\nloose-no-such-client-key=1\ncompress\n[veldrano]\nport={port}\n"
                   "frobnicate=1\nfrobnicate=2\n",
     .connectLine = kTcpTlsLine,
     .warning = "'frobnicate'"},
    // A typo in a shared group is not applied (the run goes unverified) but named, with the key
    // meant.
    {.name = "TypoInClientGroupIsNamed",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl-verify-sever-cert\n",
     .connectLine = kTcpTlsLine,
     .warning = "unknown option 'ssl-verify-sever-cert' in [client] ({dir}/etc/my.cnf:3) ignored; "
                "did you mean 'ssl-verify-server-cert'?"},
    {.name = "InvalidPortIsIgnored",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\n[veldrano]\nport=70000\n",
     .connectLine = kTcpTlsLine,
     .warning = "'70000'"},
    {.name = "MissingDefaultsFile",
     .host = "127.0.0.1",
     .optionFile = "",
     .environment = {{"VELDRANO_DEFAULTS_FILE", "{dir}/missing.cnf"}, {"MYSQL_TCP_PORT", "{port}"}},
     .connectLine = kTcpTlsLine,
     .warning = "{dir}/missing.cnf"},
};

class ConnectCaseTest : public ServerConnectTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ConnectCaseTest, Run) {
  const Case& c = GetParam();
  CreateAccount(c.requireSsl);
  ASSERT_EQ(RowStatus(), kStatusBefore);
  for (const auto& [path, text] : c.files) {
    WriteFile(path, text);
  }

  const ToolRun run =
      RunVeldrano(c.host, name_, test_support::kTestPassword, c.optionFile, c.environment);

  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  if (c.warning == nullptr) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_TRUE(run.err.starts_with("veldrano: ")) << run.err;
    EXPECT_NE(run.err.find(Expanded(c.warning)), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected:\n" << run.err;
  }

  // The run's connection as the server logged it, found by the statement it sent; and no other
  // connection of the account (no second attempt by another route).
  const uint64_t thread = test_support::FindLoggedThread(&admin_, Marker());
  const std::vector<std::string> connects = test_support::LoggedConnectsOfUser(&admin_, name_);
  if (c.connectLine != nullptr) {
    ASSERT_NE(thread, 0u) << "the statement never reached the server";
    const std::vector<LogEntry> log = test_support::LoggedCommands(&admin_, thread);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), (LogEntry{"Connect", Expanded(c.connectLine)}));
    EXPECT_EQ(connects, std::vector<std::string>{Expanded(c.connectLine)});
    EXPECT_EQ(RowStatus(), kStatusAfter);
  } else {
    EXPECT_EQ(thread, 0u);
    EXPECT_EQ(connects, std::vector<std::string>{});
    EXPECT_EQ(RowStatus(), kStatusBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectCaseTest, ::testing::ValuesIn(kCases),
                         test_support::CaseName<Case>);

// A server that asks for the password in clear gets no password, whether or not the run allows
// the clear-text method: without verification it is not allowed; with verification the
// unverified stand-in, which offers no TLS, is refused before any login is sent.
TEST_F(ConnectTest, ClearTextRequestGetsNoPassword) {
  const std::string login = "fake-login";
  const std::string password = "Only-In-Clear-" + name_;
  struct ClearTextCase {
    const char* what;
    const char* optionFile;
    const char* out;
    bool handshakeAnswered;  // the login reached the stand-in (hashed proof only)
  };
  const ClearTextCase cases[] = {
      {"no TLS option", "[client]\nport={fake-port}\n", "dbConnect_Status: 5010\n", true},
      {"TLS required, certificate not verified", "[client]\nport={fake-port}\nssl = 1\n",
       "dbConnect_Status: 5010\n", true},
      {"server certificate verified", "[client]\nport={fake-port}\nssl-verify-server-cert\n",
       "dbConnect_Status: 2026\n", false},
  };
  for (const ClearTextCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer server(FakeServer::Mode::kClearTextAuth);
    ASSERT_TRUE(server.Start());
    values_["fake-port"] = std::to_string(server.port());

    const ToolRun run = RunVeldrano("127.0.0.1", login, password, c.optionFile);
    server.Stop();

    EXPECT_EQ(run.exitCode, kConnectFailed);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.Received().find(login) != std::string::npos, c.handshakeAnswered);
    EXPECT_EQ(server.Received().find(password), std::string::npos);
    EXPECT_EQ(server.ReceivedAfterSwitch(), "");
  }
}

// A server that accepts the connection and never answers holds the run no longer than the
// connect timeout: connect-timeout from the option file, otherwise the default of 10 seconds.
TEST_F(ConnectTest, SilentServerEndsTheRunAtTheConnectTimeout) {
  struct SilentCase {
    const char* what;
    const char* optionFile;
    double minSeconds;
    double maxSeconds;
  };
  const SilentCase cases[] = {
      {"connect-timeout = 2", "[client]\nport={fake-port}\nconnect-timeout = 2\n", 1.9, 6},
      {"default timeout", "[client]\nport={fake-port}\n", 9.9, 16},
  };
  for (const SilentCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer server(FakeServer::Mode::kSilent);
    ASSERT_TRUE(server.Start());
    values_["fake-port"] = std::to_string(server.port());

    const auto start = std::chrono::steady_clock::now();
    const ToolRun run = RunVeldrano("127.0.0.1", "fake-login", "fake-password", c.optionFile);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    server.Stop();

    EXPECT_EQ(run.exitCode, kConnectFailed);
    EXPECT_EQ(run.out, "dbConnect_Status: 2013\n");
    EXPECT_EQ(run.err, "");
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    EXPECT_EQ(server.connections(), 1);
  }
}

}  // namespace
}  // namespace veldrano::integration
