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
#include <thread>

namespace veldrano::test_support {

class FakeServer {
 public:
  enum class Mode { kSilent, kClearTextAuth };

  explicit FakeServer(Mode mode) : mode_(mode) {}
  ~FakeServer() { Stop(); }
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // Listens on 127.0.0.1 at a port the system chooses and starts serving. Returns false,
  // serving nothing, when any step fails or the server was started before.
  bool Start();

  // Closes every connection and the listening socket and ends the thread. Safe to repeat.
  void Stop();

  uint16_t port() const { return port_; }  // 0 until started

  int connections() const;  // accepted so far

  // Every byte that clients sent, each read appended as it arrived.
  std::string Received() const;

  // What clients sent after the authentication switch (kClearTextAuth only): where a client
  // that obeys it puts the password in clear.
  std::string ReceivedAfterSwitch() const;

 private:
  struct Connection;
  void Serve();
  // Reads what is waiting on `connection` and answers; false once it is to be closed.
  bool Read(Connection* connection);
  void Record(const std::string& bytes, bool afterSwitch);

  const Mode mode_;
  int listener_ = -1;
  int wakeRead_ = -1;  // a pipe whose write end Stop() closes to end Serve()
  int wakeWrite_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;

  mutable std::mutex mutex_;  // guards what follows
  int connections_ = 0;
  std::string received_;
  std::string receivedAfterSwitch_;
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_FAKE_SERVER_H_
