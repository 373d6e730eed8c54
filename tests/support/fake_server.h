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
//
// Everything clients send is recorded, so a test can check that a password never arrived in
// clear. Reports failure through its result and never throws.
#ifndef VELDRANO_TESTS_SUPPORT_FAKE_SERVER_H_
#define VELDRANO_TESTS_SUPPORT_FAKE_SERVER_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "loopback_listener.h"

namespace veldrano::test_support {

// Start(), Stop(), port() and connections() (accepted so far) are the listener's.
class FakeServer final : public LoopbackListener {
 public:
  enum class Mode { kSilent, kClearTextAuth };

  explicit FakeServer(Mode mode) : mode_(mode) {}
  ~FakeServer() { Stop(); }

  // Every byte that clients sent, each read appended as it arrived.
  std::string Received() const;

  // What clients sent after the authentication switch (kClearTextAuth only): where a client
  // that obeys it puts the password in clear.
  std::string ReceivedAfterSwitch() const;

 private:
  struct Connection {
    enum class Stage { kAwaitResponse, kSwitched };
    int fd;
    Stage stage = Stage::kAwaitResponse;
    std::string pending{};  // bytes of a packet not yet complete
  };

  void OnAccepted(int fd, int number) override;
  std::vector<int> Watched() const override;
  void OnReady(const std::vector<bool>& ready) override;
  void OnStopped() override;
  // Reads what is waiting on `connection` and answers; false once it is to be closed.
  bool Read(Connection* connection);
  void Record(const std::string& bytes, bool afterSwitch);

  const Mode mode_;
  std::vector<Connection> open_;  // the serving thread's alone

  mutable std::mutex mutex_;  // guards what follows
  std::string received_;
  std::string receivedAfterSwitch_;
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_FAKE_SERVER_H_
