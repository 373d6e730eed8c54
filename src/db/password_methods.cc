#include "db/password_methods.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysql/plugin_auth.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <new>
#include <string_view>

#include "db/password_crypto.h"

// The library's plugin header (mysql/client_plugin.h) includes a header the Debian package does
// not ship, so the declarations this unit needs are repeated here as that header gives them: the
// layout of an authentication method and the two calls of its method table.
extern "C" {
struct st_mysql_client_plugin;
struct st_mysql_client_plugin* mysql_client_register_plugin(MYSQL* mysql,
                                                            struct st_mysql_client_plugin* plugin);
struct st_mysql_client_plugin* mysql_client_find_plugin(MYSQL* mysql, const char* name, int type);
}

namespace veldrano {
namespace {

constexpr int kAuthenticationPluginType = 2;           // MYSQL_CLIENT_AUTHENTICATION_PLUGIN
constexpr unsigned kAuthenticationInterface = 0x0100;  // its interface version

struct AuthenticationMethod {
  int type;
  unsigned int interfaceVersion;
  const char* name;
  const char* author;
  const char* description;
  unsigned int version[3];
  const char* license;
  void* mysqlApi;
  int (*init)(char*, size_t, int, va_list);
  int (*deinit)();
  int (*options)(const char*, const void*);
  int (*authenticateUser)(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql);
};

constexpr char kCachingSha2[] = "caching_sha2_password";
constexpr char kSha256[] = "sha256_password";
constexpr char kPolicyKey[] = "veldrano-password-policy";

constexpr size_t kScrambleLength = 20;
constexpr unsigned char kFastAuthSucceeded = 3;  // caching_sha2_password's answers to the scramble
constexpr unsigned char kFullAuthRequired = 4;
constexpr std::streamsize kMaxKeyFileBytes = 64 * 1024;

enum class Method { kCachingSha2, kSha256 };

// What the refusals name as the step that would have sent the password.
const char* StepName(Method method) {
  return method == Method::kCachingSha2 ? "caching_sha2_password full authentication" : kSha256;
}

PasswordPolicy* PolicyOf(MYSQL* mysql) {
  void* policy = nullptr;
  if (mysql_get_optionv(mysql, MARIADB_OPT_USERDATA, const_cast<char*>(kPolicyKey), &policy) != 0) {
    return nullptr;
  }
  return static_cast<PasswordPolicy*>(policy);
}

int Refuse(MYSQL* mysql, PasswordPolicy* policy, unsigned error, std::string reason) {
  mysql->methods->set_error(mysql, error, "HY000", "%s", reason.c_str());
  if (policy != nullptr) {
    policy->refusal = std::move(reason);
  }
  return CR_ERROR;
}

int Write(MYSQL_PLUGIN_VIO* vio, std::string_view bytes) {
  return vio->write_packet(vio, reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()));
}

// SHA256(password) XOR SHA256(SHA256(SHA256(password)), nonce): proves the password to a server
// that holds its double digest, without sending it.
bool FastScramble(std::string_view password, std::string_view nonce, std::string* scramble) {
  std::string once;  // stands for the password: wiped with what derives from it
  std::string twice;
  std::string salted;
  const bool computed = Sha256(password, &once) && Sha256(once, &twice) &&
                        Sha256(twice.append(nonce), &salted) && once.size() == salted.size();
  if (computed) {
    scramble->resize(once.size());
    for (size_t i = 0; i < once.size(); ++i) {
      (*scramble)[i] = static_cast<char>(once[i] ^ salted[i]);
    }
  }
  WipeSecret(&once);
  WipeSecret(&twice);
  WipeSecret(&salted);
  return computed;
}

bool ReadKeyFile(const std::string& path, std::string* pem) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  pem->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad() && static_cast<std::streamsize>(pem->size()) <= kMaxKeyFileBytes;
}

// The step that sends the password itself (*withEnd: the password and a NUL, which this may
// change), taken only where the channel or a pinned key allows.
int SendPasswordOnce(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql, PasswordPolicy* policy, Method method,
                     std::string* withEnd, std::string_view nonce) {
  MYSQL_PLUGIN_VIO_INFO info{};
  vio->info(vio, &info);
  const bool socket = info.protocol == MYSQL_PLUGIN_VIO_INFO::MYSQL_VIO_SOCKET;
  // Before the method's first packet the library has not started TLS yet; it will exactly when
  // TLS is asked for and the server offers it, and a failed start or verification ends the
  // connection before that packet leaves.
  const bool tls = mysql_get_ssl_cipher(mysql) != nullptr ||
                   (mysql->options.use_ssl && (mysql->server_capabilities & CLIENT_SSL) != 0);
  const bool verified = tls && policy != nullptr && policy->certificateVerified;
  if (socket || verified) {
    return Write(vio, *withEnd) == 0 ? CR_OK : CR_ERROR;
  }
  if (policy != nullptr && policy->tlsRequired && !tls) {
    return Refuse(mysql, policy, CR_SSL_CONNECTION_ERROR,
                  std::string("the server did not start TLS, which ssl requires, and asked for "
                              "the password (") +
                      StepName(method) + ")");
  }
  if (policy == nullptr || policy->serverPublicKeyPath.empty()) {
    return Refuse(mysql, policy, CR_PLUGIN_NOT_ALLOWED,
                  std::string("the server asked for the password over an unverified connection (") +
                      StepName(method) +
                      "); set ssl-verify-server-cert or server-public-key-path to allow it");
  }
  const std::string& path = policy->serverPublicKeyPath;
  std::string pem;
  std::string why = "cannot read it";
  std::string encrypted;
  if (ReadKeyFile(path, &pem)) {
    // The password is bound to this connection's nonce before it is encrypted.
    for (size_t i = 0; i < withEnd->size(); ++i) {
      (*withEnd)[i] = static_cast<char>((*withEnd)[i] ^ nonce[i % nonce.size()]);
    }
    if (EncryptToPublicKey(pem, *withEnd, &encrypted, &why)) {
      return Write(vio, encrypted) == 0 ? CR_OK : CR_ERROR;
    }
  }
  return Refuse(mysql, policy, CR_PLUGIN_NOT_ALLOWED,
                "server-public-key-path " + path + ": " + why + " (" + StepName(method) + ")");
}

