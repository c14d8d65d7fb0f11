/*
 * Copies the interface names out of the array that if_nameindex allocates.
 */
#include <net/if.h>

#include "jackprobe/interface_names.h"

namespace jackprobe {

std::vector<std::string> interfaceNames() {
    std::vector<std::string> names;
    struct if_nameindex* list = ::if_nameindex();
    if (list == nullptr) {
        return names;
    }
    // The array carries no count; an entry with index 0 and a null name ends it.
    for (const struct if_nameindex* i = list; i->if_index != 0 && i->if_name != nullptr; ++i) {
        names.emplace_back(i->if_name);
    }
    ::if_freenameindex(list);
    return names;
}

}  // namespace jackprobe
