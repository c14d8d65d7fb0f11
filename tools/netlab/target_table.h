#pragma once
// The far hosts of the lab: each one an address that answers pings after its own delay,
// or not at all while it is silenced; and the text commands that change them while the
// lab runs ("delay google 80", "silence 1.1.1.1", "restore google", "show").

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "icmp_echo.h"

namespace kv::netlab {

// Longest delay a far host may be given (one minute).
inline constexpr std::chrono::milliseconds kMaxDelay{60'000};

struct FarHost {
    std::string name;  // short name used in commands: lower-case letters, digits, "-"
    IPv4 address{};
    std::chrono::milliseconds delay{0};
    bool silent = false;
    std::uint64_t requests = 0;  // echo requests that reached it
    std::uint64_t replies = 0;   // replies sent back
};

// "name=address/milliseconds", as given on the responder's command line.
Result<FarHost> parseFarHost(std::string_view spec);

class FarHostTable {
  public:
    // Adds a host; an error when its name or address is already taken.
    Status add(FarHost host);
    // The host holding `address`, or null.
    FarHost* byAddress(const IPv4& address);
    // The host named `nameOrAddress` (its name or its dotted address), or null.
    FarHost* find(std::string_view nameOrAddress);
    const std::vector<FarHost>& hosts() const { return hosts_; }

  private:
    std::vector<FarHost> hosts_;
};

// Runs one control command and returns the answer: a first line "ok" or "error: ...",
// then for "show" one line per host.
std::string runCommand(FarHostTable& table, std::string_view line);

}  // namespace kv::netlab
