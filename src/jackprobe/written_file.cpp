// What a written file does the same on every platform: moving it and closing it when it
// goes. Opening, writing and closing are the platform's.
#include "jackprobe/written_file.h"

#include <utility>

namespace jackprobe {

WrittenFile::WrittenFile(WrittenFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

WrittenFile& WrittenFile::operator=(WrittenFile&& other) noexcept {
    if (this != &other) {
        (void)close();
        handle_ = std::exchange(other.handle_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

WrittenFile::~WrittenFile() {
    (void)close();
}

}  // namespace jackprobe
