#include "discovery/test_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kv::discovery::testing {

namespace fs = std::filesystem;

TempFile::TempFile(const std::string& name) {
    static int counter = 0;
    const fs::path dir = fs::temp_directory_path() / "jackprobe-decode-test";
    fs::create_directories(dir);
    path_ = (dir / (std::to_string(++counter) + "-" + name)).string();
}

TempFile::~TempFile() {
    std::error_code ec;
    fs::remove(path_, ec);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::string golden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(DISCOVERY_GOLDEN_DIR) + "/" + name;
    const char* update = std::getenv("JACKPROBE_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << actual;
    }
    return readFile(path);
}

}  // namespace kv::discovery::testing
