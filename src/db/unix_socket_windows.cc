#include "db/unix_socket.h"

namespace veldrano {

bool UnixSocketAvailable() {
  return false;
}

}  // namespace veldrano
