#include "logging/env_guard.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "common/environment.h"

namespace kv::logging::testing {

EnvGuard::EnvGuard(std::span<const std::string_view> names) {
    for (std::string_view n : names) {
        unset(n);
    }
}

EnvGuard::~EnvGuard() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second.empty()) {
            unsetEnv(it->first);
        } else {
            setEnv(it->first, it->second);
        }
    }
}

void EnvGuard::remember(std::string_view name) {
    for (const auto& s : saved_) {
        if (s.first == name) {
            return;
        }
    }
    saved_.emplace_back(std::string(name), getEnv(name));
}

void EnvGuard::set(std::string_view name, std::string_view value) {
    remember(name);
    setEnv(name, value);
}

void EnvGuard::unset(std::string_view name) {
    remember(name);
    unsetEnv(name);
}

ScratchDir::ScratchDir() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() /
            ("kvlog-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchDir::str(std::string_view child) const {
    std::filesystem::path p = child.empty() ? path_ : path_ / std::filesystem::path(child);
    p.make_preferred();
    const std::u8string u8 = p.u8string();
    return std::string(u8.begin(), u8.end());
}

std::string ScratchDir::makeFile(std::string_view name, std::string_view content) const {
    std::ofstream(path_ / std::filesystem::path(name), std::ios::binary) << content;
    return str(name);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool hasStandardLogPrefix(std::string_view line) {
    static constexpr std::string_view kShape = "dddd/dd/dd dd:dd:dd ";
    if (line.size() < kShape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        if (kShape[i] == 'd' ? (line[i] < '0' || line[i] > '9') : line[i] != kShape[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace kv::logging::testing
