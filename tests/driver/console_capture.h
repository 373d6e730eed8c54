// A console stream for tests: collects everything written to it in memory.
#ifndef VELDRANO_TESTS_DRIVER_CONSOLE_CAPTURE_H_
#define VELDRANO_TESTS_DRIVER_CONSOLE_CAPTURE_H_

#include <cstdio>
#include <cstdlib>
#include <string>

namespace veldrano {

class ConsoleCapture {
 public:
  ConsoleCapture() : stream_(open_memstream(&buffer_, &size_)) {}
  ~ConsoleCapture() {
    std::fclose(stream_);
    std::free(buffer_);  // owned by open_memstream
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::FILE* stream() { return stream_; }

  // Everything written so far.
  std::string text() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
};

}  // namespace veldrano

#endif  // VELDRANO_TESTS_DRIVER_CONSOLE_CAPTURE_H_
