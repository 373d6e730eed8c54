#include "settings/text_lines.h"

#include <algorithm>
#include <cstring>

namespace veldrano {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr int kCtrlZ = 26;

}  // namespace

size_t StringByteSource::Read(char* buffer, size_t size) {
  const size_t n = std::min(size, bytes_.size());
  std::memcpy(buffer, bytes_.data(), n);
  bytes_.remove_prefix(n);
  return n;
}

size_t FileByteSource::Read(char* buffer, size_t size) {
  return std::fread(buffer, 1, size, file_);
}

TextLineReader::TextLineReader(ByteSource* source) : source_(source), buffer_(kBufferSize) {}

int TextLineReader::PeekRaw() {
  if (pos_ == end_) {
    if (sourceDone_) {
      return -1;
    }
    pos_ = 0;
    end_ = source_->Read(buffer_.data(), buffer_.size());
    if (end_ == 0) {
      sourceDone_ = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(buffer_[pos_]);
}

int TextLineReader::NextByte() {
  if (ended_) {
    return -1;
  }
  const int c = PeekRaw();
  if (c == -1 || c == kCtrlZ) {
    ended_ = true;
    return -1;
  }
  ++pos_;
  if (c == '\r' && PeekRaw() == '\n') {
    ++pos_;
    return '\n';
  }
  return c;
}

bool TextLineReader::ReadLine(size_t room, std::string* line) {
  line->clear();
  while (line->size() < room) {
    const int c = NextByte();
    if (c == -1) {
      break;
    }
    line->push_back(static_cast<char>(c));
    if (c == '\n') {
      break;
    }
  }
  return !line->empty();
}

}  // namespace veldrano
