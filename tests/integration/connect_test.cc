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
    values_["name"] = name_;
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
  // Standard error is one line holding this (an option file's warning, or the reason line of a
  // failed run); nullptr: empty.
  const char* warning = nullptr;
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
    // A protocol line speaks only for NET8 localhost or empty: a settings file that names
    // another host is reached over TCP there, whatever a shared group says (no server listens on
    // the socket named, so a run taken to the socket would fail).
    {.name = "ProtocolSocketWithTcpHost",
     .host = "127.0.0.1",
     .optionFile = "[client]\nprotocol=SOCKET\nsocket={dir}/no-server.sock\nport={port}\n",
     .connectLine = kTcpTlsLine},
    {.name = "ProtocolSocketWithLocalhost",
     .host = "localhost",
     .optionFile = "[client]\nprotocol=socket\nsocket={socket}\nport=1\n",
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
     .out = "dbConnect_Status: 2026\n",
     .warning = "veldrano: cannot connect: TLS/SSL error: self-signed "
                "certificate in certificate chain\n"},
    {.name = "VerificationWithoutCaFile",
     .host = "127.0.0.1",
     .optionFile = "[client]\nport={port}\nssl_verify_server_cert=ON\n",
     .exitCode = kConnectFailed,
     .out = "dbConnect_Status: 2026\n",
     .warning = "veldrano: cannot connect: TLS/SSL error: self-signed "
                "certificate in certificate chain\n"},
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
    bool refusalLine;        // standard error says that the clear-text method was refused
  };
  const ClearTextCase cases[] = {
      {"no TLS option", "[client]\nport={fake-port}\n", "dbConnect_Status: 5010\n", true, true},
      {"TLS required, certificate not verified", "[client]\nport={fake-port}\nssl = 1\n",
       "dbConnect_Status: 5010\n", true, true},
      {"server certificate verified", "[client]\nport={fake-port}\nssl-verify-server-cert\n",
       "dbConnect_Status: 2026\n", false, false},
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
    // The tool's refusal is the run's one reason line; otherwise the library's message is.
    EXPECT_EQ(
        run.err,
        c.refusalLine
            ? "veldrano: the server asked for an authentication method "
              "not allowed on this connection; the clear-text methods "
              "(mysql_clear_password, dialog) need "
              "ssl-verify-server-cert\n"
            : "veldrano: cannot connect: TLS/SSL error: SSL is required, but the server does not "
              "support it\n");
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.Received().find(login) != std::string::npos, c.handshakeAnswered);
    EXPECT_EQ(server.Received().find(password), std::string::npos);
    EXPECT_EQ(server.ReceivedAfterSwitch(), "");
  }
}

