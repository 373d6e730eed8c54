/*
 * Implements FakeServer's packet building and per-connection protocol handling. OnAccepted,
 * Watched, OnReady and OnStopped are the listener hooks: OnAccepted sends the mode's initial
 * handshake and tracks the socket in open_, Watched lists those sockets in open_'s order, and
 * OnReady calls Read on each ready one and closes those for which it returns false. Read gathers
 * the waiting bytes, records them under mutex_, and then either answers through AnswerSha2's stage
 * machine (kSha2Auth), only records (kSilent), or switches and then denies (kClearTextAuth). open_
 * belongs to the serving thread, while the recorded strings and loggedIn_ are read from the test's
 * thread.
 */
#include "fake_server.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "protocol_packet.h"

namespace veldrano::test_support {

namespace {

// Capability bits of the initial handshake: 4.1 protocol with plugin authentication, and no
// CLIENT_SSL, so that a client cannot switch to TLS.
constexpr uint32_t kClientLongPassword = 1;  // also "not a MariaDB-only server"
constexpr uint32_t kClientLongFlag = 4;
constexpr uint32_t kClientConnectWithDb = 8;
constexpr uint32_t kClientProtocol41 = 512;
constexpr uint32_t kClientTransactions = 8192;
constexpr uint32_t kClientSecureConnection = 32768;
constexpr uint32_t kClientMultiResults = 1u << 17;
constexpr uint32_t kClientPluginAuth = 1u << 19;
constexpr uint32_t kClientPluginAuthLenencData = 1u << 21;
// The nine bits add up to 0x002AA20D. The handshake sends them as a low half 0xA20D and a high
// half 0x002A, and kClientSsl (0x800) turns the low half into 0xAA0D.
constexpr uint32_t kCapabilities = kClientLongPassword | kClientLongFlag | kClientConnectWithDb |
                                   kClientProtocol41 | kClientTransactions |
                                   kClientSecureConnection | kClientMultiResults |
                                   kClientPluginAuth | kClientPluginAuthLenencData;
constexpr char kUtf8mb4GeneralCi = 45;
constexpr uint16_t kStatusAutocommit = 2;
constexpr char kScramble[] = "Fk3#pQ9!vR2&xT7*mZ5@";  // 20 bytes, none of them NUL
constexpr char kAuthSwitchTag = '\xfe';
constexpr char kErrorTag = '\xff';
constexpr uint16_t kAccessDenied = 1045;
constexpr uint16_t kUnknownCommand = 1047;
constexpr char kQuitCommand = '\x01';
constexpr uint32_t kClientSsl = 2048;
// The four parts take 4 + 4 + 1 + 23 bytes, so a TLS request is exactly 32 bytes and a full
// handshake response is longer.
constexpr size_t kSslRequestLength = 32;  // capabilities, packet size, character set, reserved

// Little-endian, low byte first; for example, 1045 (0x0415) is appended as 15 04.
void Append16(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xff));
  out->push_back(static_cast<char>(value >> 8));
}

// The low half goes first, so the four bytes are little-endian as a whole.
void Append32(std::string* out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value & 0xffff));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

// A NUL-terminated string field.
void AppendZ(std::string* out, const std::string& text) {
  out->append(text);
  out->push_back('\0');
}

