/* The floor for the per-run benchmark: the least a client program must do to
 * run one statement and commit it over the client library. It connects, sends
 * "SET AUTOCOMMIT = 0", the statement and "COMMIT", each followed by
 * mysql_store_result, and exits without closing the connection, as the tool
 * does.
 *
 *   bare_client HOST USER PASSWORD DATABASE STATEMENT
 *
 * Exit status: 0 when all three texts ran, 1 on wrong usage, 2 when the
 * connection failed, 3 when a text failed. Errors go to standard error. */
#include <mysql.h>
#include <stdio.h>
#include <string.h>

static int RunText(MYSQL* connection, const char* text) {
  MYSQL_RES* result;
  if (mysql_real_query(connection, text, (unsigned long)strlen(text)) != 0) {
    fprintf(stderr, "bare_client: %s: %s\n", text, mysql_error(connection));
    return 0;
  }
  result = mysql_store_result(connection);
  if (result != NULL)
    mysql_free_result(result);
  return 1;
}

int main(int argc, char** argv) {
  MYSQL* connection;
  if (argc != 6) {
    fputs("usage: bare_client HOST USER PASSWORD DATABASE STATEMENT\n", stderr);
    return 1;
  }
  connection = mysql_init(NULL);
  if (connection == NULL ||
      mysql_real_connect(connection, argv[1], argv[2], argv[3], argv[4], 0, NULL, 0) == NULL) {
    fprintf(stderr, "bare_client: connect: %s\n",
            connection != NULL ? mysql_error(connection) : "out of memory");
    return 2;
  }
  if (!RunText(connection, "SET AUTOCOMMIT = 0") || !RunText(connection, argv[5]) ||
      !RunText(connection, "COMMIT")) {
    return 3;
  }
  return 0;
}