// A stand-in server that announces caching_sha2_password gets the password, in clear or
// encrypted, only where the server has proven who it is: over TLS whose certificate was verified,
// or encrypted to the public key the operator pinned. The fast path, which proves the password
// without sending it, is answered everywhere. Every refusal says why in one line on standard
// error; stdout and the exit code are those of a failed connection. The stand-in refuses every
// statement after a login with 1047, so a login it accepted ends with that number.
TEST_F(ConnectTest, PasswordGoesOnlyToProvenServers) {
  const std::string password = "Sha2-Secret-" + name_;
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                 "-subj", "/CN=127.0.0.1", "-addext",
                                 "subjectAltName=IP:127.0.0.1,DNS:127.0.0.1", "-keyout",
                                 dir_.path() + "/key.pem", "-out", dir_.path() + "/cert.pem"},
        std::vector<std::string>{"pkey", "-in", dir_.path() + "/key.pem", "-pubout", "-out",
                                 dir_.path() + "/public.pem"}}) {
    const ToolRun made = RunTool("openssl", command);
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  values_["cert"] = dir_.path() + "/cert.pem";
  values_["public"] = dir_.path() + "/public.pem";

  enum class Gets { kNothing, kClear, kEncrypted };
  struct Sha2Case {
    const char* what;
    bool tls;       // the stand-in offers TLS (self-signed certificate)
    bool sha256;    // it switches to sha256_password instead of asking for full authentication
    bool fullAuth;  // it asks for full authentication (otherwise it takes the fast path)
    const char* optionFile;
    const char* out;
    const char* warning;  // what standard error's one line holds; nullptr: the stand-in's own
    Gets gets;
  };
  constexpr char kLoggedIn[] = "dbConnect_Status: 1047\n";
  constexpr char kUnverified[] = "dbConnect_Status: 5010\n";
  const Sha2Case cases[] = {
      {"no TLS, no option", false, false, true, "[client]\nport={fake-port}\n", kUnverified,
       "unverified connection (caching_sha2_password full authentication); set "
       "ssl-verify-server-cert or server-public-key-path to allow it",
       Gets::kNothing},
      {"no TLS, ssl required", false, false, true, "[client]\nport={fake-port}\nssl\n",
       "dbConnect_Status: 2026\n", "did not start TLS, which ssl requires", Gets::kNothing},
      {"no TLS, skip-ssl (the server would send its own key)", false, false, true,
       "[client]\nport={fake-port}\nskip-ssl\n", kUnverified, "unverified connection",
       Gets::kNothing},
      {"self-signed TLS, not verified", true, false, true, "[client]\nport={fake-port}\nssl\n",
       kUnverified, "unverified connection", Gets::kNothing},
      {"self-signed TLS, switch to sha256_password", true, true, false,
       "[client]\nport={fake-port}\n", kUnverified, "unverified connection (sha256_password); set",
       Gets::kNothing},
      {"no TLS, switch to sha256_password", false, true, false, "[client]\nport={fake-port}\n",
       kUnverified, "(sha256_password)", Gets::kNothing},
      {"pinned key that is no key", false, false, true,
       "[client]\nport={fake-port}\nserver-public-key-path={cert}\n", kUnverified,
       "server-public-key-path {cert}: it holds no RSA public key", Gets::kNothing},
      {"fast path without TLS", false, false, false, "[client]\nport={fake-port}\n", kLoggedIn,
       nullptr, Gets::kNothing},
      {"verified TLS, full authentication", true, false, true,
       "[client]\nport={fake-port}\nssl-ca={cert}\nssl-verify-server-cert\n", kLoggedIn, nullptr,
       Gets::kClear},
      {"verified TLS, sha256_password", true, true, false,
       "[client]\nport={fake-port}\nssl-ca={cert}\nssl-verify-server-cert\n", kLoggedIn, nullptr,
       Gets::kClear},
      {"pinned key, no TLS, full authentication", false, false, true,
       "[client]\nport={fake-port}\nserver-public-key-path={public}\n", kLoggedIn, nullptr,
       Gets::kEncrypted},
      {"pinned key, self-signed TLS, sha256_password", true, true, false,
       "[veldrano]\nport={fake-port}\nserver_public_key_path={public}\n", kLoggedIn, nullptr,
       Gets::kEncrypted},
  };
  for (const Sha2Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer server(FakeServer::Mode::kSha2Auth,
                      {.fullAuth = c.fullAuth,
                       .switchToSha256 = c.sha256,
                       .certFile = c.tls ? values_["cert"] : "",
                       .keyFile = c.tls ? dir_.path() + "/key.pem" : "",
                       .rsaKeyFile = dir_.path() + "/key.pem",
                       .password = password});
    ASSERT_TRUE(server.Start());
    values_["fake-port"] = std::to_string(server.port());

    const ToolRun run = RunVeldrano("127.0.0.1", "fake-login", password, c.optionFile);
    server.Stop();

    EXPECT_EQ(run.exitCode, kConnectFailed);
    EXPECT_EQ(run.out, c.out);
    if (c.warning == nullptr) {
      // Logged in: the stand-in then fails the run with its own message.
      EXPECT_EQ(run.err,
                "veldrano: cannot connect: Unknown command (fake "
                "server)\n");
    } else {
      EXPECT_TRUE(run.err.starts_with("veldrano: ")) << run.err;
      EXPECT_NE(run.err.find(Expanded(c.warning)), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected:\n" << run.err;
    }
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.LoggedIn(), c.out == std::string(kLoggedIn));
    EXPECT_NE(server.Received().find("fake-login"), std::string::npos);
    switch (c.gets) {
      case Gets::kNothing:
        EXPECT_EQ(server.PasswordMaterial(), "");
        EXPECT_EQ(server.Received().find(password), std::string::npos);
        break;
      case Gets::kClear:
        EXPECT_EQ(server.PasswordMaterial(), password + '\0');
        break;
      case Gets::kEncrypted:
        EXPECT_EQ(server.PasswordMaterial().size(), 256u);  // one RSA-2048 block
        EXPECT_EQ(server.Received().find(password), std::string::npos);
        break;
    }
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
    EXPECT_EQ(run.err,
              "veldrano: cannot connect: Lost connection to server at "
              "'\xE2\x80\xA6', system error: 110\n");
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    EXPECT_EQ(server.connections(), 1);
  }
}

}  // namespace
}  // namespace veldrano::integration
