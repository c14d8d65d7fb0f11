// See storage_linux_rules.h.

#include "sysinfo/storage_linux_rules.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "common/byte_reader.h"
#include "common/text.h"

namespace kv::sysinfo {

namespace {

// Turns text and bytes that the caller has already read into inventory values. The partition check
// alone fetches data, through the callback it is given, and tries GPT before MBR. Input that does
// not fit gives an empty result, a fallback or no value instead of an error, and the line parsers
// skip a bad line and keep the rest. The functions share only constants, so they can be called in
// any order.
constexpr std::size_t kSectorBytes = 512;
// The entry count and entry size come from the disk, so these two limits bound the buffer made
// from them: 1024 entries of 4096 bytes are 4 MiB.
constexpr std::uint32_t kMaxGptEntries = 1024;
constexpr std::uint32_t kMaxGptEntryBytes = 4096;
constexpr std::uint8_t kMbrLdmType = 0x42;

// The GPT partition type GUIDs of the Logical Disk Manager (metadata and data), in the
// byte order they have on disk.
constexpr std::array<std::uint8_t, 16> kLdmMetadataGuid = {
    0xAA, 0xC8, 0x08, 0x58, 0x8F, 0x7E, 0xE0, 0x42, 0x85, 0xD2, 0xE1, 0xE9, 0x04, 0x34, 0xCF, 0xB3};
constexpr std::array<std::uint8_t, 16> kLdmDataGuid = {
    0xA0, 0x60, 0x9B, 0xAF, 0x31, 0x14, 0x62, 0x4F, 0xBC, 0x68, 0x33, 0x11, 0x71, 0x4A, 0x69, 0xAD};

// The size test comes first, so first() is not asked for more bytes than there are.
bool startsWithBytes(std::span<const std::uint8_t> data, std::string_view text) {
    return data.size() >= text.size() && asText(data.first(text.size())) == text;
}

std::optional<PartitionTable> readGpt(const BlockRead& read, std::uint32_t blockSize) {
    std::vector<std::uint8_t> header(kSectorBytes);
    // The GPT header lies in logical block 1, so its byte offset equals the block size: 512 or
    // 4096. No value means that this is not GPT, and the caller goes on to the MBR.
    if (!read(blockSize, header) || !startsWithBytes(header, "EFI PART")) {
        return std::nullopt;
    }
    ByteReader r(header);
    // Byte 72 holds the first block of the entry array as 64 bits, followed by the entry count at
    // 80 and the entry size at 84. The 64-bit value is put together from two little-endian halves,
    // the low one first.
    r.skip(72);
    std::uint64_t entriesLba = r.u32le() | (std::uint64_t{r.u32le()} << 32);
    std::uint32_t count = r.u32le();
    std::uint32_t entrySize = r.u32le();
    PartitionTable table{"GPT", false};
    // The signature has already settled the style, so bad fields cost only the dynamic flag. The
    // least entry size of 128 keeps the 16 type bytes inside each entry. The block limit holds
    // down the offset computed below: with 4096-byte blocks it is at most 2^60.
    if (!r.ok() || count == 0 || count > kMaxGptEntries || entrySize < 128 ||
        entrySize > kMaxGptEntryBytes || entrySize % 8 != 0 ||
        entriesLba > (std::uint64_t{1} << 48)) {
        return table;  // a GPT disk whose entries cannot be trusted
    }
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(count) * entrySize);
    if (!read(entriesLba * blockSize, entries)) {
        return table;
    }
    for (std::size_t at = 0; at + entrySize <= entries.size(); at += entrySize) {
        // An entry begins with its 16-byte type GUID. A single entry of either LDM type makes the
        // disk dynamic.
        std::span<const std::uint8_t> type(entries.data() + at, 16);
        if (std::equal(type.begin(), type.end(), kLdmMetadataGuid.begin()) ||
            std::equal(type.begin(), type.end(), kLdmDataGuid.begin())) {
            table.dynamic = true;
        }
    }
    return table;
}

std::optional<PartitionTable> readMbr(std::span<const std::uint8_t> sector) {
    // Boot sectors of file systems end in the same two bytes, so this signature alone does not
    // prove a partition table. The checks on the entries below tell them apart.
    if (sector.size() < kSectorBytes || sector[510] != 0x55 || sector[511] != 0xAA) {
        return std::nullopt;
    }
    bool anyPartition = false;
    bool dynamic = false;
    for (std::size_t i = 0; i < 4; ++i) {
        // The four entries start at 446, 462, 478 and 494, and the last one ends at 510, where the
        // signature begins.
        std::span<const std::uint8_t> entry = sector.subspan(446 + 16 * i, 16);
        if (entry[0] != 0x00 && entry[0] != 0x80) {
            return std::nullopt;  // a boot sector of a file system, not a partition table
        }
        // Byte 4 of an entry is the partition type, and 0 marks an unused slot.
        anyPartition = anyPartition || entry[4] != 0;
        dynamic = dynamic || entry[4] == kMbrLdmType;
    }
    // A sector with four unused slots counts as having no table, so the style becomes the em dash.
    if (!anyPartition) {
        return std::nullopt;
    }
    return PartitionTable{"MBR", dynamic};
}

// The kernel writes blanks and backslashes in mount paths as three octal digits, which keeps the
// fields separable by spaces. "/mnt/my\040disk" gives octal 40, which is 32, and so "/mnt/my
// disk".
std::string decodeOctalEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            std::string_view digits = s.substr(i + 1, 3);
            unsigned value = 0;
            auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + 3, value, 8);
            // All three digits must be octal and fit one byte. "\400" would be 256, so it stays as
            // written. After a match, i moves by 3 here and by 1 in the loop header, past the four
            // characters.
            if (ec == std::errc() && ptr == digits.data() + 3 && value < 256) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The results are views into the line, so its text must outlive them. A run of spaces separates
