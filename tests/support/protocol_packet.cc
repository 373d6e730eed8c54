#include "protocol_packet.h"

namespace veldrano::test_support {

namespace {

constexpr size_t kHeaderSize = 4;

}  // namespace

std::string FramePacket(uint8_t sequence, std::string_view payload) {
  std::string packet;
  packet.push_back(static_cast<char>(payload.size() & 0xff));
  packet.push_back(static_cast<char>((payload.size() >> 8) & 0xff));
  packet.push_back(static_cast<char>((payload.size() >> 16) & 0xff));
  packet.push_back(static_cast<char>(sequence));
  packet.append(payload);
  return packet;
}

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
  if (payload != nullptr) {
    payload->assign(*buffer, kHeaderSize, length);
  }
  buffer->erase(0, kHeaderSize + length);
  return true;
}

}  // namespace veldrano::test_support
