#include "fake_server.h"

#include <unistd.h>

#include "protocol_packet.h"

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
  return FramePacket(0, p);
}

std::string AuthSwitchRequest(uint8_t sequence) {
  std::string p(1, kAuthSwitchTag);
  AppendZ(&p, "mysql_clear_password");
  AppendZ(&p, kScramble);  // plugin data, which this plugin ignores
  return FramePacket(sequence, p);
}

std::string AccessDenied(uint8_t sequence) {
  std::string p(1, kErrorTag);
  Append16(&p, kAccessDenied);
  p += "#28000";
  p += "Access denied (fake server)";
  return FramePacket(sequence, p);
}

}  // namespace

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

void FakeServer::OnAccepted(int fd, int number) {
  if (mode_ == Mode::kClearTextAuth &&
      !SendAll(fd, InitialHandshake(static_cast<uint32_t>(number)))) {
    close(fd);
    return;
  }
  open_.push_back({fd});
}

std::vector<int> FakeServer::Watched() const {
  std::vector<int> fds;
  for (const Connection& connection : open_) {
    fds.push_back(connection.fd);
  }
  return fds;
}

void FakeServer::OnReady(const std::vector<bool>& ready) {
  std::vector<Connection> kept;
  for (size_t i = 0; i < open_.size(); ++i) {
    if (!ready[i] || Read(&open_[i])) {
      kept.push_back(std::move(open_[i]));
    } else {
      close(open_[i].fd);
    }
  }
  open_ = std::move(kept);
}

void FakeServer::OnStopped() {
  for (const Connection& connection : open_) {
    close(connection.fd);
  }
  open_.clear();
}

bool FakeServer::Read(Connection* connection) {
  std::string bytes;
  if (!ReceiveSome(connection->fd, &bytes)) {
    return false;  // closed by the client, or broken
  }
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
