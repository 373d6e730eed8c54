#include "cutting_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "protocol_packet.h"

namespace veldrano::test_support {

namespace {

constexpr char kComQuery = '\x03';

int ConnectToServer(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void CuttingProxy::CloseLink(const Link& link) {
  if (link.client >= 0) {
    close(link.client);
  }
  close(link.server);
}

int CuttingProxy::cuts() const {
  std::lock_guard lock(mutex_);
  return cuts_;
}

std::vector<std::string> CuttingProxy::Queries() const {
  std::lock_guard lock(mutex_);
  return queries_;
}

bool CuttingProxy::Matches(const std::string& query) const {
  switch (cut_) {
    case Cut::kNever:
      return false;
    case Cut::kQueryIs:
      return query == text_;
    case Cut::kQueryContains:
      return query.find(text_) != std::string::npos;
  }
  return false;
}

void CuttingProxy::OnAccepted(int client, int number) {
  const int server = ConnectToServer(serverPort_);
  if (server < 0) {
    close(client);
    return;
  }
  links_.push_back({.client = client, .server = server, .ruled = number == 1});
}

std::vector<int> CuttingProxy::Watched() const {
  std::vector<int> fds;
  for (const Link& link : links_) {
    fds.push_back(link.client);
    fds.push_back(link.server);
  }
  return fds;
}

void CuttingProxy::OnReady(const std::vector<bool>& ready) {
  std::vector<Link> kept;
  for (size_t i = 0; i < links_.size(); ++i) {
    Link& link = links_[i];
    const bool keep =
        (!ready[2 * i] || FromClient(&link)) && (!ready[2 * i + 1] || FromServer(&link));
    if (keep) {
      kept.push_back(std::move(link));
    } else {
      CloseLink(link);
    }
  }
  links_ = std::move(kept);
}

void CuttingProxy::OnStopped() {
  for (const Link& link : links_) {
    CloseLink(link);
  }
  links_.clear();
  for (std::thread& sender : lateSenders_) {
    sender.join();
  }
  lateSenders_.clear();
}

bool CuttingProxy::FromClient(Link* link) {
  std::string bytes;
  if (!ReceiveSome(link->client, &bytes)) {
    if (link->cutting && action_ == Action::kFallSilent) {
      // The server's side stays open as if nothing had happened.
      close(link->client);
      link->client = -1;
      return true;
    }
    return false;  // the client closed: so does the proxy, toward the server
  }
  if (link->cutting) {
    return true;  // nothing more reaches the server
  }
  // A command starts a new exchange, so its packet has sequence number 0; the packets of the
  // handshake never do. The client waits for each answer, so a command never shares its bytes
  // with the next one.
  link->pending += bytes;
  uint8_t sequence = 0;
  std::string payload;
  while (TakePacket(&link->pending, &sequence, &payload)) {
    if (sequence != 0 || payload.empty() || payload[0] != kComQuery) {
      continue;
    }
    std::string query = payload.substr(1);
    link->cutting = link->ruled && Matches(query);
    std::lock_guard lock(mutex_);
    queries_.push_back(std::move(query));
    if (link->cutting) {
      break;
    }
  }
  if (link->cutting && action_ == Action::kForwardLate) {
    const int server = dup(link->server);
    if (server >= 0) {
      lateSenders_.emplace_back([server, bytes] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kForwardLateMs));
        SendAll(server, bytes);
        close(server);
      });
    }
    close(link->client);
    link->client = -1;
    std::lock_guard lock(mutex_);
    ++cuts_;
    return true;
  }
  return SendAll(link->server, bytes);
}

bool CuttingProxy::FromServer(Link* link) {
  std::string bytes;
  if (!ReceiveSome(link->server, &bytes)) {
    return false;
  }
  if (link->cutting) {
    switch (action_) {
      case Action::kDropAnswer: {
        // The server has answered the query, so it has carried it out; the answer goes nowhere.
        std::lock_guard lock(mutex_);
        ++cuts_;
        return false;
      }
      case Action::kForwardLate:
        return false;  // the late query's answer, or the server ended the connection
      case Action::kFallSilent:
        if (!link->silenced) {
          link->silenced = true;
          std::lock_guard lock(mutex_);
          ++cuts_;
        }
        return true;
    }
  }
  return SendAll(link->client, bytes);
}

}  // namespace veldrano::test_support
