/*
 * Builds a ClientConfiguration from the option-file settings and the environment.
 * LoadClientConfiguration resets the result to defaults, turns the reader's problems into
 * warnings, passes each setting through Loader::Apply in reading order, then applies the
 * environment. Apply first tries keys honoured from any group, then the keys never applied, then
 * the tool's own keys (only from [veldrano]), and finally decides whether an unknown key deserves
 * its one warning. Throughout, the Loader keeps one report line per option; Finish copies those
 * lines out at the end.
 */
#include "run/client_configuration.h"

#include "settings/ascii.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include "settings/known_option_keys.h"

namespace veldrano {
namespace {

// Compared against setting.group: only this group may set the tool's own keys, and only here do
// never-applied keys draw a warning.
constexpr std::string_view kToolGroup = "veldrano";
constexpr unsigned kMaxPort = 65535;
constexpr unsigned kMaxRetries = 10;
// The largest value an unsigned holds, so timeouts accept any number ParseUnsigned can return.
constexpr unsigned kMaxSeconds = std::numeric_limits<unsigned>::max();
// Zero is rejected separately in ApplyToolKey, so the allowed ranges start at 1.
constexpr unsigned kMaxOutcomeDeadline = 3600;   // seconds
constexpr unsigned kMaxOutcomeRetention = 3650;  // days

// The values a key allows, for the warning about an invalid one.
constexpr std::string_view kBooleanValues = "1, 0, ON, OFF, TRUE, FALSE or no value";
constexpr std::string_view kPortValues = "0 to 65535";
constexpr std::string_view kSecondsValues = "whole seconds, 0 to 4294967295";

// Keys whose value is a text taken as it is.
constexpr std::pair<std::string_view, std::string ConnectionOptions::*> kTextKeys[] = {
    {"socket", &ConnectionOptions::socket},
    {"ssl-ca", &ConnectionOptions::sslCa},
    {"ssl-capath", &ConnectionOptions::sslCapath},
    {"ssl-cert", &ConnectionOptions::sslCert},
    {"ssl-key", &ConnectionOptions::sslKey},
    {"ssl-cipher", &ConnectionOptions::sslCipher},
    {"ssl-crl", &ConnectionOptions::sslCrl},
    {"ssl-crlpath", &ConnectionOptions::sslCrlpath},
    {"tls-version", &ConnectionOptions::tlsVersion},
    {"plugin-dir", &ConnectionOptions::pluginDir},
    {"server-public-key-path", &ConnectionOptions::serverPublicKeyPath},
};

// Keys the shared groups may hold for other programs, with why the tool does not apply them.
constexpr std::pair<std::string_view, std::string_view> kNeverApplied[] = {
    {"host", "the settings file names host, user and password"},
    {"user", "the settings file names host, user and password"},
    {"password", "the settings file names host, user and password"},
    {"database", "the database is fixed"},
    {"default-character-set", "the connection always uses utf8mb4"},
};

// Decimal digits only, at most `max`.
std::optional<unsigned> ParseUnsigned(std::string_view text, unsigned max) {
  // Parsed as unsigned long long so that a number above `max` is still read whole and then refused
  // by the range check. The cast back to unsigned is safe only after that check.
  unsigned long long number = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  // Refuses empty text, a sign, trailing characters and values over max. For example, "80x" stops
  // at 'x', so stop != end; "70000" against kMaxPort is over max; both give nullopt.
  if (text.empty() || text.front() == '-' || error != std::errc() || stop != end || number > max)
    return std::nullopt;
  return static_cast<unsigned>(number);
}

// "table" or "db.table", each part of letters, digits, '_' and '$' (at most 64), so that it can be
// put between backquotes and into SQL as it is.
bool IsTableName(std::string_view name) {
  // Only the first dot splits the name. In "a.b.c" the second dot stays in the table part and
  // fails the character check.
  const size_t dot = name.find('.');
  const auto part = [](std::string_view p) {
    return !p.empty() && p.size() <= 64 && std::ranges::all_of(p, [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '_' || c == '$';
    });
  };
  // An empty part fails, so ".t" and "db." are refused while "db.t" passes.
  return dot == std::string_view::npos ? part(name)
                                       : part(name.substr(0, dot)) && part(name.substr(dot + 1));
}

// Matches ignoring ASCII case. Any other text, including an empty value, gives nullopt, which the
// caller reports as invalid.
std::optional<bool> ParseBoolean(std::string_view text) {
  for (std::string_view on : {"1", "on", "true"}) {
    if (EqualsIgnoringAsciiCase(text, on))
      return true;
  }
  for (std::string_view off : {"0", "off", "false"}) {
    if (EqualsIgnoringAsciiCase(text, off))
      return false;
  }
  return std::nullopt;
}

// A boolean key as written, "ssl" or "skip-ssl", split into the option and whether the
// prefix turns it off.
struct BooleanKey {
  std::string_view option;
  bool negated = false;
};

// The prefixes are tried in order, and only the two option names are accepted after one.
// "skip-ssl" fails the "" pass because "skip-ssl" is no option, then matches "skip-".
// "disable-ssl-verify-server-cert" gives option "ssl-verify-server-cert" with negated true.
std::optional<BooleanKey> AsBooleanKey(std::string_view key) {
  constexpr std::pair<std::string_view, bool> kPrefixes[] = {
      {"", false}, {"skip-", true}, {"disable-", true}, {"enable-", false}};
  for (const auto& [prefix, negated] : kPrefixes) {
    if (!key.starts_with(prefix))
      continue;
    const std::string_view option = key.substr(prefix.size());
    if (option == "ssl" || option == "ssl-verify-server-cert")
      return BooleanKey{option, negated};
  }
  return std::nullopt;
}

// Holds the state of a single load; configuration_ is borrowed from the caller and written
// directly as settings apply.
class Loader {
 public:
  explicit Loader(ClientConfiguration* configuration) : configuration_(configuration) {}