// The 20-byte scramble is split into 8 bytes before the capability fields and 12 bytes,
// NUL-terminated, after them, and the packet goes out with sequence 0 as the connection's first
// packet.
std::string InitialHandshake(uint32_t connectionId, const char* plugin = "mysql_native_password",
                             bool tls = false) {
  const uint32_t capabilities = kCapabilities | (tls ? kClientSsl : 0);
  const std::string scramble(kScramble, sizeof kScramble - 1);
  std::string p;
  p.push_back('\x0a');  // protocol version 10
  AppendZ(&p, "10.11.99-fake");
  Append32(&p, connectionId);
  p.append(scramble, 0, 8);
  p.push_back('\0');
  // The capability word is split: its low 16 bits come before the character set and status, and
  // its high 16 bits after them.
  Append16(&p, capabilities & 0xffff);
  p.push_back(kUtf8mb4GeneralCi);
  Append16(&p, kStatusAutocommit);
  Append16(&p, capabilities >> 16);
  // 20 scramble bytes plus the terminating NUL give 21.
  p.push_back(static_cast<char>(scramble.size() + 1));  // plugin data length, with the NUL
  p.append(10, '\0');  // reserved; no extended capabilities, as kClientLongPassword says
  AppendZ(&p, scramble.substr(8));
  AppendZ(&p, plugin);
  return FramePacket(0, p);
}

std::string AuthSwitchRequest(uint8_t sequence, const char* plugin = "mysql_clear_password") {
  std::string p(1, kAuthSwitchTag);
  AppendZ(&p, plugin);
  // The array becomes a std::string up to its terminator, so these are the 20 scramble bytes
  // followed by one NUL.
  AppendZ(&p, kScramble);  // plugin data, which this plugin ignores
  return FramePacket(sequence, p);
}

// The code is sent little-endian and the state follows a '#'. The text has no terminator and runs
// to the end of the packet.
std::string ErrorPacket(uint8_t sequence, uint16_t number, const char* state, const char* text) {
  std::string p(1, kErrorTag);
  Append16(&p, number);
  p += '#';
  p += state;
  p += text;
  return FramePacket(sequence, p);
}

std::string AccessDenied(uint8_t sequence) {
  return ErrorPacket(sequence, kAccessDenied, "28000", "Access denied (fake server)");
}

// The 7-byte payload is tag 0, zero affected rows and insert id as one-byte length-encoded
// integers, status 2 and zero warnings.
std::string Ok(uint8_t sequence) {
  std::string p(3, '\0');  // OK tag, no rows changed, no insert id
  Append16(&p, kStatusAutocommit);
  Append16(&p, 0);  // warnings
  return FramePacket(sequence, p);
}

// Deleters for unique_ptr, so that every early return frees the OpenSSL object it holds.
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// Null when the file cannot be opened or holds no readable private key.
std::unique_ptr<EVP_PKEY, KeyFree> ReadPrivateKey(const std::string& path) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_file(path.c_str(), "r"));
  return std::unique_ptr<EVP_PKEY, KeyFree>(
      bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// `encrypted` decrypted with RSA-OAEP by the key in `path`, or "" when it does not decrypt.
std::string Decrypt(const std::string& path, const std::string& encrypted) {
  const auto key = ReadPrivateKey(path);
  if (!key) {
    return "";
  }
  std::unique_ptr<EVP_PKEY_CTX, ContextFree> context(EVP_PKEY_CTX_new(key.get(), nullptr));
  const auto* in = reinterpret_cast<const unsigned char*>(encrypted.data());
  size_t size = 0;
  // The first decrypt call has no output buffer and only sets `size` to an upper bound for the
  // plaintext.
  if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_decrypt(context.get(), nullptr, &size, in, encrypted.size()) != 1) {
    return "";
  }
  std::string plain(size, '\0');
  if (EVP_PKEY_decrypt(context.get(), reinterpret_cast<unsigned char*>(plain.data()), &size, in,
                       encrypted.size()) != 1) {
    ERR_clear_error();
    return "";
  }
  // OAEP plaintext is shorter than that bound, so the buffer is cut to the length the second call
  // reported.
  plain.resize(size);
  return plain;
}

}  // namespace

