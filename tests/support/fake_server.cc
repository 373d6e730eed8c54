#include "fake_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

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

void Append16(std::string* out, uint16_t value) {
  out->push_back(static_cast<char>(value & 0xff));
  out->push_back(static_cast<char>(value >> 8));
}

void Append32(std::string* out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value & 0xffff));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

// A NUL-terminated string field.
void AppendZ(std::string* out, const std::string& text) {
  out->append(text);
  out->push_back('\0');
}

std::string Packet(uint8_t sequence, const std::string& payload) {
  std::string packet;
  Append16(&packet, static_cast<uint16_t>(payload.size() & 0xffff));
  packet.push_back(static_cast<char>(payload.size() >> 16));
  packet.push_back(static_cast<char>(sequence));
  return packet + payload;
}

std::string InitialHandshake(uint32_t connectionId) {
  const std::string scramble(kScramble, sizeof kScramble - 1);
  std::string p;
  p.push_back('\x0a');  // protocol version 10
  AppendZ(&p, "10.11.99-fake");
  Append32(&p, connectionId);
  p.append(scramble, 0, 8);
  p.push_back('\0');
  Append16(&p, kCapabilities & 0xffff);
  p.push_back(kUtf8mb4GeneralCi);
  Append16(&p, kStatusAutocommit);
  Append16(&p, kCapabilities >> 16);
  p.push_back(static_cast<char>(scramble.size() + 1));  // plugin data length, with the NUL
  p.append(10, '\0');  // reserved; no extended capabilities, as kClientLongPassword says
  AppendZ(&p, scramble.substr(8));
  AppendZ(&p, "mysql_native_password");
  return Packet(0, p);
}

std::string AuthSwitchRequest(uint8_t sequence) {
  std::string p(1, kAuthSwitchTag);
  AppendZ(&p, "mysql_clear_password");
  AppendZ(&p, kScramble);  // plugin data, which this plugin ignores
  return Packet(sequence, p);
}

std::string AccessDenied(uint8_t sequence) {
  std::string p(1, kErrorTag);
  Append16(&p, kAccessDenied);
  p += "#28000";
  p += "Access denied (fake server)";
  return Packet(sequence, p);
}

// Takes one whole packet off the front of `buffer`; false while it is incomplete.
bool TakePacket(std::string* buffer, uint8_t* sequence) {
  if (buffer->size() < 4) {
    return false;
  }
  const auto byte = [&](size_t i) {
    return static_cast<size_t>(static_cast<uint8_t>((*buffer)[i]));
  };
  size_t length = byte(0) | byte(1) << 8 | byte(2) << 16;
  if (buffer->size() < 4 + length) {
    return false;
  }
  *sequence = static_cast<uint8_t>(byte(3));
  buffer->erase(0, 4 + length);
  return true;
}

bool SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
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

}  // namespace

struct FakeServer::Connection {
  enum class Stage { kAwaitResponse, kSwitched };
  int fd;
  Stage stage = Stage::kAwaitResponse;
  std::string pending{};  // bytes of a packet not yet complete
};

bool FakeServer::Start() {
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
      thread_ = std::thread(&FakeServer::Serve, this);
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
    // Keeps Start from being tried again on a half-made server.
    listener_ = wakeRead_ = wakeWrite_ = -2;
    port_ = 0;
  }
  return ready;
}

void FakeServer::Stop() {
  if (!thread_.joinable()) {
    return;
  }
  close(wakeWrite_);  // the read end sees end-of-file
  thread_.join();
  close(wakeRead_);
  close(listener_);
  wakeWrite_ = wakeRead_ = listener_ = -2;
}

int FakeServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

std::string FakeServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::string FakeServer::ReceivedAfterSwitch() const {
  std::lock_guard lock(mutex_);
  return receivedAfterSwitch_;
}

void FakeServer::Record(const std::string& bytes, bool afterSwitch) {
  std::lock_guard lock(mutex_);
  received_ += bytes;
  if (afterSwitch) {
    receivedAfterSwitch_ += bytes;
  }
}

void FakeServer::Serve() {
  std::vector<Connection> open;
  std::vector<pollfd> polled;
  while (true) {
    polled.assign({{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}});
    for (const Connection& connection : open) {
      polled.push_back({connection.fd, POLLIN, 0});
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
    // Connections first: `open` still matches `polled` here.
    std::vector<Connection> kept;
    for (size_t i = 0; i < open.size(); ++i) {
      if (polled[i + 2].revents == 0 || Read(&open[i])) {
        kept.push_back(std::move(open[i]));
      } else {
        close(open[i].fd);
      }
    }
    open = std::move(kept);
    if (polled[1].revents & POLLIN) {
      int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        continue;
      }
      int id = 0;
      {
        std::lock_guard lock(mutex_);
        id = ++connections_;
      }
      if (mode_ == Mode::kClearTextAuth && !SendAll(fd, InitialHandshake(id))) {
        close(fd);
        continue;
      }
      open.push_back({fd});
    }
  }
  for (const Connection& connection : open) {
    close(connection.fd);
  }
}

bool FakeServer::Read(Connection* connection) {
  std::string bytes(4096, '\0');
  ssize_t n = recv(connection->fd, bytes.data(), bytes.size(), 0);
  if (n < 0 && errno == EINTR) {
    return true;
  }
  if (n <= 0) {
    return false;  // closed by the client, or broken
  }
  bytes.resize(static_cast<size_t>(n));
  if (mode_ == Mode::kSilent) {
    Record(bytes, false);
    return true;
  }
  uint8_t sequence = 0;
  if (connection->stage == Connection::Stage::kAwaitResponse) {
    connection->pending += bytes;
    if (!TakePacket(&connection->pending, &sequence)) {
      Record(bytes, false);
      return true;
    }
    // What followed the handshake response in this read belongs after the switch.
    const std::string after = connection->pending;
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
  if (!TakePacket(&connection->pending, &sequence)) {
    return true;
  }
  SendAll(connection->fd, AccessDenied(static_cast<uint8_t>(sequence + 1)));
  return false;
}

}  // namespace veldrano::test_support
