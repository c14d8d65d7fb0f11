#pragma once
// The desktop program's configuration: the record read once from the INI file at
// start-up, and the rules that turn the file's values into it.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"

namespace kv::config {

class IniFile;

// The environment variable that names the configuration file.
inline constexpr std::string_view kConfigPathVariable = "KELVORA_INI_PATH";
// The file read when the variable is unset or empty, relative to the working directory.
inline constexpr std::string_view kDefaultConfigFile = "kelvora.ini";

struct SupportLink {
    std::string Label;
    std::string URL;
    std::string Key = {};  // the key of [support.links] it was read from (none: not from a file)

    bool operator==(const SupportLink&) const = default;
};

struct SupportConfig {
    std::string ProviderName;
    std::vector<std::string> Phones;
    std::string TicketURL;
    std::string SelfServiceURL;
    std::vector<SupportLink> ExtraLinks;

    bool operator==(const SupportConfig&) const = default;
};

struct DNSConfig {
    std::vector<std::string> TestHosts;

    bool operator==(const DNSConfig&) const = default;
};

// Stored as written; only the logger interprets these (through the environment).
struct LoggingConfig {
    std::string Level = "info";
    std::string Format = "text";
    std::string Output = "file";
    std::string FilePath;
    std::string IncludeStacktrace;
    std::string RedactKeys;

    bool operator==(const LoggingConfig&) const = default;
};

struct AppConfig {
    std::string Language = "en";
    bool CreateDesktopShortcut = false;
    SupportConfig Support;
    DNSConfig DNS;
    LoggingConfig Logging;

    bool operator==(const AppConfig&) const = default;
};

// The most extra links a file may give; a file with more is refused as a whole.
inline constexpr std::size_t kMaxSupportLinks = 64;
// Error code of a file refused for giving more than kMaxSupportLinks links.
inline constexpr std::string_view kConfigErrorLimit = "config_limit";

// The record with every default: English, logging "info"/"text"/"file", the rest empty.
AppConfig defaultConfig();

// Reads the configuration file (configPath()). Always returns a usable record: on any
// error (missing, unreadable, syntax error, past a bound of the reader or more than
// kMaxSupportLinks links) the defaults as a whole together with the error.
std::pair<AppConfig, Status> Load();

// As Load, for the file at `path` (UTF-8).
std::pair<AppConfig, Status> loadFrom(const std::string& path);

// The path Load reads: KELVORA_INI_PATH when it is set and not empty; otherwise
// chooseConfigPath(systemConfigPath()).
std::string configPath();

// Without KELVORA_INI_PATH: "kelvora.ini" when the working directory has that file, else
// `systemFile` when it names a file that exists, else "kelvora.ini" (whose reading then
// fails with the usual error).
std::string chooseConfigPath(const std::string& systemFile);

// The file that configures the program for every user of the computer:
// /etc/kelvora/kelvora.ini; on Windows %PROGRAMDATA%\Kelvora\kelvora.ini (empty when
// PROGRAMDATA is not set).
std::string systemConfigPath();

// Whether `path` (UTF-8) names something that exists and is not a directory.
bool isExistingFile(const std::string& path);

// The record for a parsed file: its known sections and keys over the defaults (at most
// kMaxSupportLinks links).
AppConfig fromIni(const IniFile& file);

// "label|url": split at the first "|" (later bars stay in the URL), both parts trimmed.
// Two empty texts when there is no "|".
std::pair<std::string, std::string> parseLabelURL(std::string_view v);

// The boolean words ("1", "t", "true", "yes", "on", ... and their false forms, in the
// spellings lower, upper and title case); nothing for any other text.
std::optional<bool> parseBoolWord(std::string_view s);

}  // namespace kv::config
