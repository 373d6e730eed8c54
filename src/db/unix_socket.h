// Whether this platform has unix sockets to reach a local server: the platform's side of the
// transport choice (client_options.h), in unix_socket_posix.cc and unix_socket_windows.cc.
#ifndef VELDRANO_DB_UNIX_SOCKET_H_
#define VELDRANO_DB_UNIX_SOCKET_H_

namespace veldrano {

// True on POSIX. False on Windows, where the client library reaches every server, "localhost"
// included, over TCP.
bool UnixSocketAvailable();

}  // namespace veldrano

#endif  // VELDRANO_DB_UNIX_SOCKET_H_
