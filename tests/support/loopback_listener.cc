#include "loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace veldrano::test_support {

bool LoopbackListener::Start() {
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
      thread_ = std::thread(&LoopbackListener::Serve, this);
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
    // Keeps Start from being tried again on a half-made listener.
    listener_ = wakeRead_ = wakeWrite_ = -2;
    port_ = 0;
  }
  return ready;
}

void LoopbackListener::Stop() {
  if (!thread_.joinable()) {
    return;
  }
  close(wakeWrite_);  // the read end sees end-of-file
  thread_.join();
  close(wakeRead_);
  close(listener_);
  wakeWrite_ = wakeRead_ = listener_ = -2;
}

void LoopbackListener::Serve() {
  std::vector<pollfd> polled;
  std::vector<bool> ready;
  while (true) {
    polled.assign({{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}});
    for (const int fd : Watched()) {
      polled.push_back({fd, POLLIN, 0});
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
    // The watched descriptors first: they still match Watched() here.
    ready.assign(polled.size() - 2, false);
    for (size_t i = 2; i < polled.size(); ++i) {
      ready[i - 2] = polled[i].revents != 0;
    }
    OnReady(ready);
    if (polled[1].revents & POLLIN) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        OnAccepted(fd, ++connections_);
      }
    }
  }
  OnStopped();
}

bool SendAll(int fd, std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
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

bool ReceiveSome(int fd, std::string* bytes) {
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

}  // namespace veldrano::test_support
