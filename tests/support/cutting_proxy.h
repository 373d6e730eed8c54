// A loopback TCP proxy between a client and a database server, for tests of a client whose
// connection breaks at a chosen moment of its session. A CuttingProxy listens on 127.0.0.1 at a
// free port and, for every client it accepts, connects to the server at 127.0.0.1:serverPort and
// forwards bytes both ways unchanged, in a thread of its own, until it is stopped or destroyed.
//
// It reads the client's side as protocol packets (so the client must not use TLS or compression)
// and records the text of every query (COM_QUERY) that it forwards. With a cut rule, what
// happens to the first query of the first connection that the rule matches is the proxy's
// Action (later connections, such as a client's second one after the cut, pass unchanged):
//   kDropAnswer     the query is forwarded; the proxy waits for the server's answer, drops it
//                   and closes both sides. The server has carried out the query, and the client
//                   never learns its outcome.
//   kForwardLate    the query is held and the client's side closed at once; kForwardLateMs later
//                   the query is sent on to the server over the side still open (unless the
//                   server has ended it meanwhile). It reaches the server after the client gave
//                   up, as a packet delayed in the network does.
//   kFallSilent     the query is forwarded, and from then on nothing passes either way and the
//                   server's side stays open, also after the client closed its side: a half-open
//                   connection, as when the client's host loses its network.
//
// Reports failure through its result and never throws.
#ifndef VELDRANO_TESTS_SUPPORT_CUTTING_PROXY_H_
#define VELDRANO_TESTS_SUPPORT_CUTTING_PROXY_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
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

  enum class Action { kDropAnswer, kForwardLate, kFallSilent };
  static constexpr int kForwardLateMs = 2000;

  CuttingProxy(uint16_t serverPort, Cut cut, std::string text = {},
               Action action = Action::kDropAnswer)
      : serverPort_(serverPort), cut_(cut), text_(std::move(text)), action_(action) {}
  ~CuttingProxy() { Stop(); }

  int cuts() const;  // connections cut by the rule so far

  // The texts of the queries forwarded to the server, over all connections, in order.
  std::vector<std::string> Queries() const;

 private:
  struct Link {
    int client;  // -1 once the proxy closed the client's side and keeps the server's
    int server;
    std::string pending{};  // the client's bytes of a packet not yet complete
    bool ruled = false;     // the rule applies: the proxy's first connection
    // The rule matched: the link does what the action says from here on.
    bool cutting = false;
    bool silenced = false;  // kFallSilent: the first answer was dropped
  };

  static void CloseLink(const Link& link);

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
  const Action action_;
  std::vector<Link> links_;  // the serving thread's alone
  // Each sends one held query late, over its own duplicate of the server's side; started and
  // joined by the serving thread.
  std::vector<std::thread> lateSenders_;

  mutable std::mutex mutex_;  // guards what follows
  int cuts_ = 0;
  std::vector<std::string> queries_;
};

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_CUTTING_PROXY_H_