// A TLS context exists only when a certificate is named and both it and the key load. The public
// key PEM stays empty if any step fails, so a key request is then answered with the 0x01 byte
// alone.
FakeServer::FakeServer(Mode mode, Sha2Script script) : mode_(mode), script_(std::move(script)) {
  if (!script_.certFile.empty()) {
    tlsContext_ = SSL_CTX_new(TLS_server_method());
    if (tlsContext_ != nullptr &&
        (SSL_CTX_use_certificate_chain_file(tlsContext_, script_.certFile.c_str()) != 1 ||
         SSL_CTX_use_PrivateKey_file(tlsContext_, script_.keyFile.c_str(), SSL_FILETYPE_PEM) !=
             1)) {
      SSL_CTX_free(tlsContext_);
      tlsContext_ = nullptr;  // the handshake then offers no TLS, which the tests notice
    }
  }
  if (!script_.rsaKeyFile.empty()) {
    const auto key = ReadPrivateKey(script_.rsaKeyFile);
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    if (key && out && PEM_write_bio_PUBKEY(out.get(), key.get()) == 1) {
      char* data = nullptr;
      // The data pointer refers to memory owned by `out`, so the PEM is copied before `out` is
      // freed.
      const long size = BIO_get_mem_data(out.get(), &data);
      publicKeyPem_.assign(data, static_cast<size_t>(size));
    }
  }
}

// Stop() runs first, so serving has ended before the context that the connections' TLS objects
// came from is freed.
FakeServer::~FakeServer() {
  Stop();
  SSL_CTX_free(tlsContext_);
}

std::string FakeServer::PasswordMaterial() const {
  std::lock_guard lock(mutex_);
  return passwordMaterial_;
}

bool FakeServer::LoggedIn() const {
  std::lock_guard lock(mutex_);
  return loggedIn_;
}

bool FakeServer::Send(Connection* connection, const std::string& bytes) {
  if (connection->tls == nullptr) {
    return SendAll(connection->fd, bytes);
  }
  // A write counts as successful only when SSL_write reports the whole length.
  return SSL_write(connection->tls, bytes.data(), static_cast<int>(bytes.size())) ==
         static_cast<int>(bytes.size());
}

void FakeServer::Close(Connection* connection) {
  if (connection->tls != nullptr) {
    SSL_free(connection->tls);
    connection->tls = nullptr;
  }
  close(connection->fd);
}

// A password sent in clear arrives as its text plus a NUL. An encrypted one is decrypted and each
// byte XORed with the scramble, repeating every 20 bytes. For password "abc", four bytes must come
// out as a, b, c and NUL, the first of them being byte 0 XOR kScramble[0].
bool FakeServer::CarriesPassword(const std::string& payload) const {
  const std::string withEnd = script_.password + '\0';
  if (payload == withEnd) {
    return true;
  }
  std::string plain = Decrypt(script_.rsaKeyFile, payload);
  for (size_t i = 0; i < plain.size(); ++i) {
    plain[i] = static_cast<char>(plain[i] ^ kScramble[i % (sizeof kScramble - 1)]);
  }
  return !plain.empty() && plain == withEnd;
}

