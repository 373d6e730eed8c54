#include "server_test.h"

#include <cstdint>

#include "test_names.h"

namespace veldrano::test_support {
namespace {

constexpr size_t kMaxTableName = 64;

// "t" and NameFrom the test's full name. A name too long for a table keeps its start and ends
// in a hash of the whole (FNV-1a, 8 hex digits), so that tests whose names differ only late still
// get tables of their own.
std::string TableNameOf(const ::testing::TestInfo& info) {
  const std::string full = std::string(info.test_suite_name()) + "_" + info.name();
  const std::string name = "t" + NameFrom(full);
  if (name.size() <= kMaxTableName)
    return name;
  uint32_t hash = 2166136261u;
  for (const char c : full)
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string suffix = "_";
  for (int shift = 28; shift >= 0; shift -= 4)
    suffix += "0123456789abcdef"[(hash >> shift) & 15];
  return name.substr(0, kMaxTableName - suffix.size()) + suffix;
}

}  // namespace

void ServerTest::SetUp() {
  ASSERT_FALSE(TestServerSocket().empty())
      << "MYSQL_UNIX_PORT is not set: run the test through ctest";
  ASSERT_EQ(admin_.ConnectAdmin(), 0u);
  table_ = TableNameOf(*::testing::UnitTest::GetInstance()->current_test_info());
  ASSERT_EQ(ResetTable(&admin_, table_), 0u);
}

void ServerTest::TearDown() {
  if (!table_.empty())
    admin_.Execute(Sql("DROP TABLE IF EXISTS DEVAZOVI.`{t}`"));
}

std::string ServerTest::Sql(std::string_view pattern) const {
  std::string sql(pattern);
  for (size_t at = sql.find("{t}"); at != std::string::npos; at = sql.find("{t}", at))
    sql.replace(at, 3, table_);
  return sql;
}

std::optional<std::string> ServerTest::Cell(std::string_view column, int id) {
  return admin_.Value(Sql("SELECT " + std::string(column) + " FROM {t} WHERE id = ") +
                      std::to_string(id));
}

std::vector<std::string> ServerTest::Rows() {
  return admin_.Column(
      Sql("SELECT CONCAT_WS('|', id, name, status, IFNULL(HEX(note), 'NULL')) FROM {t} "
          "ORDER BY id"));
}

std::vector<std::string> ServerTest::TemplateRowsWith(int id, int status,
                                                      std::string_view noteHex) {
  std::vector<std::string> rows = {"1|Anna|0|NULL", "2|Bruno|0|5465726D696E206F6666656E",
                                   "3|Clara|1|NULL", "4|Dario|1|4F27427269656E", "5|Emil|2|NULL"};
  if (id >= 1 && id <= static_cast<int>(rows.size())) {
    std::string& row = rows[id - 1];
    const size_t first = row.find('|', row.find('|') + 1);
    const size_t second = row.find('|', first + 1);
    row = row.substr(0, first + 1) + std::to_string(status) +
          (noteHex.empty() ? row.substr(second) : "|" + std::string(noteHex));
  }
  return rows;
}

std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace veldrano::test_support
