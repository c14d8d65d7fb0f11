/*
 * Parses host specifications, keeps the hosts in a vector and runs the text commands on them. The
 * command line and the control commands share the same address and delay parsers, so both obey the
 * same limits. Lookups return pointers into the vector, which a later add may invalidate.
 * runCommand reports success and failure alike as text, and the control client derives its exit
 * status from the first line.
 */
#include "target_table.h"

#include <algorithm>
#include <charconv>

#include "common/text.h"
#include "common/ip_address.h"

namespace kv::netlab {

namespace {

// The narrow alphabet keeps a name to one word in a command, keeps it clear of the '=' and '/'
// separators, and, having no dot, stops it from looking like a dotted address.
bool validName(std::string_view name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

Result<IPv4> parseIPv4(std::string_view text) {
    auto ip = IPAddress::parse(text);
    if (!ip || !ip->is4()) {
        return Error("not an IPv4 address: " + quote(text));
    }
    return ip->v4Bytes();
}

Result<std::chrono::milliseconds> parseDelay(std::string_view text) {
    // Parsing stops at the first character that does not fit, so the end must be checked too:
    // "80ms" yields 80 but stops at the m and is refused. Overflow shows up in `ec`, "-5" fails
    // the sign check, and 60000 is the largest value accepted.
    long long ms = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || ms < 0 ||
        ms > kMaxDelay.count()) {
        return Error("delay must be a whole number of milliseconds from 0 to " +
                     decimal(kMaxDelay.count()) + ": " + quote(text));
    }
    return std::chrono::milliseconds(ms);
}

std::string addressText(const IPv4& a) {
    return IPAddress::v4(a[0], a[1], a[2], a[3]).toString();
}

std::string padded(std::string text, std::size_t width) {
    // Pads only; longer text is returned whole.
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
    return text;
}

std::string describe(const FarHost& h) {
    return padded(h.name, 12) + padded(addressText(h.address), 16) +
           padded(decimal(h.delay.count()) + " ms", 10) +
           padded(h.silent ? "silent" : "answering", 11) + decimal(h.requests) + " requests, " +
           decimal(h.replies) + " replies";
}

}  // namespace

Result<FarHost> parseFarHost(std::string_view spec) {
    const std::size_t eq = spec.find('=');
    const std::size_t slash = spec.rfind('/');
    // A slash before the equals sign is refused, which also keeps the length computed below from
    // wrapping. With '=' at 6 and '/' at 14, the address is the 14 - 6 - 1 = 7 characters from
    // position 7.
    if (eq == std::string_view::npos || slash == std::string_view::npos || slash < eq) {
        return Error("far host must read name=address/milliseconds: " + quote(spec));
    }
    FarHost host;
    host.name = std::string(spec.substr(0, eq));
    if (!validName(host.name)) {
        return Error("far host name must be lower-case letters, digits or '-': " +
                     quote(host.name));
    }
    auto address = parseIPv4(spec.substr(eq + 1, slash - eq - 1));
    if (!address) {
        return address.error();
    }
    auto delay = parseDelay(spec.substr(slash + 1));
    if (!delay) {
        return delay.error();
    }
    host.address = *address;
    host.delay = *delay;
    return host;
}

Status FarHostTable::add(FarHost host) {
    for (const FarHost& h : hosts_) {
        // Refusing a clash in either field means that a lookup by name or by address has at most
        // one match.
        if (h.name == host.name || h.address == host.address) {
            return Error("far host " + host.name + " (" + addressText(host.address) +
                         ") clashes with " + h.name + " (" + addressText(h.address) + ")");
        }
    }
    hosts_.push_back(std::move(host));
    return {};
}

FarHost* FarHostTable::byAddress(const IPv4& address) {
    auto it = std::find_if(hosts_.begin(), hosts_.end(),
                           [&](const FarHost& h) { return h.address == address; });
    return it == hosts_.end() ? nullptr : &*it;
}

FarHost* FarHostTable::find(std::string_view nameOrAddress) {
    for (FarHost& h : hosts_) {
        if (h.name == nameOrAddress) {
            return &h;
        }
    }
    // Text that is neither a known name nor a valid address ends as null, not as a parse error.
    if (auto address = parseIPv4(nameOrAddress)) {
        return byAddress(*address);
    }
    return nullptr;
}

std::string runCommand(FarHostTable& table, std::string_view line) {
    // The words are views into `line`, which must stay alive while they are used. Empty pieces
    // from repeated spaces are skipped, so extra spacing does not change the word count.
    std::vector<std::string_view> words;
    for (std::string_view w : splitAll(trimSpace(line), " ")) {
        if (!w.empty()) {
            words.push_back(w);
        }
    }
    if (words.empty()) {
        return "error: empty command\n";
    }
    const std::string_view verb = words[0];
    if (verb == "show" && words.size() == 1) {
        std::string out = "ok\n";
        for (const FarHost& h : table.hosts()) {
            out += describe(h) + "\n";
        }
        return out;
    }
    const bool takesDelay = verb == "delay";
    if (!takesDelay && verb != "silence" && verb != "restore") {
        return "error: unknown command " + quote(verb) + " (delay, silence, restore, show)\n";
    }
    // The count includes the verb: delay google 80 is three words, silence google two.
    if (words.size() != (takesDelay ? 3u : 2u)) {
        return "error: usage: " +
               (takesDelay ? std::string("delay <host> <milliseconds>")
                           : std::string(verb) + " <host>") +
               "\n";
    }
    FarHost* host = table.find(words[1]);
    if (host == nullptr) {
        return "error: no far host " + quote(words[1]) + "\n";
    }
    if (takesDelay) {
        // Parsed before anything is assigned, so a refused value leaves the old delay in place.
        auto delay = parseDelay(words[2]);
        if (!delay) {
            return "error: " + delay.error().text() + "\n";
        }
        host->delay = *delay;
    } else {
        // Both verbs set the flag outright, so repeating one changes nothing. The delay and the
        // counters survive a silence.
        host->silent = verb == "silence";
    }
    return "ok\n" + describe(*host) + "\n";
}

}  // namespace kv::netlab
