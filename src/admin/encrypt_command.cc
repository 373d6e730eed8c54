/*
 * Encrypts its single argument under the settings key and prints the resulting value text as one
 * line; any other number of arguments is a usage error.
 */
#include "admin/encrypt_command.h"

#include <string>

#include "settings/blowfish.h"
#include "settings/settings_reader.h"
#include "settings/value_cipher.h"

namespace veldrano {

int RunEncryptCommand(const AdminArgs& args, const AdminStreams& streams) {
  if (args.size() != 1) {
    return AdminUsageError(streams, "encrypt takes exactly one TEXT");
  }
  BlowfishContext context;
  // EncryptValue does the padding, encryption and hexadecimal form; the context is only its
  // working state.
  const std::string hex = EncryptValue(args[0], kSettingsValueKey, &context);
  std::fprintf(streams.out, "%s\n", hex.c_str());
  return kAdminExitOk;
}

}  // namespace veldrano
