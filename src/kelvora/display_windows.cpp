// A Windows desktop session always has its display.
#include "kelvora/display.h"

namespace kv::app {

std::string noDisplayMessage(const std::vector<std::string_view>&) {
    return {};
}

}  // namespace kv::app
