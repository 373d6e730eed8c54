/* The floor for the per-run benchmark: the least a client program must do to
 * run one statement and commit it over the client library. It connects, sends
 * "SET AUTOCOMMIT = 0", the statement and "COMMIT", each followed by
 * mysql_store_result, and exits without closing the connection, as the tool
 * does. It reads no option file unless asked to.
 *
 *   bare_client [OPTION]... HOST USER PASSWORD DATABASE STATEMENT
 *
 * Options, for comparisons with the tool's connection set-up (bench/run
 * --connect); without them the client sets no connection option at all:
 *   --as-tool        what veldrano sets on every connection: a 10 s connect
 *                    timeout and the restricted list of authentication methods
 *                    (the same list as src/db/client_options.cc)
 *   --socket PATH    the unix socket
 *   --port N         the TCP port
 *   --ssl-ca FILE    TLS, the server's certificate verified against FILE; with
 *                    --as-tool the clear-text methods are allowed too, as the
 *                    tool allows them once the server is verified
 *   --option-files   the library reads the standard option files (the files
 *                    the tool reads, groups [client], [client-server],
 *                    [client-mariadb] and [veldrano]) before connecting
 *
 * Exit status: 0 when all three texts ran, 1 on wrong usage, 2 when the
 * connection failed, 3 when a text failed. Errors go to standard error. */
#include <mysql.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kSafeAuthMethods[] =
    "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password";
static const char kAuthMethodsWithClearText[] =
    "mysql_native_password,client_ed25519,caching_sha2_password,sha256_password,"
    "mysql_clear_password,dialog";
static const unsigned kConnectTimeoutSeconds = 10;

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

static int Usage(void) {
  fputs(
      "usage: bare_client [--as-tool] [--option-files] [--socket PATH] [--port N] [--ssl-ca FILE]"
      " HOST USER PASSWORD DATABASE STATEMENT\n",
      stderr);
  return 1;
}

/* Sets the options asked for; 0 when the library refused one. */
static int SetOptions(MYSQL* connection, int asTool, int optionFiles, const char* sslCa) {
  my_bool yes = 1;
  if (optionFiles && mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "veldrano") != 0)
    return 0;
  if (asTool) {
    const char* methods = sslCa != NULL ? kAuthMethodsWithClearText : kSafeAuthMethods;
    if (mysql_optionsv(connection, MYSQL_OPT_CONNECT_TIMEOUT, &kConnectTimeoutSeconds) != 0 ||
        mysql_optionsv(connection, MARIADB_OPT_RESTRICTED_AUTH, methods) != 0)
      return 0;
  }
  if (sslCa != NULL) {
    if (mysql_optionsv(connection, MYSQL_OPT_SSL_ENFORCE, &yes) != 0 ||
        mysql_optionsv(connection, MYSQL_OPT_SSL_CA, sslCa) != 0 ||
        mysql_optionsv(connection, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &yes) != 0)
      return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  MYSQL* connection;
  int asTool = 0;
  int optionFiles = 0;
  const char* socket = NULL;
  const char* sslCa = NULL;
  unsigned port = 0;
  int next = 1;
  while (next < argc && strncmp(argv[next], "--", 2) == 0) {
    const char* option = argv[next];
    if (strcmp(option, "--as-tool") == 0) {
      asTool = 1;
      next += 1;
      continue;
    }
    if (strcmp(option, "--option-files") == 0) {
      optionFiles = 1;
      next += 1;
      continue;
    }
    if (next + 1 >= argc)
      return Usage();
    if (strcmp(option, "--socket") == 0)
      socket = argv[next + 1];
    else if (strcmp(option, "--port") == 0)
      port = (unsigned)strtoul(argv[next + 1], NULL, 10);
    else if (strcmp(option, "--ssl-ca") == 0)
      sslCa = argv[next + 1];
    else
      return Usage();
    next += 2;
  }
  if (argc - next != 5)
    return Usage();
  argv += next;

  connection = mysql_init(NULL);
  if (connection == NULL || !SetOptions(connection, asTool, optionFiles, sslCa) ||
      mysql_real_connect(connection, argv[0], argv[1], argv[2], argv[3], port, socket, 0) == NULL) {
    fprintf(stderr, "bare_client: connect: %s\n",
            connection != NULL ? mysql_error(connection) : "out of memory");
    return 2;
  }
  if (!RunText(connection, "SET AUTOCOMMIT = 0") || !RunText(connection, argv[4]) ||
      !RunText(connection, "COMMIT")) {
    return 3;
  }
  return 0;
}