  void Apply(const OptionSetting& setting);
  void ApplyEnvironment(const ConnectionEnvironment& environment);
  void Warn(std::string text) { configuration_->warnings.push_back("veldrano: " + text); }
  // Moves the effective lines into the configuration.
  void Finish();

 private:
  bool ApplyConnectionKey(const OptionSetting& setting);
  bool ApplyToolKey(const OptionSetting& setting);
  // The value of a setting that needs one; warns and returns null when it has none.
  const std::string* Value(const OptionSetting& setting);
  void WarnInvalid(const OptionSetting& setting, std::string_view allowed) {
    Warn("invalid value '" + setting.value + "' for '" + setting.key + "' in " + Place(setting) +
         ": " + std::string(allowed) + "; ignored");
  }
  void WarnUnknown(const OptionSetting& setting);
  // Records `line` as what `option` now is, replacing any earlier line for it.
  void Took(std::string_view option, std::string line);
  void Took(std::string_view option, const OptionSetting& setting) {
    Took(option, setting.key + (setting.hasValue ? "=" + setting.value : "") + " (" +
                     Location(setting) + ")");
  }

  static std::string Location(const OptionSetting& s) {
    return s.file + ":" + std::to_string(s.line);
  }
  static std::string Place(const OptionSetting& s) {
    return "[" + s.group + "] (" + Location(s) + ")";
  }

