#include "statement/statement_shape.h"

#include <vector>

#include "statement/sql_context.h"

namespace veldrano {
namespace {

bool IsNameByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '$' || byte >= 0x80;
}

struct Token {
  std::string text;  // a name (with its dots and backticks) or one punctuation byte
  bool word = false;
  int depth = 0;  // parentheses around it
};

// The tokens of the SQL the server reads, literals and comments left out.
std::vector<Token> Tokens(std::string_view sql) {
  std::vector<Token> tokens;
  SqlScanPoint point;
  int depth = 0;
  size_t i = 0;
  while (i < sql.size()) {
    const SqlContext context = SqlContextAt(sql, i, true, &point).context;
    const char c = sql[i];
    if (context == SqlContext::kBacktickQuoted || (context == SqlContext::kCode && IsNameByte(c))) {
      // A name: words, backtick-quoted parts and the dots between them.
      const size_t start = i;
      while (i < sql.size()) {
        const SqlContext at = SqlContextAt(sql, i, true, &point).context;
        if (at == SqlContext::kBacktickQuoted ||
            (at == SqlContext::kCode && (IsNameByte(sql[i]) || sql[i] == '.'))) {
          ++i;
        } else {
          break;
        }
      }
      tokens.push_back({std::string(sql.substr(start, i - start)), true, depth});
      continue;
    }
    if (context == SqlContext::kCode && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      if (c == ')') {
        depth = depth > 0 ? depth - 1 : 0;
      }
      tokens.push_back({std::string(1, c), false, depth});
      if (c == '(') {
        ++depth;
      }
    } else if (context != SqlContext::kCode && context != SqlContext::kComment) {
      // A literal stands for a value; one mark is enough to keep the tokens apart.
      if (tokens.empty() || tokens.back().text != "'") {
        tokens.push_back({"'", false, depth});
      }
    }
    ++i;
  }
  return tokens;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

bool Is(const Token& token, std::string_view keyword) {
  return token.word && Upper(token.text) == keyword;
}

// The one table of an UPDATE or DELETE whose table reference starts at tokens[at], or "".
std::string OneTable(const std::vector<Token>& tokens, size_t at, std::string_view endKeyword) {
  if (at >= tokens.size() || !tokens[at].word) {
    return "";
  }
  for (size_t i = at + 1; i < tokens.size(); ++i) {
    if (tokens[i].depth == 0 && (Is(tokens[i], endKeyword) || Is(tokens[i], "WHERE"))) {
      break;
    }
    if (tokens[i].depth == 0 &&
        (tokens[i].text == "," || Is(tokens[i], "JOIN") || Is(tokens[i], "USING"))) {
      return "";
    }
  }
  return tokens[at].text;
}

}  // namespace

StatementShape DescribeStatementShape(std::string_view sql) {
  StatementShape shape;
  const std::vector<Token> tokens = Tokens(sql);
  if (tokens.empty() || !tokens[0].word) {
    return shape;
  }
  shape.verb = Upper(tokens[0].text);
  for (const Token& token : tokens) {
    if (token.depth == 0 && (Is(token, "WHERE") || Is(token, "LIMIT"))) {
      shape.bounded = true;
    }
  }
  size_t at = 1;
  if (shape.verb == "UPDATE") {
    while (at < tokens.size() && (Is(tokens[at], "LOW_PRIORITY") || Is(tokens[at], "IGNORE"))) {
      ++at;
    }
    shape.table = OneTable(tokens, at, "SET");
  } else if (shape.verb == "DELETE") {
    while (at < tokens.size() && (Is(tokens[at], "LOW_PRIORITY") || Is(tokens[at], "QUICK") ||
                                  Is(tokens[at], "IGNORE"))) {
      ++at;
    }
    if (at < tokens.size() && Is(tokens[at], "FROM")) {
      shape.table = OneTable(tokens, at + 1, "ORDER");
    }
  } else if (shape.verb == "CALL" && at < tokens.size() && tokens[at].word) {
    shape.procedure = tokens[at].text;
  }
  return shape;
}

void SplitQualifiedName(std::string_view name, std::string* schema, std::string* object) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '`') {
      if (quoted && i + 1 < name.size() && name[i + 1] == '`') {
        parts.back() += '`';
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == '.' && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  *object = parts.back();
  *schema = parts.size() > 1 ? parts[parts.size() - 2] : "";
}

}  // namespace veldrano
