// A loopback TCP proxy between a client and a database server, for tests of a client whose
// connection breaks at a chosen moment of its session. A CuttingProxy listens on 127.0.0.1 at a
// free port and, for every client it accepts, connects to the server at 127.0.0.1:serverPort and
// forwards bytes both ways unchanged, in a thread of its own, until it is stopped or destroyed.
//
// It reads the client's side as protocol packets (so the client must not use TLS or compression)
// and records the text of every query (COM_QUERY) that it forwards. With a cut rule, the first
// query that the rule matches is forwarded to the server; then the proxy waits for the server's
// answer, drops it and closes both sides of that connection. The server has therefore carried
// out the query, and the client never learns its outcome.
//
// Reports failure through its result and never throws.
#ifndef VELDRANO_TESTS_SUPPORT_CUTTING_PROXY_H_
#define VELDRANO_TESTS_SUPPORT_CUTTING_PROXY_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "loopback_listener.h"

namespace veldrano::test_support {

// Start(), Stop(), port() and connections() (clients accepted so far) are the listener's.
class CuttingProxy final : public LoopbackListener {
 public:
  enum class Cut {
    kNever,          // forward everything
    kQueryIs,        // cut after the query whose whole text is `text`
    kQueryContains,  // cut after the first query whose text contains `text`
  };

  CuttingProxy(uint16_t serverPort, Cut cut, std::string text = {})
      : serverPort_(serverPort), cut_(cut), text_(std::move(text)) {}
  ~CuttingProxy() { Stop(); }

  int cuts() const;  // connections cut by the rule so far

  // The texts of the queries forwarded to the server, over all connections, in order.
  std::vector<std::string> Queries() const;

 private:
  struct Link {
    int client;
    int server;
    std::string pending{};  // the client's bytes of a packet not yet complete
    // The matching query went to the server: its answer is dropped and the link closed.
    bool cutting = false;
  };

  void OnAccepted(int client, int number) override;
  std::vector<int> Watched() const override;
  void OnReady(const std::vector<bool>& ready) override;
  void OnStopped() override;
  // Handles what is waiting on one side of `link`; false once the link is to be closed.
  bool FromClient(Link* link);
  bool FromServer(Link* link);
  bool Matches(const std::string& query) const;

  const uint16_t serverPort_;
  const Cut cut_;
  const std::string text_;
  std::vector<Link> links_;  // the serving thread's alone

  mutable std::mutex mutex_;  // guards what follows
  int cuts_ = 0;
  std::vector<std::string> queries_;
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_CUTTING_PROXY_H_
