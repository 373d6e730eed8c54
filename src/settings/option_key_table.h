// The option-file keys that the database's own programs know, generated from their --help
// output by tools/gen-option-key-table and committed (option_key_table.cc).
//
// Keys are normalised as the option-file reader stores them ('-' for '_') and sorted in byte
// order, each once. `boolean` marks the keys that also take the skip-, disable- and enable-
// prefixes.
#ifndef VELDRANO_SETTINGS_OPTION_KEY_TABLE_H_
#define VELDRANO_SETTINGS_OPTION_KEY_TABLE_H_

#include <span>
#include <string_view>

namespace veldrano {

struct KnownOptionKey {
  std::string_view name;
  bool boolean;
};

// The keys of the client programs (mariadb, mariadb-dump, mariadb-admin, ...): what
// [client], [client-server] and [client-mariadb] may hold.
std::span<const KnownOptionKey> ClientProgramOptionKeys();

// The server's keys: [client-server] is read by the server too.
std::span<const KnownOptionKey> ServerOptionKeys();

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_OPTION_KEY_TABLE_H_