int SendPassword(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql, PasswordPolicy* policy, Method method,
                 std::string_view password, std::string_view nonce) {
  std::string withEnd(password);
  withEnd.push_back('\0');
  const int result = SendPasswordOnce(vio, mysql, policy, method, &withEnd, nonce);
  WipeSecret(&withEnd);
  return result;
}

int Authenticate(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql, Method method) {
  unsigned char* packet = nullptr;
  const int length = vio->read_packet(vio, &packet);
  if (length < 0) {
    return CR_ERROR;
  }
  // The nonce: 20 bytes, usually followed by a NUL.
  if (length != kScrambleLength && length != kScrambleLength + 1) {
    return CR_SERVER_HANDSHAKE_ERR;
  }
  const std::string nonce(reinterpret_cast<const char*>(packet), kScrambleLength);
  const std::string_view password = mysql->passwd != nullptr ? mysql->passwd : "";
  PasswordPolicy* policy = PolicyOf(mysql);
  if (password.empty()) {
    return Write(vio, "") == 0 ? CR_OK : CR_ERROR;
  }
  if (method == Method::kCachingSha2) {
    std::string scramble;
    if (!FastScramble(password, nonce, &scramble)) {
      return CR_ERROR;
    }
    if (Write(vio, scramble) != 0) {
      return CR_ERROR;
    }
    const int answer = vio->read_packet(vio, &packet);
    if (answer < 0) {
      return CR_ERROR;
    }
    if (answer == 1 && packet[0] == kFastAuthSucceeded) {
      return CR_OK;
    }
    if (answer != 1 || packet[0] != kFullAuthRequired) {
      return CR_SERVER_HANDSHAKE_ERR;
    }
  }
  return SendPassword(vio, mysql, policy, method, password, nonce);
}

// The library calls the methods through C function pointers: nothing may escape them.
template <Method kMethod>
int AuthenticateWith(MYSQL_PLUGIN_VIO* vio, MYSQL* mysql) {
  try {
    return Authenticate(vio, mysql, kMethod);
  } catch (const std::bad_alloc&) {
    return CR_OUT_OF_MEMORY;
  }
}

// The library keeps pointers to these for the life of the process and reads them only.
AuthenticationMethod cachingSha2Method = {
    kAuthenticationPluginType,
    kAuthenticationInterface,
    kCachingSha2,
    "veldrano",
    "caching_sha2_password that sends the password only to a proven server",
    {1, 0, 0},
    "",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    AuthenticateWith<Method::kCachingSha2>};
AuthenticationMethod sha256Method = {
    kAuthenticationPluginType,
    kAuthenticationInterface,
    kSha256,
    "veldrano",
    "sha256_password that sends the password only to a proven server",
    {1, 0, 0},
    "",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    AuthenticateWith<Method::kSha256>};

st_mysql_client_plugin* AsPlugin(AuthenticationMethod* method) {
  return reinterpret_cast<st_mysql_client_plugin*>(method);
}

}  // namespace

bool RegisterPasswordMethods() {
  if (!PasswordCryptoAvailable()) {
    return false;
  }
  // A handle of its own takes the library's complaint when a method is registered already.
  MYSQL* scratch = mysql_init(nullptr);
  if (scratch == nullptr) {
    return false;
  }
  bool ours = true;
  for (AuthenticationMethod* method : {&cachingSha2Method, &sha256Method}) {
    mysql_client_register_plugin(scratch, AsPlugin(method));
    ours = ours && mysql_client_find_plugin(scratch, method->name, kAuthenticationPluginType) ==
                       AsPlugin(method);
  }
  mysql_close(scratch);
  return ours;
}

unsigned AttachPasswordPolicy(MYSQL* connection, PasswordPolicy* policy) {
  if (mysql_optionsv(connection, MARIADB_OPT_USERDATA, const_cast<char*>(kPolicyKey), policy) ==
      0) {
    return 0;
  }
  const unsigned error = mysql_errno(connection);
  return error != 0 ? error : CR_UNKNOWN_ERROR;
}

std::string DescribeRefusedLogin(const PasswordPolicy& policy, unsigned error,
                                 const std::string& message) {
  if (!policy.refusal.empty()) {
    return policy.refusal;
  }
  if (error != CR_PLUGIN_NOT_ALLOWED) {
    return "";
  }
  // The library's text names the method in single quotes, though some versions put other bytes
  // there: only a plain name is taken.
  std::string method;
  if (const size_t open = message.find('\''); open != std::string::npos) {
    if (const size_t close = message.find('\'', open + 1); close != std::string::npos) {
      method = message.substr(open + 1, close - open - 1);
    }
  }
  const bool plainName = !method.empty() && std::all_of(method.begin(), method.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  });
  if (!plainName) {
    return "the server asked for an authentication method not allowed on this connection; the "
           "clear-text methods (mysql_clear_password, dialog) need ssl-verify-server-cert";
  }
  if (method == "mysql_clear_password" || method == "dialog" || method == kCachingSha2 ||
      method == kSha256) {
    return "the server asked for the password over an unverified connection (" + method +
           "); set ssl-verify-server-cert to allow it";
  }
  return "the server asked for an authentication method the tool does not use (" + method + ")";
}

}  // namespace veldrano
