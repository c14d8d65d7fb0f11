/*
 * Picks one of two built-in font sets by an environment variable and makes fontconfig use it
 * alone. The chosen row of a table is checked against the disk, rendered as XML in one string and
 * written to a scratch folder, whose file path then goes into the environment. The checks come
 * first, so a bad choice ends the process before anything is written.
 */
#include "test_fonts.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace kv::testsupport {

namespace {

struct FontSet {
    std::string name;
    std::vector<std::string> folders;  // where its files are
    std::string sans, serif, mono;     // the families the generic names map to
    std::string fallback;              // for what the first choices lack
};

// The name is the lookup key. One fallback serves sans, serif and mono alike.
const FontSet kSets[] = {
    {"dejavu",
     {"/usr/share/fonts/truetype/dejavu"},
     "DejaVu Sans",
     "DejaVu Serif",
     "DejaVu Sans Mono",
     "DejaVu Sans"},
    {"liberation-noto",
     {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/noto",
      "/usr/share/fonts/truetype/dejavu"},
     "Liberation Sans",
     "Liberation Serif",
     "Noto Sans Mono",
     "DejaVu Sans"},
};

// Strong binding ranks both families as if asked for by name; weakly bound ones could lose to a
// font that better covers the language. Names enter the XML unescaped, so they must hold no markup
// characters.
std::string alias(const std::string& family, const std::string& first, const std::string& then) {
    return "  <alias binding=\"strong\"><family>" + family + "</family><prefer><family>" + first +
           "</family><family>" + then + "</family></prefer></alias>\n";
}

// Includes no other configuration file, so only the set's own folders are searched.
std::string configuration(const FontSet& set, const std::filesystem::path& cache) {
    std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
        "<fontconfig>\n";
    for (const std::string& folder : set.folders) {
        xml += "  <dir>" + folder + "</dir>\n";
    }
    xml += "  <cachedir>" + cache.string() + "</cachedir>\n";
    for (const char* sans : {"sans-serif", "Sans Serif", "sans", "Sans"}) {
        xml += alias(sans, set.sans, set.fallback);
    }
    for (const char* serif : {"serif", "Serif"}) {
        xml += alias(serif, set.serif, set.fallback);
    }
    for (const char* mono : {"monospace", "Monospace", "mono"}) {
        xml += alias(mono, set.mono, set.fallback);
    }
    // Any other family asked for: the set's sans, then the fallback.
    xml += "  <match target=\"pattern\"><edit name=\"family\" mode=\"append_last\"><string>" +
           set.sans + "</string><string>" + set.fallback + "</string></edit></match>\n";
    xml += "</fontconfig>\n";
    return xml;
}

// Being noreturn, it lets the caller dereference the set after its null check.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "test fonts: %s\n", message.c_str());
    std::exit(2);
}

}  // namespace

void useTestFontSet() {
    const char* chosen = std::getenv("KELVORA_TEST_FONTS");
    // Unset and empty both mean the default.
    const std::string name = chosen != nullptr && *chosen != '\0' ? chosen : "dejavu";
    const FontSet* set = nullptr;
    for (const FontSet& s : kSets) {
        if (s.name == name) {
            set = &s;
        }
    }
    if (set == nullptr) {
        // The names listed here are typed by hand; keep them in step with kSets.
        fail("unknown font set '" + name + "' (dejavu, liberation-noto)");
    }
    for (const std::string& folder : set->folders) {
        if (!std::filesystem::is_directory(folder)) {
            fail(folder + " is missing: bash scripts/setup.sh installs the fonts of set " + name);
        }
    }
    // Lives as long as the process: fontconfig reads the file and keeps its cache there.
    static const ScratchDir folder("fonts");
    const std::string file =
        folder.write("fonts.conf", configuration(*set, folder.path() / "cache"));
    // The 1 replaces any value inherited from the caller's environment.
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

}  // namespace kv::testsupport
