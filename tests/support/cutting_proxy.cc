#include "cutting_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace veldrano::test_support {

namespace {

constexpr char kComQuery = '\x03';
constexpr size_t kHeaderSize = 4;

// Takes one whole packet off the front of `buffer`; false while it is incomplete.
bool TakePacket(std::string* buffer, uint8_t* sequence, std::string* payload) {
  if (buffer->size() < kHeaderSize) {
    return false;
  }
  const auto byte = [&](size_t i) {
    return static_cast<size_t>(static_cast<uint8_t>((*buffer)[i]));
  };
  const size_t length = byte(0) | byte(1) << 8 | byte(2) << 16;
  if (buffer->size() < kHeaderSize + length) {
    return false;
  }
  *sequence = static_cast<uint8_t>(byte(3));
  payload->assign(*buffer, kHeaderSize, length);
  buffer->erase(0, kHeaderSize + length);
  return true;
}

bool SendAll(int fd, const char* bytes, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(fd, bytes + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Reads what is waiting on `fd` into *bytes; false at end of stream or on an error.
bool Receive(int fd, std::string* bytes) {
  bytes->resize(16384);
  ssize_t n;
  do {
    n = recv(fd, bytes->data(), bytes->size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    return false;
  }
  bytes->resize(static_cast<size_t>(n));
  return true;
}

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

struct CuttingProxy::Link {
  int client;
  int server;
  std::string pending{};  // the client's bytes of a packet not yet complete
  // The matching query went to the server: its answer is dropped and the link closed.
  bool cutting = false;
};

bool CuttingProxy::Start() {
  if (listener_ != -1) {
    return false;
  }
  int wake[2];
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bool ready = listener_ >= 0 &&
               bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               listen(listener_, 16) == 0 &&
               getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
               pipe2(wake, O_CLOEXEC) == 0;
  if (ready) {
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    port_ = ntohs(address.sin_port);
    try {
      thread_ = std::thread(&CuttingProxy::Serve, this);
    } catch (const std::system_error&) {
      ready = false;
    }
  }
  if (!ready) {
    for (int* fd : {&listener_, &wakeRead_, &wakeWrite_}) {
      if (*fd >= 0) {
        close(*fd);
      }
    }
    // Keeps Start from being tried again on a half-made proxy.
    listener_ = wakeRead_ = wakeWrite_ = -2;
    port_ = 0;
  }
  return ready;
}

void CuttingProxy::Stop() {
  if (!thread_.joinable()) {
    return;
  }
  close(wakeWrite_);  // the read end sees end-of-file
  thread_.join();
  close(wakeRead_);
  close(listener_);
  wakeWrite_ = wakeRead_ = listener_ = -2;
}

int CuttingProxy::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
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

void CuttingProxy::Serve() {
  std::vector<Link> open;
  std::vector<pollfd> polled;
  while (true) {
    polled.assign({{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}});
    for (const Link& link : open) {
      polled.push_back({link.client, POLLIN, 0});
      polled.push_back({link.server, POLLIN, 0});
    }
    if (poll(polled.data(), polled.size(), -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    if (polled[0].revents != 0) {
      break;  // stopped
    }
    // Links first: `open` still matches `polled` here.
    std::vector<Link> kept;
    for (size_t i = 0; i < open.size(); ++i) {
      Link& link = open[i];
      const bool clientReady = polled[2 + 2 * i].revents != 0;
      const bool serverReady = polled[3 + 2 * i].revents != 0;
      const bool keep = (!clientReady || FromClient(&link)) && (!serverReady || FromServer(&link));
      if (keep) {
        kept.push_back(std::move(link));
      } else {
        close(link.client);
        close(link.server);
      }
    }
    open = std::move(kept);
    if (polled[1].revents & POLLIN) {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        continue;
      }
      {
        std::lock_guard lock(mutex_);
        ++connections_;
      }
      const int server = ConnectToServer(serverPort_);
      if (server < 0) {
        close(client);
        continue;
      }
      open.push_back({client, server});
    }
  }
  for (const Link& link : open) {
    close(link.client);
    close(link.server);
  }
}

bool CuttingProxy::FromClient(Link* link) {
  std::string bytes;
  if (!Receive(link->client, &bytes)) {
    return false;  // the client closed: so does the proxy, toward the server
  }
  if (link->cutting) {
    return true;  // nothing more reaches the server
  }
  if (!SendAll(link->server, bytes.data(), bytes.size())) {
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
  if (!Receive(link->server, &bytes)) {
    return false;
  }
  if (link->cutting) {
    // The server has answered the query, so it has carried it out; the answer goes nowhere.
    std::lock_guard lock(mutex_);
    ++cuts_;
    return false;
  }
  return SendAll(link->client, bytes.data(), bytes.size());
}

}  // namespace veldrano::test_support
