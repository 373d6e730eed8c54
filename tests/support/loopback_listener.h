// The listening half of a stand-in server or proxy in tests: a TCP socket on 127.0.0.1 at a port
// the system chooses, and a thread of its own that accepts connections and waits for what
// arrives on them until it is stopped. A derived class does the talking: the thread hands it
// every accepted connection, asks it which descriptors to wait on and tells it which of them
// are ready, all on that one thread.
//
// Stop() ends the thread through a pipe whose write end it closes, so nothing waits for a
// timeout. A derived class calls Stop() in its own destructor, so that the thread has ended
// before the members it uses are destroyed; destroying a listener whose thread still runs ends
// the process (std::thread's destructor calls std::terminate).
//
// Reports failure through its result and never throws. SendAll and ReceiveSome are the I/O of
// the descriptors a derived class holds.
#ifndef VELDRANO_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
#define VELDRANO_TESTS_SUPPORT_LOOPBACK_LISTENER_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace veldrano::test_support {

class LoopbackListener {
 public:
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // Listens on 127.0.0.1 at a port the system chooses and starts serving. Returns false,
  // serving nothing, when any step fails or it was started before.
  bool Start();

  // Ends the thread (which closes every connection through OnStopped) and closes the listening
  // socket. Safe to repeat.
  void Stop();

  uint16_t port() const { return port_; }  // 0 until started

  int connections() const { return connections_; }  // accepted so far

 protected:
  LoopbackListener() = default;
  ~LoopbackListener() = default;

  // Called on the serving thread only.
  // The connection accepted as the `number`th (from 1); the derived class owns `fd` from here.
  virtual void OnAccepted(int fd, int number) = 0;
  // The descriptors to wait on besides the listening socket.
  virtual std::vector<int> Watched() const = 0;
  // ready[i] tells whether Watched()[i] has something to read, was closed or failed.
  virtual void OnReady(const std::vector<bool>& ready) = 0;
  // The thread is ending: the derived class closes the descriptors it owns.
  virtual void OnStopped() = 0;

 private:
  void Serve();

  int listener_ = -1;
  int wakeRead_ = -1;  // a pipe whose write end Stop() closes to end Serve()
  int wakeWrite_ = -1;
  uint16_t port_ = 0;
  std::atomic<int> connections_ = 0;
  std::thread thread_;
};

// Sends all of `bytes` to socket `fd`; false when the peer has gone or on an error.
bool SendAll(int fd, std::string_view bytes);

// Reads what is waiting on `fd` into *bytes; false at end of stream or on an error.
bool ReceiveSome(int fd, std::string* bytes);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_LOOPBACK_LISTENER_H_
