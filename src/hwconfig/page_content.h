#pragma once
// The page of the configuration window after a load: the processor, memory, storage and
// adapter sections in this order, each a title followed by its cards, or by one message
// (the inventory's error, or that it found nothing).

#include <string>
#include <string_view>
#include <vector>

#include "hwconfig/card_content.h"
#include "hwconfig/inventory_load.h"

namespace kv::hwconfig {

struct PageSection {
    std::string title;
    std::string message;  // shown in place of cards when not empty
    std::vector<CardContent> cards;
};

std::vector<PageSection> pageSections(const LoadResult& load, std::string_view lang);

}  // namespace kv::hwconfig
