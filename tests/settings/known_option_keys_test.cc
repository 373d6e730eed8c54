#include "settings/known_option_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "settings/option_key_table.h"

namespace veldrano {
namespace {

TEST(KnownOptionKeys, TablesAreSortedOnceEachForTheLookup) {
  for (const auto table : {ClientProgramOptionKeys(), ServerOptionKeys()}) {
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(std::ranges::adjacent_find(table, [](const auto& a, const auto& b) {
                  return !(a.name < b.name);
                }) == table.end());
  }
}

TEST(KnownOptionKeys, SharedGroupsKnowTheClientProgramsKeys) {
  struct Case {
    std::string_view group;
    std::string_view key;
    bool known;
  };
  const Case cases[] = {
      {"client", "ssl-verify-server-cert", true},
      {"client", "skip-ssl", true},  // boolean: takes the prefixes
      {"client", "disable-ssl-verify-server-cert", true},
      {"client", "skip-host", false},          // host takes a value, no prefix
      {"client", "max-allowed-packet", true},  // another program's key
      {"client", "ssl-verify-sever-cert", false},
      {"client", "PORT", false},  // the programs refuse it too
      {"CLIENT-MariaDB", "default-character-set", true},
      {"client", "innodb-buffer-pool-size", false},
      {"client-server", "innodb-buffer-pool-size", true},  // the server reads this group too
      {"veldrano", "port", false},                         // not a shared group
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsKnownSharedGroupKey(c.group, c.key), c.known) << c.group << " " << c.key;
}

// A regenerated table must still hold every key the tool applies from the shared groups, or
// correct files would draw warnings.
TEST(KnownOptionKeys, EveryConnectionKeyTheToolAppliesIsAClientKey) {
  for (std::string_view key : kToolGroupKeys) {
    if (key == "log" || key == "retries" || key == "text-encoding" || key == "read-timeout" ||
        key == "write-timeout" || key.starts_with("outcome-")) {
      continue;  // the tool's own, [veldrano] only
    }
    if (key == "server-public-key-path") {
      continue;  // the tool's own, honoured from every group; the client programs lack it
    }
    EXPECT_TRUE(IsKnownSharedGroupKey("client", key)) << key;
  }
}

TEST(KnownOptionKeys, NearestKeyOfATypo) {
  struct Case {
    std::string_view group;
    std::string_view key;
    std::string_view suggestion;  // empty: none
  };
  const Case cases[] = {
      {"client", "ssl-verify-sever-cert", "ssl-verify-server-cert"},
      {"client", "ssl-verify-server-crt", "ssl-verify-server-cert"},
      {"client", "sokcet", "socket"},  // neighbours swapped: one edit
      {"client", "prot", "port"},
      {"client", "PORT", "port"},  // case alone
      {"client", "conect-timeout", "connect-timeout"},
      {"client", "skip-ssl-verify-sever-cert", "skip-ssl-verify-server-cert"},
      {"client-mariadb", "tls-versoin", "tls-version"},
      {"client", "xyzzy", ""},
      {"client", "ssl-certificate", ""},  // four edits: too far to guess
      {"veldrano", "retires", "retries"},
      {"veldrano", "text-encodng", "text-encoding"},
      {"veldrano", "read_timeout", "read-timeout"},
      {"veldrano", "logfile", ""},
      {"veldrano", "compress", ""},  // a client key the tool does not apply
  };
  for (const Case& c : cases)
    EXPECT_EQ(NearestOptionKey(c.group, c.key), c.suggestion) << c.group << " " << c.key;
}

TEST(KnownOptionKeys, Distance) {
  EXPECT_EQ(OptionKeyDistance("", ""), 0u);
  EXPECT_EQ(OptionKeyDistance("port", ""), 4u);
  EXPECT_EQ(OptionKeyDistance("port", "PORT"), 0u);
  EXPECT_EQ(OptionKeyDistance("port", "prot"), 1u);
  EXPECT_EQ(OptionKeyDistance("sever", "server"), 1u);
  EXPECT_EQ(OptionKeyDistance("ca", "abc"), 3u);  // no edit twice on the same letters
}

}  // namespace
}  // namespace veldrano
