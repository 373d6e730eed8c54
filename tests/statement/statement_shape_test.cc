#include "statement/statement_shape.h"

#include <gtest/gtest.h>

#include <string>

namespace veldrano {
namespace {

TEST(StatementShape, VerbTableBoundAndProcedure) {
  struct Case {
    std::string sql;
    std::string verb;
    std::string table;
    bool bounded;
    std::string procedure = "";
  };
  const Case cases[] = {
      {" UPDATE t SET a = 1 WHERE id = 2 ", "UPDATE", "t", true},
      {"update LOW_PRIORITY IGNORE `db`.`t` set a = 1", "UPDATE", "`db`.`t`", false},
      // WHERE in a literal, a comment or a subquery bounds nothing.
      {"UPDATE t SET a = 'WHERE' /* WHERE */ -- WHERE\n", "UPDATE", "t", false},
      {"UPDATE t SET a = (SELECT MAX(b) FROM u WHERE u.c = 1)", "UPDATE", "t", false},
      {"UPDATE t SET a = 1 LIMIT 1", "UPDATE", "t", true},
      {"UPDATE t, u SET t.a = u.a", "UPDATE", "", false},
      {"UPDATE t JOIN u ON t.id = u.id SET t.a = 1", "UPDATE", "", false},
      {"DELETE FROM DEVAZOVI.t", "DELETE", "DEVAZOVI.t", false},
      {"DELETE QUICK FROM t WHERE id = 'it''s'", "DELETE", "t", true},
      {"DELETE t FROM t JOIN u USING (id)", "DELETE", "", false},
      {"DELETE FROM t USING t JOIN u", "DELETE", "", false},
      {"/* note */ CALL p1('x')", "CALL", "", false, "p1"},
      {" CALL `my db`.`p``x`(1, 'WHERE')", "CALL", "", false, "`my db`.`p``x`"},
      {"INSERT INTO t VALUES (1)", "INSERT", "", false},
      {"", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const StatementShape shape = DescribeStatementShape(c.sql);
    EXPECT_EQ(shape.verb, c.verb);
    EXPECT_EQ(shape.table, c.table);
    EXPECT_EQ(shape.bounded, c.bounded);
    EXPECT_EQ(shape.procedure, c.procedure);
  }
}

TEST(StatementShape, SplitQualifiedName) {
  std::string schema;
  std::string name;
  SplitQualifiedName("p", &schema, &name);
  EXPECT_EQ(schema + "|" + name, "|p");
  SplitQualifiedName("DEVAZOVI.p", &schema, &name);
  EXPECT_EQ(schema + "|" + name, "DEVAZOVI|p");
  SplitQualifiedName("`my.db`.`p``x`", &schema, &name);
  EXPECT_EQ(schema + "|" + name, "my.db|p`x");
}

}  // namespace
}  // namespace veldrano
