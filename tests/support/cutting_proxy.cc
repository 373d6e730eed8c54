#include "cutting_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

void CuttingProxy::OnAccepted(int client, int /*number*/) {
  const int server = ConnectToServer(serverPort_);
  if (server < 0) {
    close(client);
    return;
  }
  links_.push_back({client, server});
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
      close(link.client);
      close(link.server);
    }
  }
  links_ = std::move(kept);
}

void CuttingProxy::OnStopped() {
  for (const Link& link : links_) {
    close(link.client);
    close(link.server);
  }
  links_.clear();
}

bool CuttingProxy::FromClient(Link* link) {
  std::string bytes;
  if (!ReceiveSome(link->client, &bytes)) {
    return false;  // the client closed: so does the proxy, toward the server
  }
  if (link->cutting) {
    return true;  // nothing more reaches the server
  }
  if (!SendAll(link->server, bytes)) {
    return false;
  }
  // A command starts a new exchange, so its packet has sequence number 0; the packets of the
  // handshake never do.
  link->pending += bytes;
  uint8_t sequence = 0;
  std::string payload;
  while (TakePacket(&link->pending, &sequence, &payload)) {
    if (sequence != 0 || payload.empty() || payload[0] != kComQuery) {
      continue;
    }
    std::string query = payload.substr(1);
    link->cutting = Matches(query);
    std::lock_guard lock(mutex_);
    queries_.push_back(std::move(query));
    if (link->cutting) {
      break;
    }
  }
  return true;
}

bool CuttingProxy::FromServer(Link* link) {
  std::string bytes;
  if (!ReceiveSome(link->server, &bytes)) {
    return false;
  }
  if (link->cutting) {
    // The server has answered the query, so it has carried it out; the answer goes nowhere.
    std::lock_guard lock(mutex_);
    ++cuts_;
    return false;
  }
  return SendAll(link->client, bytes);
}

}  // namespace veldrano::test_support
