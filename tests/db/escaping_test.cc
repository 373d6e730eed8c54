#include "db/escaping.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "db_server_test.h"
#include "run/connection_quoting.h"

namespace veldrano {
namespace {

using namespace std::string_view_literals;

// Values that break out of a '...' literal or get mangled when escaped wrongly.
const std::string_view kValues[] = {
    "plain",
    "O'Brien",
    "''",
    "back\\slash",
    "trailing\\",
    "\\'; DROP TABLE items; -- ",
    "line\nbreak\r\x1a",
    "nul\0byte"sv,
    "\"double\"",
};

class DbEscapingTest : public DbServerTest {
 protected:
  // `value` escaped for '...' as a run escapes it on `session`.
  static std::string Escaped(DatabaseSession* session, std::string_view value) {
    return ConnectionQuoting(session).EscapeStringLiteral(value, '\'');
  }

  // Stores `value` escaped on `session` and reads it back.
  void ExpectRoundTrip(DatabaseSession* session, std::string_view value) {
    ExpectStored(session, "'" + Escaped(session, value) + "'", value);
  }

  // Sets the note to the literal `literal` on `session` and expects to read back `value`.
  void ExpectStored(DatabaseSession* session, const std::string& literal, std::string_view value) {
    SCOPED_TRACE(::testing::Message() << "value: " << value);
    std::string sql = Sql("UPDATE {t} SET note = ") + literal + " WHERE id = 1";
    ASSERT_EQ(dbUpdate(session, sql), UpdateResult::kRowsChanged)
        << sql << " error " << session->problem.code;
    ASSERT_EQ(dbCommit(session), DbResult::kOk);
    EXPECT_EQ(Cell("note", 1), std::string(value));
    // Reset so that the next value is a change again.
    ASSERT_EQ(admin_.Execute(Sql("UPDATE {t} SET note = NULL WHERE id = 1")), 0u);
  }

  int SetSqlMode(DatabaseSession* session, std::string_view mode) {
    std::string sql = "SET sql_mode = '" + std::string(mode) + "'";
    dbQuery(session, sql);
    return session->problem.code;
  }
};

TEST_F(DbEscapingTest, ValuesSurviveWithBackslashEscapes) {
  DatabaseSession session;
  ASSERT_EQ(Connect(&session), DbResult::kOk);
  ASSERT_TRUE(dbBackslashEscapes(&session));
  EXPECT_EQ(Escaped(&session, "O'Brien \\ \"x\""), "O\\'Brien \\\\ \\\"x\\\"");
  for (std::string_view value : kValues) {
    ExpectRoundTrip(&session, value);
  }
}

TEST_F(DbEscapingTest, ValuesSurviveWithoutBackslashEscapes) {
  DatabaseSession session;
  ASSERT_EQ(Connect(&session), DbResult::kOk);
  ASSERT_EQ(SetSqlMode(&session, "NO_BACKSLASH_ESCAPES"), 0);
  ASSERT_FALSE(dbBackslashEscapes(&session));
  // A backslash is an ordinary character now: only quotes are doubled.
  EXPECT_EQ(Escaped(&session, "O'Brien \\ \"x\""), "O''Brien \\ \"x\"");
  for (std::string_view value : kValues) {
    ExpectRoundTrip(&session, value);
  }
}

// Without backslash escapes the library only doubles single quotes, so the run's quoting doubles
// the double quote itself inside a "..." literal; with them it takes the library's escaping.
TEST_F(DbEscapingTest, DoubleQuotedValuesSurviveInBothModes) {
  for (const char* mode : {"", "NO_BACKSLASH_ESCAPES"}) {
    SCOPED_TRACE(::testing::Message() << "sql_mode: " << mode);
    DatabaseSession session;
    ASSERT_EQ(Connect(&session), DbResult::kOk);
    ASSERT_EQ(SetSqlMode(&session, mode), 0);
    const ConnectionQuoting quoting(&session);
    ASSERT_EQ(quoting.BackslashEscapes(), *mode == '\0');
    EXPECT_EQ(quoting.EscapeStringLiteral("O'Brien \\ \"x\"", '"'),
              *mode == '\0' ? "O\\'Brien \\\\ \\\"x\\\"" : "O'Brien \\ \"\"x\"\"");
    for (std::string_view value : kValues) {
      ExpectStored(&session, "\"" + quoting.EscapeStringLiteral(value, '"') + "\"", value);
    }
  }
}

TEST_F(DbEscapingTest, FollowsSqlModeChangesOnTheConnection) {
  DatabaseSession session;
  ASSERT_EQ(Connect(&session), DbResult::kOk);
  EXPECT_TRUE(dbBackslashEscapes(&session));
  ASSERT_EQ(SetSqlMode(&session, "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES"), 0);
  EXPECT_FALSE(dbBackslashEscapes(&session));
  EXPECT_EQ(Escaped(&session, "a\\'b"), "a\\''b");
  ASSERT_EQ(SetSqlMode(&session, "STRICT_TRANS_TABLES"), 0);
  EXPECT_TRUE(dbBackslashEscapes(&session));
  EXPECT_EQ(Escaped(&session, "a\\'b"), "a\\\\\\'b");
}

TEST_F(DbEscapingTest, EmptyValue) {
  DatabaseSession session;
  ASSERT_EQ(Connect(&session), DbResult::kOk);
  EXPECT_EQ(Escaped(&session, std::string_view()), "");
}

}  // namespace
}  // namespace veldrano
