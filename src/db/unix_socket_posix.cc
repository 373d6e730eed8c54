#include "db/unix_socket.h"

namespace veldrano {

bool UnixSocketAvailable() {
  return true;
}

}  // namespace veldrano
