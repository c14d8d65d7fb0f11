// See page_content.h.

#include "hwconfig/page_content.h"

#include "hwconfig/adapter_card.h"
#include "hwconfig/hardware_cards.h"
#include "catalog/format_text.h"
#include "catalog/i18n.h"

namespace kv::hwconfig {

namespace {

using kv::catalog::tr;

// Puts the error's own text, untranslated, into the translated message for that section.
std::string errorMessage(const Error& error, const char* errorKey, std::string_view lang) {
    return kv::catalog::fillFormat(tr(lang, errorKey), {error.text()});
}

// One card per item, or the empty-list message when there is none.
template <class List, class Build>
void addListCards(PageSection& section, const List& items, const char* emptyKey,
                  std::string_view lang, Build build) {
    // With no items the loop below does nothing, so a section ends up with either the message or
    // cards, not both.
    if (items.empty()) {
        section.message = tr(lang, emptyKey);
    }
    for (const auto& item : items) {
        section.cards.push_back(build(item, lang));
    }
}

}  // namespace

// Each result is handled by itself, so one failed inventory leaves the other sections intact. A
// result is dereferenced only after its ok() test.
std::vector<PageSection> pageSections(const LoadResult& load, std::string_view lang) {
    // The four sections exist from the start, and their index is their place on the page:
    // processor, memory, storage, adapters.
    std::vector<PageSection> sections(4);
    sections[0].title = tr(lang, "hwconfig_cpu_title");
    if (load.cpu.ok()) {
        sections[0].cards.push_back(buildCPUCard(*load.cpu, lang));
    } else {
        sections[0].message = errorMessage(load.cpu.error(), "hwconfig_cpu_error", lang);
    }

    sections[1].title = tr(lang, "hwconfig_mem_title");
    if (load.memory.ok()) {
        sections[1].cards.push_back(buildMemoryCard(*load.memory, lang));
    } else {
        sections[1].message = errorMessage(load.memory.error(), "hwconfig_mem_error", lang);
    }

    sections[2].title = tr(lang, "hwconfig_storage_title");
    if (load.storage.ok()) {
        // A successful load with no disks is not an error and gets its own message. The builder is
        // passed as a function and called with each disk and the language.
        addListCards(sections[2], load.storage->Disks, "hwconfig_storage_no_disks", lang,
                     buildDiskCard);
    } else {
        sections[2].message = errorMessage(load.storage.error(), "hwconfig_storage_error", lang);
    }

    sections[3].title = tr(lang, "hwconfig_net_title");
    if (load.adapters.ok()) {
        // Adapters follow the same path as disks, with buildAdapterCard making the cards.
        addListCards(sections[3], *load.adapters, "netconfig_no_adapters", lang, buildAdapterCard);
    } else {
        sections[3].message = errorMessage(load.adapters.error(), "netconfig_error", lang);
    }
    return sections;
}

}  // namespace kv::hwconfig
