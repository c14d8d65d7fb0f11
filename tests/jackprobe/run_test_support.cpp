#include "run_test_support.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "jackprobe/version.h"

namespace jackprobe::runtest {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& label) {
    std::random_device random;
    path_ = fs::temp_directory_path() /
            ("jackprobe-run-test-" + label + "-" + std::to_string(random()));
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void setEnv(const std::string& name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name.c_str(), value.c_str());
#else
    setenv(name.c_str(), value.c_str(), 1);
#endif
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str()); old != nullptr) {
        saved_ = old;
    }
    setEnv(name_, value);
}

ScopedEnv::~ScopedEnv() {
    if (saved_) {
        setEnv(name_, *saved_);
        return;
    }
#ifdef _WIN32
    _putenv_s(name_.c_str(), "");  // an empty value removes the variable
#else
    unsetenv(name_.c_str());
#endif
}

std::string golden(const std::string& name) {
    return readFile(std::string(JACKPROBE_RUN_GOLDEN_DIR) + "/" + name);
}

std::string bannerBlock() {
    return "Jackprobe " + std::string(version::Version) + " " + std::string(version::BuildYear) +
           " Kelvora https://kelvora.example/jackprobe\n"
           "LLDP/CDP diagnostics tool - identifies switch name, port, and VLAN via network "
           "packet capture\n\n";
}

}  // namespace jackprobe::runtest
