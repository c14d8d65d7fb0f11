/*
 * Chooses the pcapng or the classic pcap reader by the first octets of a source and returns it
 * behind the common CaptureReader interface. The octets are looked at but not consumed, so the
 * chosen reader takes over the window with the file's start still in it.
 */
#include "discovery/capture_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "discovery/pcap_reader.h"
#include "discovery/pcapng_reader.h"

namespace kv::discovery {

namespace {

constexpr std::uint8_t pcapngMagic[4] = {0x0a, 0x0d, 0x0d, 0x0a};  // section header block

// What a file that is neither format starts with, for the error text.
std::string describeStart(std::span<const std::uint8_t> first) {
    if (first.empty()) {
        return "empty file";
    }
    std::string text = "starts with";
    for (const std::uint8_t b : first) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", b);
        text += hex;
    }
    return text;
}

template <class Reader>
kv::Result<std::unique_ptr<CaptureReader>> boxed(kv::Result<Reader> reader) {
    if (!reader.ok()) {
        return reader.error();
    }
    // Moving the concrete reader to the heap lets both formats share one return type.
    return std::unique_ptr<CaptureReader>(std::make_unique<Reader>(std::move(*reader)));
}

}  // namespace

kv::Result<std::unique_ptr<CaptureReader>> openCaptureReader(std::unique_ptr<ByteSource> source) {
    ReadWindow window(std::move(source));
    const std::size_t got = window.fill(4);
    const auto first = window.data().first(got);
    if (got == 4 && std::equal(first.begin(), first.end(), pcapngMagic)) {
        return boxed(PcapngReader::create(std::move(window)));
    }
    if (PcapReader::hasMagic(first)) {
        return boxed(PcapReader::create(std::move(window)));
    }
    // A failed read explains a short start better than its octets do. A file that merely ends
    // early gets the text below, such as "starts with 0a 0d".
    if (got < 4 && !window.sourceError().empty()) {
        return window.shortRead();
    }
    return kv::Error("not a pcapng or pcap file (" + describeStart(first) + ")");
}

}  // namespace kv::discovery
