// The shape of a data-changing statement as far as an operator check needs it, read from the
// text alone: its verb, the one table an UPDATE or DELETE changes, whether a WHERE (or LIMIT)
// bounds it, and the procedure a CALL names.
//
// Only the words the server reads as SQL count (statement/sql_context.h: literals and comments
// are passed over; backslashes escape, as in the default SQL mode); a WHERE or LIMIT inside
// parentheses (a subquery) bounds nothing. A name is taken as written, qualified or quoted
// (`db`.`t`). A statement that changes several tables (a comma or JOIN in its table list,
// DELETE ... USING) has no one table.
#ifndef VELDRANO_STATEMENT_STATEMENT_SHAPE_H_
#define VELDRANO_STATEMENT_STATEMENT_SHAPE_H_

#include <string>
#include <string_view>

namespace veldrano {

struct StatementShape {
  std::string verb;       // the first word in capitals: "UPDATE", "DELETE", "CALL", ...
  std::string table;      // UPDATE and DELETE of one table: its name as written; else ""
  bool bounded = false;   // a WHERE or LIMIT outside parentheses
  std::string procedure;  // CALL: the procedure's name as written; else ""
};

StatementShape DescribeStatementShape(std::string_view sql);

// A name as written (`db`.`t`, db.t) split into its schema ("" when not qualified) and its name,
// without the backticks (a doubled backtick inside read as one).
void SplitQualifiedName(std::string_view name, std::string* schema, std::string* object);

}  // namespace veldrano

#endif  // VELDRANO_STATEMENT_STATEMENT_SHAPE_H_
