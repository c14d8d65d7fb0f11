// What reading a configuration file may cost: files of up to the reader's 4 MB built to
// expand, each loaded while every allocation of the process is counted. None may hold
// more than a few tens of MB at once (once, a 466 KB file took 1.48 GB).

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include "config/config.h"
#include "config/config_ini.h"
#include "config/test_env.h"
#include "support/test_values.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Every block carries its size in front, so that a plain delete can count it off.
constexpr std::size_t kHeader = alignof(std::max_align_t);

}  // namespace

void* operator new(std::size_t n) {
    auto* block = static_cast<unsigned char*>(std::malloc(n + kHeader));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *reinterpret_cast<std::size_t*>(block) = n;
    const std::size_t now = liveBytes += n;
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return block + kHeader;
}

void operator delete(void* p) noexcept {
    if (p == nullptr) {
        return;
    }
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    liveBytes -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace kv::config {
namespace {

constexpr std::size_t kMaxCost = 32 * 1024 * 1024;

using test_values::numbered;

// Fills `text` with lines made by `line(i)` while the file stays within the reader's
// bounds of bytes and of keys.
template <class Line>
std::string upToTheFileBound(std::string text, Line line) {
    for (std::size_t i = 0; i + 8 < kIniMaxEntries; ++i) {
        std::string next = line(i);
        if (text.size() + next.size() > kIniMaxFileBytes) {
            break;
        }
        text += next;
    }
    return text;
}

TEST(ConfigCostTest, FilesBuiltToExpandStayWithinTensOfMegabytes) {
    const std::string big = "big = " + std::string(kIniMaxExpandedBytes - 1000, 'x') + "\n";
    // Every link names a part of 1/72 of the total bound: together just under it.
    std::string sixtyFourLinks =
        "part = " + std::string(kIniMaxTotalExpandedBytes / 72, 'p') + "\n[support.links]\n";
    for (std::size_t i = 0; i < kMaxSupportLinks; ++i) {
        sixtyFourLinks += numbered("l", i) + " = L|%(part)s\n";
    }
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } cases[] = {
        {"links_naming_one_long_value",
         upToTheFileBound(big + "[support.links]\n",
                          [](std::size_t i) { return numbered("l", i) + " = L|%(big)s\n"; }),
         false},
        {"keys_naming_one_long_value",
         upToTheFileBound(big + "[s]\n",
                          [](std::size_t i) { return numbered("k", i) + " = %(big)s %(big)\n"; }),
         false},
        {"many_short_keys",
         upToTheFileBound("[s]\n", [](std::size_t i) { return numbered("k", i) + "=v\n"; }), true},
        {"too_many_short_keys",
         [] {
             std::string text = "[s]\n";
             while (text.size() + 16 < kIniMaxFileBytes) {
                 text += numbered("k", text.size()) + "=v\n";
             }
             return text;
         }(),
         false},
        {"long_literal_values",
         upToTheFileBound("[s]\n",
                          [](std::size_t i) {
                              return numbered("k", i) + " = `" + std::string(1100, 'y') + "`\n";
                          }),
         true},
        {"one_literal_of_four_megabytes_naming_itself",
         [] {
             std::string text = "[s]\nk = `%(k)s\n";
             while (text.size() + 2002 < kIniMaxFileBytes) {
                 text += std::string(1000, 'z') + "\n";
             }
             return text + "`\n";
         }(),
         true},
        {"doubling_chain",
         upToTheFileBound("k0 = xxxxxxxxxxxxxxxx\n",
                          [](std::size_t i) {
                              const std::string before = numbered("%(k", i) + ")s";
                              return numbered("k", i + 1) + " = " + before + before + "\n";
                          }),
         false},
        {"sixty_four_links_near_the_total_bound", sixtyFourLinks, true},
    };
    testing::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.write("cost.ini", c.text);
        const std::size_t before = liveBytes.load();
        peakBytes = before;
        {
            auto [cfg, status] = loadFrom(path);
            EXPECT_EQ(status.ok(), c.accepted) << c.name;
            std::cout << c.name << ": " << c.text.size() / 1024 << " KB file, "
                      << (status.ok() ? "accepted" : status.error().text().substr(0, 100))
                      << ", peak " << (peakBytes.load() - before) / 1024 << " KB\n";
        }
        EXPECT_LT(peakBytes.load() - before, kMaxCost) << c.name;
    }
}

}  // namespace
}  // namespace kv::config
