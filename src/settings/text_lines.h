// Line reading for settings files, reproducing how existing settings files
// have always been read, identically on every platform.
//
// The bytes are first translated as a text-mode stream: a carriage return
// right before a line feed is dropped (any other carriage return is kept),
// and a Ctrl-Z byte (code 26) ends the file. The translated stream is then
// split into lines by ReadLine, which behaves like fgets with a fixed room:
// a line longer than the room is split and its rest is read as the next line.
//
// ByteSource is the seam to the outside world: tests feed strings, the
// settings reader feeds a file.
#ifndef VELDRANO_SETTINGS_TEXT_LINES_H_
#define VELDRANO_SETTINGS_TEXT_LINES_H_

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace veldrano {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes into `buffer`; returns how many, 0 at the end of
  // the data or on a read error (the two are not told apart).
  virtual size_t Read(char* buffer, size_t size) = 0;
};

// Bytes of a string. REQUIRES: `bytes` outlives the source.
class StringByteSource : public ByteSource {
 public:
  explicit StringByteSource(std::string_view bytes) : bytes_(bytes) {}
  size_t Read(char* buffer, size_t size) override;

 private:
  std::string_view bytes_;
};

// Bytes of an open stdio file, which the caller owns and closes.
// REQUIRES: `file` stays open while the source is in use.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(std::FILE* file) : file_(file) {}
  size_t Read(char* buffer, size_t size) override;

  // The errno of the read error that ended the data, or 0 when it ended at the end of the file.
  int error() const { return error_; }

 private:
  std::FILE* file_;
  int error_ = 0;
};

class TextLineReader {
 public:
  // REQUIRES: `source` outlives the reader.
  explicit TextLineReader(ByteSource* source);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // Replaces *line with the next line of the translated stream: bytes up to
  // and including the first line feed, but at most `room` bytes (the line
  // feed counts). NUL bytes are read like any other byte. Returns false, with
  // *line empty, when the stream had no byte left.
  // REQUIRES: room >= 1.
  bool ReadLine(size_t room, std::string* line);

 private:
  // Next byte of the translated stream, or -1 at its end.
  int NextByte();
  // Next raw byte without consuming it, or -1 at the end of the source.
  int PeekRaw();

  ByteSource* source_;
  std::unique_ptr<char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool sourceDone_ = false;
  bool ended_ = false;
};

}  // namespace veldrano

#endif  // VELDRANO_SETTINGS_TEXT_LINES_H_
