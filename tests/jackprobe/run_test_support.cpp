/*
 * Builds expected text for comparisons, reading stored outputs from disk but composing the banner
 * in code.
 */
#include "run_test_support.h"

#include "jackprobe/version.h"
#include "support/files.h"

namespace jackprobe::runtest {

std::string golden(const std::string& name) {
    return kv::testsupport::readFile(std::string(JACKPROBE_RUN_GOLDEN_DIR) + "/" + name);
}

std::string bannerBlock() {
    // Version and year come from the version constants, so a version bump needs no edit here.
    return "Jackprobe " + std::string(version::Version) + " " + std::string(version::BuildYear) +
           " Kelvora https://kelvora.example/jackprobe\n"
           "LLDP/CDP diagnostics tool - identifies switch name, port, and VLAN via network "
           "packet capture\n\n";
}

}  // namespace jackprobe::runtest
