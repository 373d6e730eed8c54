/*
 * Checks that LoadClientConfiguration turns option-file text and the connection environment into a
 * ClientConfiguration and its warnings. Each case reads its text with an OptionFileReader over
 * kClientOptionGroups under the name my.cnf, then loads the reader's result. Describe renders only
 * the fields that differ from their defaults, so one string comparison covers the whole
 * configuration. The cases pin down which groups each key is taken from, that a later line
 * overrides an earlier one, that an invalid value leaves the earlier value with one warning, and
 * that the environment overrides the files. A second test checks the effective list, that
 * passwords stay out of the warnings, and that loading again replaces the earlier result.
 */
#include "run/client_configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/option_files.h"

namespace veldrano {
namespace {

// The fields that differ from the defaults, as "name=value" separated by blanks.
std::string Describe(const ClientConfiguration& c) {
  // The "nothing set" case expects an empty string, so every threshold below (no port, kDefault
  // protocol, connect timeout 10, retries 2, deadline 30, retention 7, purge off, kAuto encoding)
  // has to equal the value a fresh ClientConfiguration holds.
  const ConnectionOptions& o = c.connection;
  std::string text;
  // Joins parts with one blank and none before the first, so "port=2" followed by
  // "protocol=socket" gives "port=2 protocol=socket".
  auto add = [&text](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  // Empty text fields are left out, so here an empty value cannot be told from one that was never
  // set.
  auto addText = [&add](const char* name, const std::string& value) {
    if (!value.empty())
      add(std::string(name) + "=" + value);
  };
  // The port is optional and its presence is tested rather than its value, so an explicit port=0
  // still shows as "port=0".
  if (o.port)
    add("port=" + std::to_string(*o.port));
  addText("socket", o.socket);
  // Any protocol other than kDefault and kTcp is printed as socket.
  if (o.protocol != ConnectProtocol::kDefault)
    add(o.protocol == ConnectProtocol::kTcp ? "protocol=tcp" : "protocol=socket");
  // ssl has three states. Unset prints nothing and an explicit off prints ssl=0, which is what
  // lets "skip-ssl after ssl" be told apart from no setting at all.
  if (o.ssl)
    add(*o.ssl ? "ssl=1" : "ssl=0");
  addText("ssl-ca", o.sslCa);
  addText("ssl-capath", o.sslCapath);
  addText("ssl-cert", o.sslCert);
  addText("ssl-key", o.sslKey);
  addText("ssl-cipher", o.sslCipher);
  addText("ssl-crl", o.sslCrl);
  addText("ssl-crlpath", o.sslCrlpath);
  addText("tls-version", o.tlsVersion);
  // A plain flag: switching verification on and then off again looks the same as never setting it,
  // which is why that case expects "".
  if (o.sslVerifyServerCert)
    add("verify-server-cert=1");
  // A connect timeout set explicitly to 10 is invisible here, like any value equal to its default.
  if (o.connectTimeoutSeconds != 10)
    add("connect-timeout=" + std::to_string(o.connectTimeoutSeconds));
  // Read and write timeouts are optional, so write-timeout=0 from [veldrano] still shows.
  if (o.readTimeoutSeconds)
    add("read-timeout=" + std::to_string(*o.readTimeoutSeconds));
  if (o.writeTimeoutSeconds)
    add("write-timeout=" + std::to_string(*o.writeTimeoutSeconds));
  addText("plugin-dir", o.pluginDir);
  if (c.textEncoding != TextEncoding::kAuto)
    add(c.textEncoding == TextEncoding::kUtf8 ? "text-encoding=utf8" : "text-encoding=cp1252");
  // Retries are printed only when they differ from 2, so retries=0 and retries=10 both appear.
  if (c.retries != 2)
    add("retries=" + std::to_string(c.retries));
  addText("log", c.log);
  addText("outcome-table", c.outcomeTable);
  if (c.outcomeDeadlineSeconds != 30)
    add("outcome-deadline=" + std::to_string(c.outcomeDeadlineSeconds));
  if (c.outcomeRetentionDays != 7)
    add("outcome-retention=" + std::to_string(c.outcomeRetentionDays));
  if (c.outcomePurge)
    add("outcome-purge=on");
  return text;
}

// Reads the text as if from a file called my.cnf, so every expected warning names my.cnf with line
// numbers counted from 1 within the text.
ClientConfiguration Load(const std::string& optionText, const ConnectionEnvironment& environment) {
  OptionFileReader reader(kClientOptionGroups);
  reader.ReadText(optionText, "my.cnf");
  ClientConfiguration configuration;
  // Fills the configuration from the reader's settings together with the environment, which is
  // applied over the files.
  LoadClientConfiguration(reader.result(), environment, &configuration);
  return configuration;
}

TEST(LoadClientConfiguration, Cases) {
  struct Case {
    const char* name;
    std::string text;
    // Positional: the socket path first and the port text second, as in {"/env.sock", "3308"}.
    ConnectionEnvironment environment;
    std::string configuration;
    // The full text of each warning, in the order it is raised.
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {"nothing set", "", {}, "", {}},
      {"connection keys from the shared groups",
       "[client]\nport=3307\nsocket=/run/s.sock\nprotocol=TCP\nconnect_timeout=5\nplugin-dir=/p\n"
       "[client-server]\nssl-ca=/ca\nssl-capath=/cap\nssl-cert=/c\nssl-key=/k\nssl-cipher=AES\n"
       "ssl-crl=/crl\nssl-crlpath=/crlp\ntls-version=TLSv1.3\n"
       "[client-mariadb]\nssl-verify-server-cert\n",
       {},
       "port=3307 socket=/run/s.sock protocol=tcp ssl-ca=/ca ssl-capath=/cap ssl-cert=/c "
       "ssl-key=/k ssl-cipher=AES ssl-crl=/crl ssl-crlpath=/crlp tls-version=TLSv1.3 "
       "verify-server-cert=1 connect-timeout=5 plugin-dir=/p",
       {}},
      {"a later line wins whatever its group",
       "[veldrano]\nport=1\nprotocol=tcp\n[client]\nport=2\nprotocol=Socket\n",
       {},
       "port=2 protocol=socket",
       {}},
      {"ssl bare", "[client]\nssl\n", {}, "ssl=1", {}},
      {"ssl off", "[client]\nssl=OFF\n", {}, "ssl=0", {}},
      {"skip-ssl after ssl", "[client]\nssl=true\nskip-ssl\n", {}, "ssl=0", {}},
      {"enable-ssl after skip-ssl", "[client]\nskip_ssl\nenable_ssl\n", {}, "ssl=1", {}},
      {"verification on and off again",
       "[client]\nssl-verify-server-cert=ON\nloose-disable-ssl-verify-server-cert\n",
       {},
       "",
       {}},
      {"ssl with no boolean",
       "[client]\nssl=0\nssl=maybe\n",
       {},
       "ssl=0",
       {"veldrano: invalid value 'maybe' for 'ssl' in [client] (my.cnf:3): 1, 0, ON, OFF, TRUE, "
        "FALSE or no value; ignored"}},
      {"the tool's keys only from [veldrano]",
       "[client]\nread-timeout=5\nretries=5\nlog=syslog\ntext-encoding=cp1252\n"
       "[veldrano]\nread_timeout=30\nwrite-timeout=0\ntext-encoding=UTF8\nretries=0\n"
       "log=/var/log/veldrano.log\n",
       {},
       "read-timeout=30 write-timeout=0 text-encoding=utf8 retries=0 log=/var/log/veldrano.log",
       {"veldrano: option 'read-timeout' in [client] (my.cnf:2) ignored: the tool reads it from "
        "[veldrano] only",
        "veldrano: option 'retries' in [client] (my.cnf:3) ignored: the tool reads it from "
        "[veldrano] only",
        "veldrano: option 'log' in [client] (my.cnf:4) ignored: the tool reads it from "
        "[veldrano] only",
        "veldrano: option 'text-encoding' in [client] (my.cnf:5) ignored: the tool reads it from "
        "[veldrano] only"}},
      {"more tool values",
       "[veldrano]\ntext-encoding=cp1252\nretries=10\nlog=syslog\n",
       {},
       "text-encoding=cp1252 retries=10 log=syslog",
       {}},
      {"invalid values keep the value before them",
       "[client]\nport=3307\nport=abc\nport=65536\nport=-1\nport\nconnect-timeout=1.5\n"
       "protocol=pipe\n[veldrano]\nretries=11\nretries=-1\ntext-encoding=latin1\n"
       "log=relative.log\nlog\nread-timeout=\n",
       {},
       "port=3307",
       {"veldrano: invalid value 'abc' for 'port' in [client] (my.cnf:3): 0 to 65535; ignored",
        "veldrano: invalid value '65536' for 'port' in [client] (my.cnf:4): 0 to 65535; ignored",
        "veldrano: invalid value '-1' for 'port' in [client] (my.cnf:5): 0 to 65535; ignored",
        "veldrano: option 'port' in [client] (my.cnf:6) needs a value; ignored",
        "veldrano: invalid value '1.5' for 'connect-timeout' in [client] (my.cnf:7): whole "
        "seconds, 0 to 4294967295; ignored",
        "veldrano: invalid value 'pipe' for 'protocol' in [client] (my.cnf:8): tcp or socket; "
        "ignored",
        "veldrano: invalid value '11' for 'retries' in [veldrano] (my.cnf:10): 0 to 10; ignored",
        "veldrano: invalid value '-1' for 'retries' in [veldrano] (my.cnf:11): 0 to 10; ignored",
        "veldrano: invalid value 'latin1' for 'text-encoding' in [veldrano] (my.cnf:12): auto, "
        "utf8 or cp1252; ignored",
        "veldrano: invalid value 'relative.log' for 'log' in [veldrano] (my.cnf:13): syslog or an "
        "absolute path; ignored",
        "veldrano: option 'log' in [veldrano] (my.cnf:14) needs a value; ignored",
        "veldrano: invalid value '' for 'read-timeout' in [veldrano] (my.cnf:15): whole seconds, "
        "0 to 4294967295; ignored"}},
      {"outcome markers",
       "[client]\noutcome-table=x\n[veldrano]\noutcome-table=outcomes\n"
       "outcome_table=Db_1.run$Outcome_2\noutcome-deadline=3600\noutcome-retention=1\n"
       "outcome-purge=On\n",
       {},
       "outcome-table=Db_1.run$Outcome_2 outcome-deadline=3600 outcome-retention=1 "
       "outcome-purge=on",
       {"veldrano: option 'outcome-table' in [client] (my.cnf:2) ignored: the tool reads it from "
        "[veldrano] only"}},
      {"outcome keys: names that are not plain identifiers and numbers out of range",
       "[veldrano]\noutcome-table=outcomes\noutcome-table=a.b.c\noutcome-table=.t\n"
       "outcome-table=t.\noutcome-table=`t`\noutcome-table=t;DROP TABLE x\noutcome-table=\n"
       "outcome-table=t\xc3\xa4\noutcome-deadline=0\noutcome-deadline=3601\n"
       "outcome-retention=0\noutcome-retention=3651\noutcome-purge=on\noutcome-purge=1\n"
       "outcome-purge=OFF\noutcome-purge=yes\n",
       {},
       "outcome-table=outcomes",
       {"veldrano: invalid value 'a.b.c' for 'outcome-table' in [veldrano] (my.cnf:3): "
        "a table name (letters, digits, _ and $), optionally DATABASE.TABLE; ignored",
        "veldrano: invalid value '.t' for 'outcome-table' in [veldrano] (my.cnf:4): "
        "a table name (letters, digits, _ and $), optionally DATABASE.TABLE; ignored",
        "veldrano: invalid value 't.' for 'outcome-table' in [veldrano] (my.cnf:5): "
        "a table name (letters, digits, _ and $), optionally DATABASE.TABLE; ignored",
        "veldrano: invalid value '`t`' for 'outcome-table' in [veldrano] (my.cnf:6): "
        "a table name (letters, digits, _ and $), optionally DATABASE.TABLE; ignored",
        "veldrano: invalid value 't;DROP TABLE x' for 'outcome-table' in [veldrano] (my.cnf:7): "
        "a table name (letters, digits, _ and $), optionally DATABASE.TABLE; ignored",
        "veldrano: invalid value '' for 'outcome-table' in [veldrano] (my.cnf:8): "
        "a table name (letters, digits, _ and $), optionally DATABASE.TABLE; ignored",
        "veldrano: invalid value 't\xc3\xa4' for 'outcome-table' in [veldrano] (my.cnf:9): "
        "a table name (letters, digits, _ and $), optionally DATABASE.TABLE; ignored",
        "veldrano: invalid value '0' for 'outcome-deadline' in [veldrano] (my.cnf:10): "
        "1 to 3600 seconds; ignored",
        "veldrano: invalid value '3601' for 'outcome-deadline' in [veldrano] (my.cnf:11): "
        "1 to 3600 seconds; ignored",
        "veldrano: invalid value '0' for 'outcome-retention' in [veldrano] (my.cnf:12): "
        "1 to 3650 days; ignored",
        "veldrano: invalid value '3651' for 'outcome-retention' in [veldrano] (my.cnf:13): "
        "1 to 3650 days; ignored",
        "veldrano: invalid value '1' for 'outcome-purge' in [veldrano] (my.cnf:15): "
        "on or off; ignored",
        "veldrano: invalid value 'yes' for 'outcome-purge' in [veldrano] (my.cnf:17): "
        "on or off; ignored"}},
      {"keys never applied: silent in the shared groups, a warning in [veldrano]",
       "[client]\nhost=db\nuser=u\npassword=pw\ndatabase=d\ndefault-character-set=latin1\n"
       "[veldrano]\nhost=db2\ndatabase=d\n",
       {},
       "",
       {"veldrano: option 'host' in [veldrano] (my.cnf:8) not applied: the settings file names "
        "host, user and password",
        "veldrano: option 'database' in [veldrano] (my.cnf:9) not applied: the database is "
        "fixed"}},
      {"unknown keys: once per key, with the nearest known key; loose- keys silent",
       "[client]\nfoo=1\nno-beep\nloose-ssl-verify-sever-cert\n"
       "[veldrano]\nfoo=1\nfoo=2\nPORT=1\nskip-host\nloose-colour=red\nretires=3\n"
       "[client-server]\nssl-verify-sever-cert\ninnodb-buffer-pool-size=1G\n",
       {},
       "",
       {"veldrano: unknown option 'foo' in [client] (my.cnf:2) ignored",
        "veldrano: unknown option 'PORT' in [veldrano] (my.cnf:8) ignored; did you mean 'port'?",
        "veldrano: unknown option 'skip-host' in [veldrano] (my.cnf:9) ignored",
        "veldrano: unknown option 'retires' in [veldrano] (my.cnf:11) ignored; did you mean "
        "'retries'?",
        "veldrano: unknown option 'ssl-verify-sever-cert' in [client-server] (my.cnf:13) ignored; "
        "did you mean 'ssl-verify-server-cert'?"}},
      {"the environment wins over the files",
       "[client]\nsocket=/file.sock\nport=1\n",
       {"/env.sock", "3308"},
       "port=3308 socket=/env.sock",
       {}},
      {"an invalid port in the environment is ignored",
       "[client]\nport=1\n",
       {"", "33o8"},
       "port=1",
       {"veldrano: invalid value '33o8' in MYSQL_TCP_PORT: 0 to 65535; ignored"}},
      {"the reader's problems are warnings",
       "port=1\n[client]\n!include /nonexistent/x.cnf\n",
       {},
       "",
       {"veldrano: my.cnf:1: option before any group header; line skipped",
        "veldrano: my.cnf:3: cannot read /nonexistent/x.cnf: No such file or directory"}},
  };
  // Each case loads into a fresh configuration, and its name tags any failure.
  for (const Case& c : cases) {
    const ClientConfiguration configuration = Load(c.text, c.environment);
    EXPECT_EQ(Describe(configuration), c.configuration) << c.name;
    // Compared as whole vectors, so both the order and the number of warnings matter.
    EXPECT_EQ(configuration.warnings, c.warnings) << c.name;
  }
}

TEST(LoadClientConfiguration, EffectiveListsEachKeysWinnerAndNeverAPassword) {
  const std::string text =
      "[client]\nport=1\nuser=app\npassword=s3cret\nssl\nsocket=/file.sock\n"
      "[veldrano]\nport=2\nretries=3\npassword='s3cret'\nport=x\n";
  // The port text is empty, which brings in no environment port and no warning (the count below
  // stays at 2). Only the socket comes from the environment.
  ClientConfiguration configuration = Load(text, {"/env.sock", ""});
  const std::vector<std::string> expected = {
      "user=app (my.cnf:3) not applied",
      "ssl (my.cnf:5)",
      "port=2 (my.cnf:8)",
      "retries=3 (my.cnf:9)",
      "password (my.cnf:10) not applied",
      "socket=/env.sock (MYSQL_UNIX_PORT)",
  };
  EXPECT_EQ(configuration.effective, expected);
  // The password text must not show up in any warning, including the quoted form in [veldrano].
  for (const std::string& line : configuration.warnings)
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
  EXPECT_EQ(configuration.warnings.size(), 2u);  // password in [veldrano], port=x

  // Loading again replaces everything rather than adding to it.
  OptionFileReader reader(kClientOptionGroups);
  reader.ReadText(text, "my.cnf");
  // Loads into the same object, which still holds the first load's effective list and warnings.
  LoadClientConfiguration(reader.result(), {"/env.sock", ""}, &configuration);
  // Equal to the first result, not twice its length, so both lists are cleared before they are
  // filled.
  EXPECT_EQ(configuration.effective, expected);
  EXPECT_EQ(configuration.warnings.size(), 2u);
}

}  // namespace
}  // namespace veldrano
