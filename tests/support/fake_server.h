// Stand-in database servers on 127.0.0.1 for tests of how a client copes with a server that
// misbehaves. A FakeServer listens on a free port and serves any number of connections in a
// thread of its own until it is stopped or destroyed.
//
//   kSilent         accepts connections and never sends a byte (a half-open server); records
//                   whatever arrives and closes the connections when stopped.
//   kClearTextAuth  speaks the start of the client/server protocol: an initial handshake
//                   (protocol 10, no TLS offered, plugin mysql_native_password, 20-byte
//                   scramble); after the client's handshake response an authentication switch
//                   to mysql_clear_password; after the client's next packet an error packet
//                   (1045, access denied), then it closes. A client that refuses the switch
//                   simply closes.
//   kSha2Auth       an initial handshake announcing caching_sha2_password (TLS offered when the
//                   script names a certificate: the client's TLS request is answered with a TLS
//                   handshake on the same connection), then as the script says: after the
//                   client's fast-path scramble it answers "fast authentication succeeded", or
//                   asks for full authentication; or it switches to sha256_password. When it has
//                   asked for the password it answers a request for its public key (sending the
//                   public half of `rsaKeyFile`), and takes the password in clear or encrypted to
//                   that key (bound to its nonce, as the methods send it). A password that is
//                   right, or a fast path, gets an OK packet (LoggedIn()); a wrong one 1045.
//                   Every command after the login gets error 1047 (unknown command).
//
// Everything clients send is recorded (inside TLS: as decrypted), so a test can check that a
// password never arrived, in clear or encrypted. Reports failure through its result and never
// throws.
#ifndef VELDRANO_TESTS_SUPPORT_FAKE_SERVER_H_
#define VELDRANO_TESTS_SUPPORT_FAKE_SERVER_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_listener.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace veldrano::test_support {

// What a kSha2Auth server does; see the top of this file.
struct Sha2Script {
  bool fullAuth = true;         // ask for full authentication after the fast path
  bool switchToSha256 = false;  // switch to sha256_password after the handshake response
  std::string certFile{};       // offer TLS with this certificate and key; empty: no TLS
  std::string keyFile{};
  std::string rsaKeyFile{};  // the private key whose public half it sends and that decrypts
  std::string password{};    // the password it accepts
};

// Start(), Stop(), port() and connections() (accepted so far) are the listener's.
class FakeServer final : public LoopbackListener {
 public:
  enum class Mode { kSilent, kClearTextAuth, kSha2Auth };

  explicit FakeServer(Mode mode, Sha2Script script = {});
  ~FakeServer();

  // Every byte that clients sent, each read appended as it arrived.
  std::string Received() const;

  // What clients sent after the authentication switch (kClearTextAuth only): where a client
  // that obeys it puts the password in clear.
  std::string ReceivedAfterSwitch() const;

  // kSha2Auth: what clients sent after the server asked for the password (a full-authentication
  // request or the switch to sha256_password), and whether a login was accepted.
  std::string PasswordMaterial() const;
  bool LoggedIn() const;

 private:
  struct Connection {
    enum class Stage { kAwaitResponse, kSwitched, kAwaitPassword, kLoggedIn };
    int fd;
    Stage stage = Stage::kAwaitResponse;
    std::string pending{};  // bytes of a packet not yet complete
    SSL* tls = nullptr;     // once the client has asked for TLS
  };

  void OnAccepted(int fd, int number) override;
  std::vector<int> Watched() const override;
  void OnReady(const std::vector<bool>& ready) override;
  void OnStopped() override;
  // Reads what is waiting on `connection` and answers; false once it is to be closed.
  bool Read(Connection* connection);
  void Record(const std::string& bytes, bool afterSwitch);
  // kSha2Auth: answers the whole packets in connection->pending; false once it is to be closed.
  bool AnswerSha2(Connection* connection);
  bool Send(Connection* connection, const std::string& bytes);
  void Close(Connection* connection);
  // Whether `payload` carries the script's password, in clear or encrypted to its key.
  bool CarriesPassword(const std::string& payload) const;

  const Mode mode_;
  const Sha2Script script_;
  SSL_CTX* tlsContext_ = nullptr;  // kSha2Auth with a certificate
  std::string publicKeyPem_;       // the public half of script_.rsaKeyFile
  std::vector<Connection> open_;   // the serving thread's alone

  mutable std::mutex mutex_;  // guards what follows
  std::string received_;
  std::string receivedAfterSwitch_;
  std::string passwordMaterial_;
  bool loggedIn_ = false;
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_FAKE_SERVER_H_