bool FakeServer::AnswerSha2(Connection* connection) {
  uint8_t sequence = 0;
  std::string payload;
  // Every complete packet in pending is answered in turn, and a partial packet waits there for the
  // next read.
  while (TakePacket(&connection->pending, &sequence, &payload)) {
    // uint8_t arithmetic wraps, so a packet with sequence 255 is answered with 0.
    const auto next = static_cast<uint8_t>(sequence + 1);
    switch (connection->stage) {
      case Connection::Stage::kAwaitResponse: {
        uint32_t flags = 0;
        // The first four bytes are read as a little-endian capability word. For example, 00 08 00
        // 00 gives 0x800, which is kClientSsl.
        for (int i = 3; i >= 0 && payload.size() >= 4; --i) {
          flags = flags << 8 | static_cast<unsigned char>(payload[i]);
        }
        // After the TLS handshake the stage stays kAwaitResponse, so the real handshake response,
        // now arriving inside TLS, goes through this same case. A second TLS request closes the
        // connection.
        if (payload.size() == kSslRequestLength && (flags & kClientSsl) != 0) {
          if (tlsContext_ == nullptr || connection->tls != nullptr) {
            return false;
          }
          connection->tls = SSL_new(tlsContext_);
          if (connection->tls == nullptr || SSL_set_fd(connection->tls, connection->fd) != 1 ||
              SSL_accept(connection->tls) != 1) {
            return false;  // a client that refuses the certificate ends here
          }
          break;
        }
        if (script_.switchToSha256) {
          connection->stage = Connection::Stage::kAwaitPassword;
          if (!Send(connection, AuthSwitchRequest(next, "sha256_password"))) {
            return false;
          }
        } else if (script_.fullAuth) {
          connection->stage = Connection::Stage::kAwaitPassword;
          // The header calls this answer a request for full authentication; the stage then waits
          // for the password.
          if (!Send(connection, FramePacket(next, std::string("\x01\x04", 2)))) {
            return false;
          }
        } else {
          {
            std::lock_guard lock(mutex_);
            loggedIn_ = true;
          }
          connection->stage = Connection::Stage::kLoggedIn;
          // The fast path sends two packets: a handshake response with sequence 1 is answered with
          // sequences 2 and 3.
          if (!Send(connection, FramePacket(next, std::string("\x01\x03", 2))) ||
              !Send(connection, Ok(static_cast<uint8_t>(next + 1)))) {
            return false;
          }
        }
        break;
      }
      case Connection::Stage::kAwaitPassword: {
        {
          std::lock_guard lock(mutex_);
          // Every packet after the request is appended here, key requests included.
          passwordMaterial_ += payload;
        }
        // A one-byte packet of 1 or 2 is taken as the key request and answered with 0x01 followed
        // by the PEM.
        if (payload.size() == 1 && (payload[0] == 1 || payload[0] == 2)) {
          // A request for the server's public key.
          if (!Send(connection, FramePacket(next, "\x01" + publicKeyPem_))) {
            return false;
          }
          break;
        }
        if (!CarriesPassword(payload)) {
          // The denial is sent only as far as the socket allows; the connection is closed either
          // way.
          Send(connection, AccessDenied(next));
          return false;
        }
        {
          std::lock_guard lock(mutex_);
          loggedIn_ = true;
        }
        connection->stage = Connection::Stage::kLoggedIn;
        if (!Send(connection, Ok(next))) {
          return false;
        }
        break;
      }
      case Connection::Stage::kLoggedIn:
        // A lone quit byte closes the connection without an answer, and any other command gets
        // error 1047.
        if (payload == std::string(1, kQuitCommand) ||
            !Send(connection,
                  ErrorPacket(next, kUnknownCommand, "08S01", "Unknown command (fake server)"))) {
          return false;
        }
        break;
      case Connection::Stage::kSwitched:
        return false;
    }
  }
  return true;
}

std::string FakeServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::string FakeServer::ReceivedAfterSwitch() const {
  std::lock_guard lock(mutex_);
  return receivedAfterSwitch_;
}

// Each call appends under the lock, to received_ always and to receivedAfterSwitch_ only when
// asked.
void FakeServer::Record(const std::string& bytes, bool afterSwitch) {
  std::lock_guard lock(mutex_);
  received_ += bytes;
  if (afterSwitch) {
    receivedAfterSwitch_ += bytes;
  }
}

// The connection number serves as the connection id. kSilent sends nothing, and a socket whose
// handshake cannot be sent is closed and never tracked.
void FakeServer::OnAccepted(int fd, int number) {
  const auto id = static_cast<uint32_t>(number);
  if ((mode_ == Mode::kClearTextAuth && !SendAll(fd, InitialHandshake(id))) ||
      (mode_ == Mode::kSha2Auth &&
       !SendAll(fd, InitialHandshake(id, "caching_sha2_password", tlsContext_ != nullptr)))) {
    close(fd);
    return;
  }
  open_.push_back({fd});
}