// just once, and no empty field is returned.
std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') {
            ++i;
        }
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

std::optional<std::uint32_t> unsignedNumber(std::string_view s) {
    std::uint32_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so "12ab" would pass as 12 without
    // the end check. Signs and values beyond 32 bits fail as well.
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return v;
}

}  // namespace

bool isListedBlockDevice(std::string_view name, bool hasDevice) {
    // Optical drives are not disks either (Windows lists them in a class of their own).
    if (name.starts_with("loop") || name.starts_with("ram") || name.starts_with("zram") ||
        name.starts_with("sr")) {
        return false;
    }
    // Device-mapper and software RAID devices have no device link in sysfs, so they drop out here
    // without a name test.
    return hasDevice;
}

std::string serialFromVpdPage80(std::span<const std::uint8_t> page) {
    ByteReader r(page);
    // Byte 0 is passed over, byte 1 is the page code, and bytes 2 and 3 are the big-endian length
    // of the serial. The bytes 00 80 00 04 followed by "AB12" give "AB12". A length beyond the end
    // of the page makes the reader fail, and the result is empty.
    r.skip(1);
    std::uint8_t code = r.u8();
    std::uint16_t length = r.u16be();
    std::span<const std::uint8_t> serial = r.bytes(length);
    if (!r.ok() || code != 0x80) {
        return {};
    }
    std::string text(asText(serial));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            // Control and non-ASCII bytes become blanks, so the trim below removes them at the
            // ends, while those inside the serial stay as blanks.
            c = ' ';
        }
    }
    return std::string(trimSpace(text));
}

