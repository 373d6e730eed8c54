#include "test_server.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace veldrano::test_support {

namespace {

struct ResultFreer {
  void operator()(MYSQL_RES* result) const { mysql_free_result(result); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultFreer>;

// Rows of `sql`, each as its columns (NULL read as ""); empty on an error.
std::vector<std::vector<std::string>> Rows(MYSQL* connection, std::string_view sql) {
  std::vector<std::vector<std::string>> rows;
  if (connection == nullptr || mysql_real_query(connection, sql.data(), sql.size()) != 0) {
    return rows;
  }
  Result result(mysql_store_result(connection));
  if (!result) {
    return rows;
  }
  unsigned int columns = mysql_num_fields(result.get());
  while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
    unsigned long* lengths = mysql_fetch_lengths(result.get());
    std::vector<std::string>& out = rows.emplace_back();
    for (unsigned int i = 0; i < columns; ++i) {
      out.emplace_back(row[i] != nullptr ? std::string(row[i], lengths[i]) : std::string());
    }
  }
  return rows;
}

std::vector<std::string> FirstColumn(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> column;
  for (const auto& row : rows) {
    column.push_back(row.empty() ? std::string() : row[0]);
  }
  return column;
}

}  // namespace

std::string TestServerSocket() {
  const char* socket = std::getenv("MYSQL_UNIX_PORT");
  return socket != nullptr ? socket : "";
}

std::string TestServerDir() {
  std::string socket = TestServerSocket();
  size_t slash = socket.rfind('/');
  return slash == std::string::npos ? std::string() : socket.substr(0, slash);
}

uint32_t TestClient::Connect(const std::string& user, const std::string& password,
                             const std::string& database) {
  connection_.reset(mysql_init(nullptr));
  if (!connection_) {
    return 2008;  // out of memory
  }
  std::string socket = socket_.empty() ? TestServerSocket() : socket_;
  if (mysql_real_connect(connection_.get(), "localhost", user.c_str(), password.c_str(),
                         database.empty() ? nullptr : database.c_str(), 0,
                         socket.empty() ? nullptr : socket.c_str(), 0) == nullptr) {
    uint32_t error = mysql_errno(connection_.get());
    connection_.reset();
    return error;
  }
  return 0;
}

uint32_t TestClient::Execute(std::string_view sql) {
  if (!connection_) {
    return 2006;  // server has gone away
  }
  if (mysql_real_query(connection_.get(), sql.data(), sql.size()) != 0) {
    return mysql_errno(connection_.get());
  }
  Result result(mysql_store_result(connection_.get()));
  return mysql_errno(connection_.get());
}

std::optional<std::string> TestClient::Value(std::string_view sql) {
  if (!connection_ || mysql_real_query(connection_.get(), sql.data(), sql.size()) != 0) {
    return std::nullopt;
  }
  Result result(mysql_store_result(connection_.get()));
  if (!result) {
    return std::nullopt;
  }
  MYSQL_ROW row = mysql_fetch_row(result.get());
  if (row == nullptr || mysql_num_fields(result.get()) == 0 || row[0] == nullptr) {
    return std::nullopt;
  }
  return std::string(row[0], mysql_fetch_lengths(result.get())[0]);
}

std::vector<std::string> TestClient::Column(std::string_view sql) {
  return FirstColumn(Rows(connection_.get(), sql));
}

std::string TestClient::Quote(std::string_view value) {
  std::string escaped(2 * value.size() + 1, '\0');
  unsigned long length = mysql_real_escape_string(connection_.get(), escaped.data(),
                                                  value.empty() ? "" : value.data(), value.size());
  escaped.resize(length);
  return "'" + escaped + "'";
}

std::vector<LogEntry> LoggedCommands(TestClient* admin, uint64_t threadId) {
  std::vector<LogEntry> entries;
  for (auto& row : Rows(admin->handle(),
                        "SELECT command_type, argument FROM mysql.general_log WHERE thread_id = " +
                            std::to_string(threadId))) {
    entries.push_back({std::move(row[0]), std::move(row[1])});
  }
  return entries;
}

std::vector<std::string> LoggedQueries(TestClient* admin, uint64_t threadId) {
  return admin->Column(
      "SELECT argument FROM mysql.general_log WHERE command_type = 'Query' AND thread_id = " +
      std::to_string(threadId));
}

std::vector<std::string> LoggedQueriesOfUser(TestClient* admin, std::string_view user) {
  return admin->Column(
      "SELECT argument FROM mysql.general_log WHERE command_type = 'Query' AND "
      "SUBSTRING_INDEX(user_host, '[', 1) = " +
      admin->Quote(user));
}

std::vector<std::string> LoggedConnectsOfUser(TestClient* admin, std::string_view user) {
  return admin->Column(
      "SELECT argument FROM mysql.general_log WHERE command_type = 'Connect' AND "
      "SUBSTRING_INDEX(argument, '@', 1) = " +
      admin->Quote(user));
}

std::vector<LogEntry> LoggedCommandsOfUser(TestClient* admin, std::string_view user) {
  std::vector<LogEntry> entries;
  for (auto& row : Rows(admin->handle(),
                        // The user in brackets: a Connect line has no other.
                        "SELECT command_type, argument FROM mysql.general_log WHERE "
                        "SUBSTRING_INDEX(SUBSTRING_INDEX(user_host, ']', 1), '[', -1) = " +
                            admin->Quote(user))) {
    entries.push_back({std::move(row[0]), std::move(row[1])});
  }
  return entries;
}

uint64_t FindLoggedThread(TestClient* admin, std::string_view fragment) {
  // Excludes the admin's own search, whose text contains the fragment too.
  std::vector<std::string> threads = admin->Column(
      "SELECT thread_id FROM mysql.general_log WHERE command_type = 'Query' AND "
      "thread_id <> CONNECTION_ID() AND INSTR(argument, " +
      admin->Quote(fragment) + ") > 0");
  return threads.empty() ? 0 : std::strtoull(threads.back().c_str(), nullptr, 10);
}

bool WaitForLoggedCommand(TestClient* admin, uint64_t threadId, std::string_view command,
                          int timeoutMs) {
  std::string sql =
      "SELECT COUNT(*) FROM mysql.general_log WHERE thread_id = " + std::to_string(threadId) +
      " AND command_type = " + admin->Quote(command);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (admin->Value(sql).value_or("0") != "0") {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

uint32_t ResetTable(TestClient* admin, std::string_view table) {
  std::string name = "DEVAZOVI.`" + std::string(table) + "`";
  for (const std::string& sql :
       {"DROP TABLE IF EXISTS " + name, "CREATE TABLE " + name + " LIKE DEVAZOVI." + kTemplateTable,
        "INSERT INTO " + name + " SELECT * FROM DEVAZOVI." + kTemplateTable}) {
    if (uint32_t error = admin->Execute(sql); error != 0) {
      return error;
    }
  }
  return 0;
}

}  // namespace veldrano::test_support