// The order matches open_, which OnReady relies on when it reads ready[i] for open_[i].
std::vector<int> FakeServer::Watched() const {
  std::vector<int> fds;
  for (const Connection& connection : open_) {
    fds.push_back(connection.fd);
  }
  return fds;
}

// open_ is rebuilt in order: connections that were not ready are kept untouched, and those whose
// Read failed are closed and dropped.
void FakeServer::OnReady(const std::vector<bool>& ready) {
  std::vector<Connection> kept;
  for (size_t i = 0; i < open_.size(); ++i) {
    if (!ready[i] || Read(&open_[i])) {
      kept.push_back(std::move(open_[i]));
    } else {
      Close(&open_[i]);
    }
  }
  open_ = std::move(kept);
}

void FakeServer::OnStopped() {
  for (Connection& connection : open_) {
    Close(&connection);
  }
  open_.clear();
}

bool FakeServer::Read(Connection* connection) {
  std::string bytes;
  if (connection->tls != nullptr) {
    // The client sends one packet and waits for the answer, so one record holds what is waiting.
    std::string buffer(16384, '\0');
    const int size = SSL_read(connection->tls, buffer.data(), static_cast<int>(buffer.size()));
    if (size <= 0) {
      return false;
    }
    bytes.assign(buffer, 0, static_cast<size_t>(size));
  } else if (tlsContext_ != nullptr && connection->stage == Connection::Stage::kAwaitResponse) {
    // Exactly one packet: a TLS request is followed at once by the TLS handshake, which must stay
    // in the socket for SSL_accept.
    std::string header(4, '\0');
    // MSG_WAITALL waits for all four header bytes, and a shorter result means the client closed or
    // the read failed.
    if (recv(connection->fd, header.data(), header.size(), MSG_WAITALL) != 4) {
      return false;
    }
    // A 3-byte little-endian length; for example, 20 00 00 gives 32, the size of a TLS request.
    const size_t length = static_cast<unsigned char>(header[0]) |
                          static_cast<unsigned char>(header[1]) << 8 |
                          static_cast<unsigned char>(header[2]) << 16;
    std::string payload(length, '\0');
    if (length > 0 &&
        recv(connection->fd, payload.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length)) {
      return false;
    }
    bytes = header + payload;
  } else if (!ReceiveSome(connection->fd, &bytes)) {
    return false;  // closed by the client, or broken
  }
  if (mode_ == Mode::kSha2Auth) {
    Record(bytes, false);
    connection->pending += bytes;
    return AnswerSha2(connection);
  }
  if (mode_ == Mode::kSilent) {
    Record(bytes, false);
    return true;
  }
  uint8_t sequence = 0;
  // In clear-text mode the first complete packet is the handshake response. Until all of it has
  // arrived, the bytes are recorded as before the switch and nothing is answered.
  if (connection->stage == Connection::Stage::kAwaitResponse) {
    connection->pending += bytes;
    if (!TakePacket(&connection->pending, &sequence)) {
      Record(bytes, false);
      return true;
    }
    // What followed the handshake response in this read belongs after the switch.
    const std::string after = connection->pending;
    // For example, a 100-byte read whose first 80 bytes complete the response records 80 bytes
    // before the switch and 20 after it.
    Record(bytes.substr(0, bytes.size() - after.size()), false);
    Record(after, true);
    connection->stage = Connection::Stage::kSwitched;
    if (!SendAll(connection->fd, AuthSwitchRequest(static_cast<uint8_t>(sequence + 1)))) {
      return false;
    }
  } else {
    Record(bytes, true);
    connection->pending += bytes;
  }
  // The first complete packet after the switch, possibly from the same read as the response, is
  // answered with access denied, and the connection then closes.
  if (!TakePacket(&connection->pending, &sequence)) {
    return true;
  }
  SendAll(connection->fd, AccessDenied(static_cast<uint8_t>(sequence + 1)));
  return false;
}

}  // namespace veldrano::test_support
