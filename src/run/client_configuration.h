// The tool's client configuration: the connection options and the tool's own keys, taken from
// the client option files (read by settings/option_files.h) and the environment.
//
// Groups read, kClientOptionGroups: [client], [client-server], [client-mariadb], [veldrano].
// Settings apply in reading order, whatever their group: a later file wins, and within a file
// a later line wins. Then, where set and not empty, MYSQL_UNIX_PORT replaces `socket` and
// MYSQL_TCP_PORT replaces `port`.
//
// Keys (after the reader's normalisation: '-' for '_', no "loose-"):
//   from any group   port, socket, protocol (tcp|socket, any case), ssl, ssl-ca, ssl-capath,
//                    ssl-cert, ssl-key, ssl-cipher, ssl-crl, ssl-crlpath, tls-version,
//                    ssl-verify-server-cert, server-public-key-path, connect-timeout,
//                    plugin-dir
//   from [veldrano]  read-timeout, write-timeout, text-encoding (auto|utf8|cp1252, any case),
//                    retries (0..10), log (syslog or an absolute path, such as
//                    /var/log/x.log, or C:/logs/x.log on Windows), outcome-table (letters,
//                    digits, '_' and '$', optionally "db.table"), outcome-deadline (seconds,
//                    1..3600), outcome-retention (days, 1..3650), outcome-purge (on|off,
//                    any case)
//   never applied    host, user, password, database, default-character-set: the settings file
//                    names host, user and password, the database is fixed and the connection
//                    always uses utf8mb4. They are meant for other programs in the shared
//                    groups; in [veldrano] each gives a warning.
// The booleans ssl and ssl-verify-server-cert are on when given bare or as 1/ON/TRUE, off as
// 0/OFF/FALSE (any case); `skip-KEY` and `disable-KEY` turn them off, `enable-KEY` on.
// Timeouts are whole seconds; ports are 0..65535 (0: the library's default).
//
// Nothing here stops a run: a file written for a newer version must still work. Any other key
// in the shared groups is ignored silently when a client program knows it (those groups serve
// many programs, settings/known_option_keys.h); a key no program knows there, and an unknown key
// in [veldrano], gives one warning per key with the nearest known key, if any ("did you mean
// 'ssl-verify-server-cert'?"). A key written with "loose-" is never reported as unknown. An
// invalid value, or a value missing where one is needed, gives a warning naming the allowed
// values and is ignored: the value before it stands. The reader's problems become warnings too.
// No warning or `effective` line ever shows a password's value.
#ifndef VELDRANO_RUN_CLIENT_CONFIGURATION_H_
#define VELDRANO_RUN_CLIENT_CONFIGURATION_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection_options.h"
#include "settings/option_files.h"
#include "statement/text_encoding.h"

namespace veldrano {

inline constexpr std::array<std::string_view, 4> kClientOptionGroups = {
    "client", "client-server", "client-mariadb", "veldrano"};

// The environment variables that bear on the connection, filled by the caller.
struct ConnectionEnvironment {
  std::string unixPort;  // MYSQL_UNIX_PORT
  std::string tcpPort;   // MYSQL_TCP_PORT
};

struct ClientConfiguration {
  ConnectionOptions connection;
  TextEncoding textEncoding = TextEncoding::kAuto;  // [veldrano] text-encoding
  int retries = 2;                                  // [veldrano] retries
  std::string log;                                  // [veldrano] log: "syslog" or a path
  std::string outcomeTable;                         // [veldrano] outcome-table; "": none
  unsigned outcomeDeadlineSeconds = 30;             // [veldrano] outcome-deadline
  unsigned outcomeRetentionDays = 7;                // [veldrano] outcome-retention
  bool outcomePurge = false;                        // [veldrano] outcome-purge
  // Lines for standard error, each starting "veldrano: ".
  std::vector<std::string> warnings;
  // For an operator's report, one line per key in the order the winning settings were read:
  // "key=value (FILE:LINE)" for a setting that took effect ("key (FILE:LINE)" when bare),
  // "key=value (VARIABLE)" for the environment, and "... not applied" for the keys never
  // applied. A password shows as "password (FILE:LINE) not applied".
  std::vector<std::string> effective;
};

// Replaces *configuration with the defaults, then applies `options` and `environment` as the
// top of this file says.
void LoadClientConfiguration(const OptionFileSet& options, const ConnectionEnvironment& environment,
                             ClientConfiguration* configuration);

}  // namespace veldrano

#endif  // VELDRANO_RUN_CLIENT_CONFIGURATION_H_
