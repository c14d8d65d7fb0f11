// Fuzzes the configuration file: the INI reader, the "%(name)s" replacement of every
// value and the record built from the known sections.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <spanstream>
#include <string>

#include "config/config.h"
#include "config/config_check.h"
#include "config/config_ini.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv::config;
    const std::string_view text = kv::fuzz::asText(data, size);
    // One stream for every input: setting up a stream's locale costs more than reading
    // most inputs.
    static std::ispanstream in(std::span<const char>{});
    in.clear();
    in.span(std::span<const char>(text.data(), text.size()));
    kv::Result<IniFile> file = parseIni(in, "fuzz.ini");
    if (!file) {
        const kv::Error& e = file.error();
        FUZZ_CHECK(e.code() == kIniErrorSyntax || e.code() == kIniErrorRead ||
                   e.code() == kIniErrorLimit);
        FUZZ_CHECK(e.text().starts_with("fuzz.ini: "));
        return 0;
    }
    FUZZ_CHECK(file->sections().front()->name() == kIniDefaultSection);
    // An accepted file costs at most the total bound in replacements.
    std::size_t expanded = 0;
    std::size_t entries = 0;
    for (const auto& section : file->sections()) {
        entries += 1 + section->keys().size();
        FUZZ_CHECK(file->section(section->name()) == section.get());
        for (const IniKey& key : section->keys()) {
            FUZZ_CHECK(section->find(key.name) == &key);
            const std::string value = file->resolve(*section, key);
            // A value grows by its replacements up to a bound; without a reference it
            // stays as written.
            FUZZ_CHECK(value.size() <= std::max(kIniMaxExpandedBytes, key.value.size()));
            FUZZ_CHECK(kv::fuzz::contains(key.value, "%(") || value == key.value);
            if (value != key.value) {
                expanded += value.size();
            }
        }
    }
    FUZZ_CHECK(expanded <= kIniMaxTotalExpandedBytes);
    FUZZ_CHECK(entries <= kIniMaxEntries);
    const AppConfig config = fromIni(*file);
    FUZZ_CHECK(config.Support.ExtraLinks.size() <= kMaxSupportLinks);
    for (const SupportLink& link : config.Support.ExtraLinks) {
        FUZZ_CHECK(!link.Label.empty() && !link.URL.empty());
    }
    for (const auto* list : {&config.Support.Phones, &config.DNS.TestHosts}) {
        for (const std::string& item : *list) {
            FUZZ_CHECK(!item.empty() && item.find(',') == std::string::npos);
        }
    }
    for (const ConfigProblem& problem : checkValues(config)) {
        FUZZ_CHECK(!problem.value.empty() && !problem.used.empty());
    }
    return 0;
}
