#include "settings/text_lines.h"

#include <algorithm>
#include <cerrno>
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
  const size_t n = std::fread(buffer, 1, size, file_);
  if (n < size && std::ferror(file_)) {
    error_ = errno != 0 ? errno : EIO;
  }
  return n;
}

// The buffer is left uninitialised: only bytes the source has filled are ever
// read, and zeroing 64 KiB on each of the run's four lookups is measurable.
TextLineReader::TextLineReader(ByteSource* source)
    : source_(source), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

int TextLineReader::PeekRaw() {
  if (pos_ == end_) {
    if (sourceDone_) {
      return -1;
    }
    pos_ = 0;
    end_ = source_->Read(buffer_.get(), kBufferSize);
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
  while (line->size() < room && !ended_) {
    // Copy the run of ordinary bytes in the buffer at once; the bytes that
    // end a line or need translating go through NextByte.
    if (PeekRaw() == -1) {
      ended_ = true;
      break;
    }
    const char* run = buffer_.get() + pos_;
    const size_t limit = std::min(end_ - pos_, room - line->size());
    size_t n = 0;
    while (n < limit && run[n] != '\n' && run[n] != '\r' && run[n] != kCtrlZ) {
      ++n;
    }
    if (n > 0) {
      line->append(run, n);
      pos_ += n;
      continue;
    }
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
