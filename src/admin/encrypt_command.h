// veldrano-admin encrypt TEXT: prints the encrypted value text for TEXT
// (upper-case hexadecimal, TEXT padded with zero bytes to whole 8-byte
// blocks, encrypted under the settings key) followed by a line feed.
#ifndef VELDRANO_ADMIN_ENCRYPT_COMMAND_H_
#define VELDRANO_ADMIN_ENCRYPT_COMMAND_H_

#include "admin/admin_command.h"

namespace veldrano {

int RunEncryptCommand(const AdminArgs& args, const AdminStreams& streams);

}  // namespace veldrano

#endif  // VELDRANO_ADMIN_ENCRYPT_COMMAND_H_