std::string decodeUdevEscapes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An escape is four characters: "\x2f" gives 47, the slash. One that is cut short or has
        // other than two hex digits is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            unsigned value = 0;
            auto [ptr, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 4, value, 16);
            if (ec == std::errc() && ptr == s.data() + i + 4) {
                out += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::map<std::string, std::string, std::less<>> parseUdevProperties(std::string_view text) {
    std::map<std::string, std::string, std::less<>> properties;
    for (std::string_view line : splitLines(text)) {
        if (!line.starts_with("E:")) {
            continue;
        }
        line.remove_prefix(2);
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0) {
            continue;
        }
        // The split is at the first '=', so a value may hold more of them: "E:A=b=c" stores "b=c"
        // under "A". A repeated key keeps its last value.
        properties[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    return properties;
}

// A bus name that is recognised decides at once. An empty or unknown one falls through to the
// path, so a missing udev record does not lose the interface. SATA disks come out as "IDE" too,
// because udev calls both ata.
std::string interfaceFromBus(std::string_view udevBus, std::string_view sysfsPath) {
    if (!udevBus.empty()) {
        if (udevBus == "ata") {
            return "IDE";
        }
        if (udevBus == "usb") {
            return "USB";
        }
        if (udevBus == "scsi") {
            return "SCSI";
        }
        if (udevBus == "nvme") {
            return "NVMe";
        }
        if (udevBus == "ieee1394") {
            return "1394";
        }
    }
    // The order of these tests matters. USB and ATA disks run through the SCSI layer, so their
    // paths also hold /host and /target: a path with /usb1/ and later /host6/target6:0:0/ must be
    // found as USB before the SCSI test is reached.
    auto has = [&](std::string_view part) { return sysfsPath.find(part) != std::string::npos; };
    if (has("/nvme/")) {
        return "NVMe";
    }
    if (has("/usb")) {
        return "USB";
    }
    if (has("/ata")) {
        return "IDE";
    }
    if (has("/virtio")) {
        return "VirtIO";
    }
    if (has("/mmc_host/")) {
        return "MMC";
    }
    if (has("/host") && has("/target")) {
        return "SCSI";
    }
    return "Unknown";
}

std::string linuxMediaType(bool nvme, std::optional<bool> rotational) {
    // NVMe is decided before the rotational value is looked at, so a missing attribute does not
    // matter for it.
    if (nvme) {
        return "SSD";
    }
    if (!rotational) {
        return "Unknown";
    }
    return *rotational ? "HDD" : "SSD";
}

// "2:0:1:0" gives host 2, channel 0, target 1 and LUN 0, the order in which formatInterfacePort
// takes them. A name such as "nvme0" has one part and gives no address.
std::optional<std::array<std::uint32_t, 4>> parseScsiAddress(std::string_view name) {
    std::vector<std::string_view> parts = splitAll(name, ":");
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<std::uint32_t, 4> address{};
    for (std::size_t i = 0; i < 4; ++i) {
        std::optional<std::uint32_t> v = unsignedNumber(parts[i]);
        if (!v) {
            return std::nullopt;
        }
        address[i] = *v;
    }
    return address;
}

PartitionTable readPartitionTable(const BlockRead& read, std::uint32_t logicalBlockSize) {
    PartitionTable none{std::string(kNoValue), false};
    // A size must be a power of two from 512 to 65536, since it sets where the GPT header is
    // sought. 4096 & 4095 is 0 and passes; 520 & 519 is 512, so 520 is replaced by 512.
    if (logicalBlockSize < kSectorBytes || logicalBlockSize > 65536 ||
        (logicalBlockSize & (logicalBlockSize - 1)) != 0) {
        logicalBlockSize = kSectorBytes;
    }
    std::vector<std::uint8_t> sector0(kSectorBytes);
    if (!read(0, sector0)) {
        return none;
    }
    // GPT has to be tried first. A GPT disk carries a protective MBR in sector 0 with one used
    // entry, which readMbr would report as "MBR".
    if (std::optional<PartitionTable> gpt = readGpt(read, logicalBlockSize)) {
        return *gpt;
    }
    if (std::optional<PartitionTable> mbr = readMbr(sector0)) {
        return *mbr;
    }
    return none;
}

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    for (std::string_view line : splitLines(text)) {
        // id parent major:minor root mount-point options [optional fields] - type source ...
        std::vector<std::string_view> f = fields(line);
        // Fields 0 to 5 are fixed, but the number of optional ones varies, so the separator is
        // searched for from 6. In "36 35 8:1 / /boot rw shared:1 - ext4 /dev/sda1 rw" it is field
        // 7, which puts the type at 8 and the source at 9.
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") {
            ++dash;
        }
        // At least the file system type must follow the separator. A missing source is accepted
        // below as an empty string.
        if (f.size() < 7 || dash + 1 >= f.size()) {
            continue;
        }
        std::size_t colon = f[2].find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::optional<std::uint32_t> major = unsignedNumber(f[2].substr(0, colon));
        std::optional<std::uint32_t> minor = unsignedNumber(f[2].substr(colon + 1));
        if (!major || !minor) {
            continue;
        }
        MountEntry e;
        e.major = *major;
        e.minor = *minor;
        e.root = decodeOctalEscapes(f[3]);
        e.mountPoint = decodeOctalEscapes(f[4]);
        e.fileSystem = std::string(f[dash + 1]);
        e.source = dash + 2 < f.size() ? decodeOctalEscapes(f[dash + 2]) : std::string();
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<SmartInfo> smartFromSmartctlJson(std::string_view json) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which is
    // tested next.
    nlohmann::json report = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (report.is_discarded() || !report.is_object()) {
        return std::nullopt;
    }
    auto object = [](const nlohmann::json& parent, const char* key) -> const nlohmann::json* {
        auto it = parent.find(key);
        return it != parent.end() && it->is_object() ? &*it : nullptr;
    };
    auto unsignedAt = [](const nlohmann::json* parent,
                         const char* key) -> std::optional<std::uint64_t> {
        if (parent == nullptr) {
            return std::nullopt;
        }
        auto it = parent->find(key);
        // A negative, fractional or text value counts as absent, so the conversion below is done
        // only on a matching type.
        if (it == parent->end() || !it->is_number_unsigned()) {
            return std::nullopt;
        }
        return it->get<std::uint64_t>();
    };
    const nlohmann::json* status = object(report, "smart_status");
    const nlohmann::json* ata = object(report, "ata_smart_data");
    bool statusKnown =
        status != nullptr && status->contains("passed") && (*status)["passed"].is_boolean();
    // Either part is enough for a result. An NVMe report has a verdict but no ATA data, so its
    // self-test and capability texts stay empty.
    if (!statusKnown && ata == nullptr) {
        return std::nullopt;
    }
    SmartInfo smart;
    if (statusKnown) {
        smart.PredictFailure = !(*status)["passed"].get<bool>();
        std::uint32_t reason = 0;
        if (const nlohmann::json* attributes = object(report, "ata_smart_attributes")) {
            auto table = attributes->find("table");
            if (table != attributes->end() && table->is_array()) {
                for (const nlohmann::json& a : *table) {
                    if (!a.is_object()) {
                        continue;
                    }
                    auto when = a.find("when_failed");
                    std::optional<std::uint64_t> id = unsignedAt(&a, "id");
                    // Only an attribute failing at present counts, not one that failed in the
                    // past. The first in table order gives its id as the reason, and the reason
                    // stays 0 when there is none.
                    if (when != a.end() && when->is_string() && *when == "now" && id &&
                        *id <= 0xFFFFFFFFu) {
                        reason = static_cast<std::uint32_t>(*id);
                        break;
                    }
                }
            }
        }
        smart.Reason = failureReasonToString(reason);
    }
    if (ata != nullptr) {
        const nlohmann::json* selfTest = object(*ata, "self_test");
        const nlohmann::json* selfTestStatus =
            selfTest != nullptr ? object(*selfTest, "status") : nullptr;
        // The self-test execution status byte: the status in its high four bits, the
        // remaining percentage of a running test in its low four.
        std::uint64_t statusByte = unsignedAt(selfTestStatus, "value").value_or(0);
        // A value of 249 is 0xF9: the shift leaves 15 as the status and drops the 9. A missing
        // value is treated as 0.
        smart.SelfTestStatus =
            selfTestStatusToString(static_cast<std::uint32_t>((statusByte >> 4) & 0x0F));
        std::uint64_t capability = 0;
        if (const nlohmann::json* capabilities = object(*ata, "capabilities")) {
            auto values = capabilities->find("values");
            if (values != capabilities->end() && values->is_array() && values->size() >= 2 &&
                (*values)[1].is_number_unsigned()) {
                capability = (*values)[1].get<std::uint64_t>();
            }
        }
        // Any non-zero second value counts as support. A missing or short array leaves 0 and gives
        // "Not supported".
        smart.SmartCapability = capability != 0 ? "Supported" : "Not supported";
    }
    return smart;
}

}  // namespace kv::sysinfo
