// The framing of the client/server protocol's packets, for stand-in servers and proxies in
// tests: a 3-byte little-endian payload length, a sequence number, then the payload. Pure;
// never throws.
#ifndef VELDRANO_TESTS_SUPPORT_PROTOCOL_PACKET_H_
#define VELDRANO_TESTS_SUPPORT_PROTOCOL_PACKET_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace veldrano::test_support {

// `payload` (shorter than 16 MiB) framed as one packet with `sequence`.
std::string FramePacket(uint8_t sequence, std::string_view payload);

// Takes one whole packet off the front of `buffer`: its sequence number into *sequence and,
// unless `payload` is null, its payload into *payload. False, changing nothing, while the
// packet is incomplete.
bool TakePacket(std::string* buffer, uint8_t* sequence, std::string* payload = nullptr);

}  // namespace veldrano::test_support

#endif  // VELDRANO_TESTS_SUPPORT_PROTOCOL_PACKET_H_
