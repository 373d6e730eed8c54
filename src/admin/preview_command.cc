#include "admin/preview_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/client_handles.h"
#include "db/offline_quoting.h"
#include "driver/command_line.h"
#include "settings/connection_settings.h"
#include "settings/secure_wipe.h"
#include "statement/parameter_substitution.h"
#include "statement/statement_reader.h"

namespace veldrano {

int RunPreviewCommand(const AdminArgs& args, const AdminStreams& streams) {
  if (args.size() < 2) {
    return AdminUsageError(streams, "preview takes SECTION FILE [PARAMETER...]");
  }
  const std::string section(args[0]);
  const std::string settingsPath(args[1]);

  ConnectionSettings settings;
  if (const int error = FillConnectionSettings(settingsPath, &settings); error != 0) {
    std::fprintf(streams.err,
                 "veldrano-admin: preview: warning: cannot read %s: %s; DB_SYSTEM is empty\n",
                 settingsPath.c_str(), std::strerror(error));
  }
  SecureWipeString(&settings.password);

  std::string statement;
  if (GetIniValues(section, settings.dbSystem, false, nullptr, &statement) != 0) {
    std::fprintf(streams.err,
                 "veldrano-admin: preview: no statement: %s has no section '%s', or its SQL001 "
                 "is missing or empty; veldrano would end with exit code 3\n",
                 StatementFileName(settings.dbSystem).c_str(), section.c_str());
    return kAdminExitNoStatement;
  }

  // The parameters veldrano would collect from the same arguments.
  const std::vector<std::string> texts(args.begin() + 2, args.end());
  std::vector<const char*> arguments;
  for (const std::string& text : texts) {
    arguments.push_back(text.c_str());
  }
  CommandLine commandLine;
  CollectParameters(arguments, &commandLine);
  const ClientLibrary clientLibrary;
  const OfflineQuoting quoting;
  SubstituteParameters(commandLine.parameters, quoting, &statement);
  std::fwrite(statement.data(), 1, statement.size(), streams.out);
  std::fputc('\n', streams.out);
  if (quoting.escapedValues() > 0) {
    std::fprintf(
        streams.err,
        "veldrano-admin: preview: note: %d value(s) in quoted literals escaped without a "
        "connection (mysql_escape_string: backslash escapes, utf8mb4); veldrano escapes "
        "with its connection, which differs under NO_BACKSLASH_ESCAPES or another multi-byte "
        "character set\n",
        quoting.escapedValues());
  }
  return kAdminExitOk;
}

}  // namespace veldrano
