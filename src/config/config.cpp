/*
 * Turns an INI file into one AppConfig. Load picks the path, loadFrom reads the file and refuses
 * one with too many links, and fromIni lays the values over a record that starts with the
 * defaults. An error in loadFrom discards the whole file, while an empty or malformed value in
 * fromIni affects just its own setting. Words such as the language or the log level are stored
 * here without a check.
 */
#include "config/config.h"

#include "common/environment.h"
#include "common/text.h"
#include "config/config_ini.h"

namespace kv::config {

AppConfig defaultConfig() {
    return AppConfig{};
}

std::string configPath() {
    std::string path = kv::getEnv(kConfigPathVariable);
    // A path from the environment is taken as it is, without testing that the file exists, and the
    // other places are then not searched.
    return path.empty() ? chooseConfigPath(systemConfigPath()) : path;
}

std::string chooseConfigPath(const std::string& systemFile) {
    const std::string workingFile(kDefaultConfigFile);
    if (!isExistingFile(workingFile) && !systemFile.empty() && isExistingFile(systemFile)) {
        return systemFile;
    }
    return workingFile;
}

std::pair<AppConfig, Status> Load() {
    return loadFrom(configPath());
}

std::pair<AppConfig, Status> loadFrom(const std::string& path) {
    Result<IniFile> file = readIniFile(path);
    if (!file) {
        return {defaultConfig(), file.error()};
    }
    // Must come before fromIni, which stops at the limit without an error: 65 keys are refused
    // here instead of losing a link silently. Every key of the section counts, even one whose
    // value is no proper link.
    if (const IniSection* links = file->section("support.links");
        links != nullptr && links->keys().size() > kMaxSupportLinks) {
        return {defaultConfig(),
                Error(path + ": [support.links] holds " +
                          decimal(static_cast<long long>(links->keys().size())) +
                          " links, more than the " +
                          decimal(static_cast<long long>(kMaxSupportLinks)) + " allowed",
                      std::string(kConfigErrorLimit))};
    }
    return {fromIni(*file), Status()};
}

namespace {

std::string orDefault(std::string value, std::string_view fallback) {
    return value.empty() ? std::string(fallback) : value;
}

}  // namespace

AppConfig fromIni(const IniFile& file) {
    AppConfig c = defaultConfig();

    // The fallback passed in is the field itself, which still holds its default, so the defaults
    // are written down in one place only.
    c.Language = orDefault(file.value("global", "language"), c.Language);
    // An unknown word counts as false here, the same as an explicit "no".
    c.CreateDesktopShortcut =
        parseBoolWord(file.value("global", "create_desktop_shortcut")).value_or(false);

    // The fields set without orDefault have an empty default, so an empty value needs no special
    // case.
    c.Support.ProviderName = file.value("support", "provider_name");
    c.Support.Phones = splitAndTrim(file.value("support", "phones"));
    c.Support.TicketURL = file.value("support", "ticket_url");
    c.Support.SelfServiceURL = file.value("support", "self_service_url");
    if (const IniSection* links = file.section("support.links")) {
        for (const IniKey& key : links->keys()) {
            // Counts accepted links, not keys, so entries skipped below use up no place. It bounds
            // the list for callers that pass a parsed file without going through loadFrom.
            if (c.Support.ExtraLinks.size() == kMaxSupportLinks) {
                break;
            }
            auto [label, url] = parseLabelURL(file.resolve(*links, key));
            // A link needs both parts: "Help|" has an empty URL and is left out without an error.
            if (!label.empty() && !url.empty()) {
                c.Support.ExtraLinks.push_back(
                    SupportLink{std::move(label), std::move(url), key.name});
            }
        }
    }

    c.DNS.TestHosts = splitAndTrim(file.value("dns", "test_hosts"));

    c.Logging.Level = orDefault(file.value("logging", "level"), c.Logging.Level);
    c.Logging.Format = orDefault(file.value("logging", "format"), c.Logging.Format);
    c.Logging.Output = orDefault(file.value("logging", "output"), c.Logging.Output);
    c.Logging.FilePath = file.value("logging", "file_path");
    c.Logging.IncludeStacktrace = file.value("logging", "include_stacktrace");
    c.Logging.RedactKeys = file.value("logging", "redact_keys");
    return c;
}

std::pair<std::string, std::string> parseLabelURL(std::string_view v) {
    const std::size_t bar = v.find('|');
    if (bar == std::string_view::npos) {
        return {};
    }
    // "Portal | a|b" gives "Portal" and "a|b". With the bar as the last character, bar + 1 equals
    // the size and the second part is empty.
    return {std::string(trimSpace(v.substr(0, bar))), std::string(trimSpace(v.substr(bar + 1)))};
}

// The match is exact, with no trimming or case folding, so "tRUE" is unknown. Unknown stays
// distinct from false, which leaves the choice of a default to the caller.
std::optional<bool> parseBoolWord(std::string_view s) {
    static constexpr std::string_view kTrue[] = {"1",   "t",   "T",   "true", "TRUE", "True", "y",
                                                 "YES", "yes", "Yes", "ON",   "on",   "On"};
    static constexpr std::string_view kFalse[] = {"0",  "f",  "F",  "false", "FALSE", "False", "n",
                                                  "NO", "no", "No", "OFF",   "off",   "Off"};
    for (std::string_view w : kTrue) {
        if (s == w) {
            return true;
        }
    }
    for (std::string_view w : kFalse) {
        if (s == w) {
            return false;
        }
    }
    return std::nullopt;
}

}  // namespace kv::config
