// Which option-file keys the database's programs or the tool know, and the known key nearest to
// a mistyped one, so that a typo such as `ssl-verify-sever-cert` in a shared group is reported
// instead of weakening a connection silently.
//
// The shared groups ([client], [client-server], [client-mariadb]) know every key of the client
// programs (settings/option_key_table.h); [client-server] also the server's. A boolean key also
// counts with a skip-, disable- or enable- prefix. The tool's group [veldrano] knows the keys
// the tool applies (kToolGroupKeys). Keys are compared as the reader normalised them, case
// included: the client programs refuse `PORT`.
#ifndef VELDRANO_SETTINGS_KNOWN_OPTION_KEYS_H_
#define VELDRANO_SETTINGS_KNOWN_OPTION_KEYS_H_

#include <string>
#include <string_view>

namespace veldrano {

// The keys the tool applies from [veldrano]: those it applies from every group and its own.
inline constexpr std::string_view kToolGroupKeys[] = {"connect-timeout",
                                                      "log",
                                                      "outcome-deadline",
                                                      "outcome-purge",
                                                      "outcome-retention",
                                                      "outcome-table",
                                                      "plugin-dir",
                                                      "port",
                                                      "protocol",
                                                      "read-timeout",
                                                      "retries",
                                                      "server-public-key-path",
                                                      "socket",
                                                      "ssl",
                                                      "ssl-ca",
                                                      "ssl-capath",
                                                      "ssl-cert",
                                                      "ssl-cipher",
                                                      "ssl-crl",
                                                      "ssl-crlpath",
                                                      "ssl-key",
                                                      "ssl-verify-server-cert",
                                                      "text-encoding",
                                                      "tls-version",
                                                      "write-timeout"};

// True when a program that reads the shared group `group` ("client", "client-server" or
// "client-mariadb", any case) knows `key`.
bool IsKnownSharedGroupKey(std::string_view group, std::string_view key);

// The known key of `group` nearest to the unknown `key` (for "veldrano": kToolGroupKeys), or ""
// when none is near enough to be a likely typo. Near: at most one edit (a letter inserted,
// deleted, replaced, or two neighbours swapped) for keys of up to four characters, two up to
// ten, three beyond, letters compared without case. Ties go to the first key in byte order.
// A boolean key's skip-, disable- or enable- prefix is kept in the suggestion.
std::string NearestOptionKey(std::string_view group, std::string_view key);

// The edits between `a` and `b`, as above (an optimal-string-alignment distance).
size_t OptionKeyDistance(std::string_view a, std::string_view b);

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_KNOWN_OPTION_KEYS_H_
