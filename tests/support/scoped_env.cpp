/*
 * Remembers a variable's state before changing it, so objects for the same name must go in reverse
 * order of their making.
 */
#include "support/scoped_env.h"

#include "common/environment.h"

namespace kv::testsupport {

// name_ is declared before saved_, so the lookup can already use it.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), saved_(lookupEnv(name_)) {
    if (value) {
        setEnv(name_, *value);
    } else {
        unsetEnv(name_);
    }
}

ScopedEnv::~ScopedEnv() {
    if (saved_) {
        setEnv(name_, *saved_);
    } else {
        unsetEnv(name_);
    }
}

std::string pathWithFolderFirst(std::string_view folder) {
#ifdef _WIN32
    constexpr char kSeparator = ';';
#else
    constexpr char kSeparator = ':';
#endif
    return std::string(folder) + kSeparator + getEnv("PATH");
}

}  // namespace kv::testsupport