  ClientConfiguration* configuration_;
  // One entry per option, ordered by when its current winning line was recorded.
  std::vector<std::pair<std::string, std::string>> effective_;  // option, line
  // Keys already reported as unknown, so a key repeated across files or groups warns once.
  std::set<std::string> unknownWarned_;
};

void Loader::Took(std::string_view option, std::string line) {
  // Erasing before appending moves the option to the end. For example, port set in file A and
  // again in file B leaves only B's line, placed after anything recorded in between.
  std::erase_if(effective_, [option](const auto& entry) { return entry.first == option; });
  effective_.emplace_back(option, std::move(line));
}

// Moves the strings out, so it must run once, after every setting and the environment have been
// applied.
void Loader::Finish() {
  for (auto& [option, line] : effective_)
    configuration_->effective.push_back(std::move(line));
}

const std::string* Loader::Value(const OptionSetting& setting) {
  if (setting.hasValue)
    return &setting.value;
  Warn("option '" + setting.key + "' in " + Place(setting) + " needs a value; ignored");
  return nullptr;
}

void Loader::Apply(const OptionSetting& setting) {
  // Connection keys are honoured from any group, so "port" in [client] applies just as in
  // [veldrano].
  if (ApplyConnectionKey(setting))
    return;
  const bool toolGroup = setting.group == kToolGroup;
  for (const auto& [key, reason] : kNeverApplied) {
    if (setting.key != key)
      continue;
    // In shared groups these keys belong to other programs, so they are recorded as not applied
    // without a warning.
    if (toolGroup)
      Warn("option '" + setting.key + "' in " + Place(setting) +
           " not applied: " + std::string(reason));
    // The password's value is never put into the line, only its location.
    if (key == "password")
      Took(key, "password (" + Location(setting) + ") not applied");
    else
      Took(key, setting.key + (setting.hasValue ? "=" + setting.value : "") + " (" +
                    Location(setting) + ") not applied");
    return;
  }
  // The tool's own keys: only [veldrano] speaks to the tool. Other programs' keys in the shared
  // groups are theirs; a key no program knows there is most likely a typo.
  if (toolGroup && ApplyToolKey(setting))
    return;
  // Loose keys, and keys some client program knows in a shared group, are dropped silently.
  if (setting.loose || (!toolGroup && IsKnownSharedGroupKey(setting.group, setting.key)))
    return;
  // insert reports true only the first time a key is seen, which limits each unknown key to one
  // warning.
  if (unknownWarned_.insert(setting.key).second)
    WarnUnknown(setting);
}

void Loader::WarnUnknown(const OptionSetting& setting) {
  // A tool key found outside [veldrano] gets this specific warning instead of a spelling
  // suggestion.
  if (std::ranges::find(kToolGroupKeys, setting.key) != std::end(kToolGroupKeys)) {
    Warn("option '" + setting.key + "' in " + Place(setting) +
         " ignored: the tool reads it from [veldrano] only");
    return;
  }
  // An empty result means no near key, so the "did you mean" part is left off.
  const std::string nearest = NearestOptionKey(setting.group, setting.key);
  Warn("unknown option '" + setting.key + "' in " + Place(setting) + " ignored" +
       (nearest.empty() ? "" : "; did you mean '" + nearest + "'?"));
}

// Applies a key honoured from any group; false when `setting` is no such key.
bool Loader::ApplyConnectionKey(const OptionSetting& setting) {
  ConnectionOptions& connection = configuration_->connection;
  if (const std::optional<BooleanKey> boolean = AsBooleanKey(setting.key)) {
    // A bare boolean key means on.
    std::optional<bool> on = true;
    if (setting.hasValue)
      on = ParseBoolean(setting.value);
    if (!on) {
      WarnInvalid(setting, kBooleanValues);
      return true;
    }
    // The value is flipped when the prefix negates. For example, "skip-ssl=0" gives false != true,
    // so ssl ends up on.
    const bool value = *on != boolean->negated;
    if (boolean->option == "ssl")
      connection.ssl = value;
    else
      connection.sslVerifyServerCert = value;
    // Recorded under the option, not the written key, so "skip-ssl" replaces an earlier "ssl"
    // line.
    Took(boolean->option, setting);
    return true;
  }
  for (const auto& [key, field] : kTextKeys) {
    if (setting.key != key)
      continue;
    // Without a value, Value has already warned; true is still returned so that Apply does not
    // treat the key as unknown.
    if (const std::string* value = Value(setting)) {
      connection.*field = *value;
      Took(key, setting);
    }
    return true;
  }
  if (setting.key == "port" || setting.key == "connect-timeout") {
    const std::string* text = Value(setting);
    if (text == nullptr)
      return true;
    const bool port = setting.key == "port";
    // A port is bounded by 65535; connect-timeout may take any unsigned value.
    const std::optional<unsigned> number = ParseUnsigned(*text, port ? kMaxPort : kMaxSeconds);
    if (!number) {
      WarnInvalid(setting, port ? kPortValues : kSecondsValues);
      return true;
    }
    if (port)
      connection.port = *number;
    else
      connection.connectTimeoutSeconds = *number;
    Took(setting.key, setting);
    return true;
  }
  if (setting.key == "protocol") {
    const std::string* text = Value(setting);
    if (text == nullptr)
      return true;
    if (EqualsIgnoringAsciiCase(*text, "tcp")) {
      connection.protocol = ConnectProtocol::kTcp;
    } else if (EqualsIgnoringAsciiCase(*text, "socket")) {
      connection.protocol = ConnectProtocol::kSocket;
    } else {
      WarnInvalid(setting, "tcp or socket");
      return true;
    }
    Took(setting.key, setting);
    return true;
  }
  // False lets Apply go on to the never-applied and tool keys.
  return false;
}

// Applies a key of the tool's own group; false when `setting` is no such key.
bool Loader::ApplyToolKey(const OptionSetting& setting) {
  const std::string& key = setting.key;
  // Any key outside this list returns false, so Apply can go on to judge it unknown.
  if (key != "read-timeout" && key != "write-timeout" && key != "text-encoding" &&
      key != "retries" && key != "log" && key != "outcome-table" && key != "outcome-deadline" &&
      key != "outcome-retention" && key != "outcome-purge") {
    return false;
  }
  const std::string* text = Value(setting);
  if (text == nullptr)
    return true;
  bool valid = true;
  // The default wording serves the two timeouts; every other branch sets its own.
  std::string_view allowed = kSecondsValues;
  if (key == "read-timeout" || key == "write-timeout") {
    const std::optional<unsigned> seconds = ParseUnsigned(*text, kMaxSeconds);
    valid = seconds.has_value();
    if (valid) {
      ConnectionOptions& connection = configuration_->connection;
      (key == "read-timeout" ? connection.readTimeoutSeconds : connection.writeTimeoutSeconds) =
          *seconds;
    }
  } else if (key == "text-encoding") {
    constexpr std::pair<std::string_view, TextEncoding> kEncodings[] = {
        {"auto", TextEncoding::kAuto},
        {"utf8", TextEncoding::kUtf8},
        {"cp1252", TextEncoding::kCp1252}};
    const auto found = std::ranges::find_if(
        kEncodings, [text](const auto& e) { return EqualsIgnoringAsciiCase(*text, e.first); });
    valid = found != std::end(kEncodings);
    allowed = "auto, utf8 or cp1252";
    if (valid)
      configuration_->textEncoding = found->second;
  } else if (key == "retries") {
    const std::optional<unsigned> retries = ParseUnsigned(*text, kMaxRetries);
    valid = retries.has_value();
    allowed = "0 to 10";
    if (valid)
      configuration_->retries = static_cast<int>(*retries);
  } else if (key == "outcome-table") {
    valid = IsTableName(*text);
    allowed = "a table name (letters, digits, _ and $), optionally DATABASE.TABLE";
    if (valid)
      configuration_->outcomeTable = *text;
  } else if (key == "outcome-purge") {
    // Only on and off are accepted here, not the 1/0/TRUE/FALSE forms the boolean connection keys
    // allow.
    const bool on = EqualsIgnoringAsciiCase(*text, "on");
    valid = on || EqualsIgnoringAsciiCase(*text, "off");
    allowed = "on or off";
    if (valid)
      configuration_->outcomePurge = on;
  } else if (key == "outcome-deadline" || key == "outcome-retention") {
    const bool deadline = key == "outcome-deadline";
    const std::optional<unsigned> number =
        ParseUnsigned(*text, deadline ? kMaxOutcomeDeadline : kMaxOutcomeRetention);
    // Zero parses but is refused, so both ranges start at 1.
    valid = number.has_value() && *number > 0;
    allowed = deadline ? "1 to 3600 seconds" : "1 to 3650 days";
    if (valid)
      (deadline ? configuration_->outcomeDeadlineSeconds : configuration_->outcomeRetentionDays) =
          *number;
  } else {
    // A relative path would depend on the working directory the caller happens to use.
    valid = *text == "syslog" || std::filesystem::path(*text).is_absolute();
    allowed = "syslog or an absolute path";
    if (valid)
      configuration_->log = *text;
  }
  // An invalid value records nothing, so the earlier value and its report line stand.
  if (valid)
    Took(key, setting);
  else
    WarnInvalid(setting, allowed);
  return true;
}

// Runs after all file settings, so a non-empty variable overrides them; an empty one changes
// nothing.
void Loader::ApplyEnvironment(const ConnectionEnvironment& environment) {
  ConnectionOptions& connection = configuration_->connection;
  if (!environment.unixPort.empty()) {
    connection.socket = environment.unixPort;
    // Recorded under "socket", so it replaces the line of any file setting for the socket.
    Took("socket", "socket=" + environment.unixPort + " (MYSQL_UNIX_PORT)");
  }
  if (!environment.tcpPort.empty()) {
    // A port outside 0..65535, or one that is not plain digits, is warned about and leaves the
    // file's port in place.
    if (const std::optional<unsigned> port = ParseUnsigned(environment.tcpPort, kMaxPort)) {
      connection.port = *port;
      Took("port", "port=" + environment.tcpPort + " (MYSQL_TCP_PORT)");
    } else {
      Warn("invalid value '" + environment.tcpPort +
           "' in MYSQL_TCP_PORT: " + std::string(kPortValues) + "; ignored");
    }
  }
}

}  // namespace

void LoadClientConfiguration(const OptionFileSet& options, const ConnectionEnvironment& environment,
                             ClientConfiguration* configuration) {
  *configuration = ClientConfiguration();
  Loader loader(configuration);
  for (const std::string& problem : options.problems)
    loader.Warn(problem);
  for (const OptionSetting& setting : options.settings)
    loader.Apply(setting);
  loader.ApplyEnvironment(environment);
  loader.Finish();
}

}  // namespace veldrano
