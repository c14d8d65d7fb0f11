#include "config/config_ini.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <system_error>

#include "common/text.h"

namespace kv::config {

// ---------------------------------------------------------------------------------------
// Sections and keys

std::vector<std::uint32_t>::const_iterator IniSection::slot(std::string_view key) const {
    return std::lower_bound(
        byName_.begin(), byName_.end(), key,
        [this](std::uint32_t i, std::string_view k) { return keys_[i].name < k; });
}

const IniKey* IniSection::find(std::string_view key) const {
    auto it = slot(key);
    return it != byName_.end() && keys_[*it].name == key ? &keys_[*it] : nullptr;
}

void IniSection::set(std::string_view key, std::string value) {
    auto it = slot(key);
    if (it != byName_.end() && keys_[*it].name == key) {
        IniKey& existing = keys_[*it];
        existing.value = std::move(value);
        existing.expanded.reset();
        return;
    }
    byName_.insert(it, static_cast<std::uint32_t>(keys_.size()));
    keys_.push_back(IniKey{std::string(key), std::move(value)});
}

IniFile::IniFile() {
    addSection(kIniDefaultSection);
}

std::vector<std::uint32_t>::const_iterator IniFile::slot(std::string_view name) const {
    return std::lower_bound(
        byName_.begin(), byName_.end(), name,
        [this](std::uint32_t i, std::string_view n) { return sections_[i]->name() < n; });
}

const IniSection* IniFile::section(std::string_view name) const {
    auto it = slot(name);
    return it != byName_.end() && sections_[*it]->name() == name ? sections_[*it].get() : nullptr;
}

IniSection& IniFile::addSection(std::string_view name) {
    auto it = slot(name);
    if (it != byName_.end() && sections_[*it]->name() == name) {
        return *sections_[*it];
    }
    byName_.insert(it, static_cast<std::uint32_t>(sections_.size()));
    sections_.push_back(std::make_unique<IniSection>(std::string(name)));
    return *sections_.back();
}

std::string IniFile::value(std::string_view section, std::string_view key) const {
    const IniSection* s = this->section(section);
    if (s == nullptr) {
        return {};
    }
    const IniKey* k = s->find(key);
    return k == nullptr ? std::string() : resolve(*s, *k);
}

namespace {

struct Reference {
    std::size_t pos = 0;  // where "%(" starts
    std::size_t len = 0;  // length of "%(name)s"
    std::string_view name;
};

// Where `needle` (not empty) starts in `hay` at or after `from`, or npos. Replacement
// scans whole values many times over when a file is built to expand, so the scan is the
// C library's memchr/memcmp, never a loop over bytes of our own.
std::size_t findBytes(std::string_view hay, std::string_view needle, std::size_t from) {
    while (from < hay.size() && hay.size() - from >= needle.size()) {
        const void* hit = std::memchr(hay.data() + from, needle[0], hay.size() - from);
        if (hit == nullptr) {
            return std::string_view::npos;
        }
        const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
        if (hay.size() - p < needle.size()) {
            return std::string_view::npos;
        }
        if (std::memcmp(hay.data() + p, needle.data(), needle.size()) == 0) {
            return p;
        }
        from = p + 1;
    }
    return std::string_view::npos;
}

// The leftmost "%(name)s" with a non-empty name of at most kIniMaxReferenceName bytes
// that holds no ")". A "%(" followed by one that closes no reference would end at the
// same ")" with a part of the same name, so the search goes on behind that ")": one pass
// over the value.
std::optional<Reference> findReference(std::string_view v) {
    std::size_t p = findBytes(v, "%(", 0);
    while (p != std::string_view::npos) {
        const std::size_t close = findBytes(v, ")", p + 2);
        if (close == std::string_view::npos) {
            return std::nullopt;  // no later start can close either
        }
        if (close > p + 2 && close - p - 2 <= kIniMaxReferenceName && close + 1 < v.size() &&
            v[close + 1] == 's') {
            return Reference{p, close + 2 - p, v.substr(p + 2, close - p - 2)};
        }
        p = findBytes(v, "%(", close + 1);
    }
    return std::nullopt;
}

// Replaces every occurrence of `from` (not empty) in `v` by `to`, writing the result into
// `out`; false (and `out` unspecified) when the result would be longer than `limit`. One
// pass over `v`: a value built to expand has thousands of references, and every look for
// the next one is a call the sanitizers and the fuzzer's comparison hooks see.
bool replaceAll(std::string_view v, std::string_view from, std::string_view to, std::size_t limit,
                std::string& out) {
    out.clear();
    out.reserve(std::min(limit, std::max(v.size(), std::size_t{64})));
    std::size_t start = 0;
    for (std::size_t p = findBytes(v, from, 0); p != std::string_view::npos;
         p = findBytes(v, from, start)) {
        // What is written, the replacement and the rest of the value must fit.
        const std::size_t rest = v.size() - p - from.size();
        if (out.size() + (p - start) + to.size() > limit ||
            rest > limit - (out.size() + (p - start) + to.size())) {
            return false;
        }
        out.append(v, start, p - start);
        out.append(to);
        start = p + from.size();
    }
    out.append(v, start);
    return true;
}

}  // namespace

namespace {

enum class Expansion { kUnchanged, kChanged, kOverBudget };

// Replaces the references of `key`'s value into `v`. Every new value a replacement makes
// is charged to `budget`; kOverBudget (and `v` as far as it got) when the budget runs out.
// On kUnchanged the value has nothing to replace and `v` is not meant to be read. `next`
// is room for the replacements, kept by the caller across keys like `v`.
Expansion expand(const IniFile& file, const IniSection& section, const IniKey& key, std::string& v,
                 std::string& next, std::size_t& budget) {
    if (std::memchr(key.value.data(), '%', key.value.size()) == nullptr) {
        return Expansion::kUnchanged;
    }
    v = key.value;
    const std::size_t limit = std::max(kIniMaxExpandedBytes, v.size());
    // A value that grows by replacements names the same key step after step: the last
    // name's key is kept (the name is copied, as `v` changes under it).
    std::string lastName;
    const IniKey* lastTarget = nullptr;
    for (int i = 0; i < kIniMaxReplacements; ++i) {
        std::optional<Reference> ref = findReference(v);
        if (!ref) {
            break;
        }
        const IniKey* target =
            lastTarget != nullptr && ref->name == lastName ? lastTarget : nullptr;
        if (target == nullptr) {
            target = section.find(ref->name);
            if (target == nullptr || target == &key) {
                target = file.defaultSection().find(ref->name);
                if (target == nullptr) {
                    break;  // an unknown name stays as written
                }
            }
            lastName.assign(ref->name);
            lastTarget = target;
        }
        // The reference is read from `v`, which stays as it is until the swap below.
        const std::string_view pattern = std::string_view(v).substr(ref->pos, ref->len);
        if (!replaceAll(v, pattern, target->value, limit, next)) {
            break;
        }
        v.swap(next);
        if (v.size() > budget) {
            return Expansion::kOverBudget;
        }
        budget -= v.size();
    }
    return v == key.value ? Expansion::kUnchanged : Expansion::kChanged;
}

}  // namespace

std::string IniFile::resolve(const IniSection& section, const IniKey& key) const {
    if (key.expanded) {
        return *key.expanded;
    }
    std::string v;
    std::string next;
    std::size_t budget = kIniMaxTotalExpandedBytes;
    return expand(*this, section, key, v, next, budget) == Expansion::kUnchanged ? key.value : v;
}

bool IniFile::expandAll(std::size_t budget, std::string& where) {
    std::string v;
    std::string next;
    for (const auto& section : sections_) {
        const std::vector<IniKey>& keys = section->keys();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            switch (expand(*this, *section, keys[i], v, next, budget)) {
                case Expansion::kUnchanged:
                    break;
                case Expansion::kChanged:
                    // A copy of its own size: `v` keeps its room for the next key.
                    section->keepExpanded(i, v);
                    break;
                case Expansion::kOverBudget:
                    where = "key " + quote(keys[i].name.substr(0, 80)) + " in section " +
                            quote(section->name().substr(0, 80));
                    return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Parsing

namespace {

std::string_view trimLeft(std::string_view s) {
    std::string_view t = trimSpace(s);
    return t.empty() ? std::string_view() : s.substr(static_cast<std::size_t>(t.data() - s.data()));
}

// A short quoted excerpt of a line for error texts.
std::string excerpt(std::string_view line) {
    constexpr std::size_t kMax = 80;
    if (line.size() <= kMax) {
        return quote(line);
    }
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) {
        --cut;  // do not split a UTF-8 sequence
    }
    return quote(line.substr(0, cut)) + "…";
}

// "<source>: line <n>: " and the parts of the problem, in one string: half of what a fuzzer
// feeds the reader is malformed, so an error costs one text, not a chain of partial ones.
std::string lineProblem(std::string_view source, std::size_t lineNumber,
                        std::initializer_list<std::string_view> parts) {
    const std::string number = decimal(static_cast<long long>(lineNumber));
    std::size_t size = source.size() + number.size() + 10;
    for (std::string_view part : parts) {
        size += part.size();
    }
    std::string text;
    text.reserve(size);
    text.append(source).append(": line ").append(number).append(": ");
    for (std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

enum class LineStatus { kLine, kEnd, kTooLong, kFileTooLarge };

// Reads a stream line by line: "\n" ends a line, a "\r" before it is dropped. Lines and
// the whole input are bounded. The stream is read a block at a time and each line is
// found with memchr, so a long file costs a few copies, not a call per byte.
class LineReader {
  public:
    explicit LineReader(std::istream& in) : buf_(in.rdbuf()) {}

    LineStatus next(std::string& line) {
        line.clear();
        bool any = false;
        while (pos_ < len_ || refill()) {
            any = true;
            const char* start = block_.data() + pos_;
            const std::size_t avail = len_ - pos_;
            const auto* newline = static_cast<const char*>(std::memchr(start, '\n', avail));
            const std::size_t text =
                newline != nullptr ? static_cast<std::size_t>(newline - start) : avail;
            // Room before a byte breaks a bound; on the same byte the file bound is the one
            // reported.
            const std::size_t fileRoom = kIniMaxFileBytes - total_;
            const std::size_t lineRoom = kIniMaxLineBytes - line.size();
            if (text > std::min(fileRoom, lineRoom)) {
                if (fileRoom <= lineRoom) {
                    return LineStatus::kFileTooLarge;
                }
                ++number_;
                return LineStatus::kTooLong;
            }
            line.append(start, text);
            total_ += text;
            pos_ += text;
            if (newline != nullptr) {
                if (text == fileRoom) {
                    return LineStatus::kFileTooLarge;
                }
                ++total_;
                ++pos_;
                break;
            }
        }
        if (!any) {
            return LineStatus::kEnd;
        }
        ++number_;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (number_ == 1) {
            skipByteOrderMark(line);
        }
        return LineStatus::kLine;
    }

    // Number of the line last returned (1-based).
    std::size_t number() const { return number_; }

  private:
    static void skipByteOrderMark(std::string& line) {
        if (line.starts_with("\xEF\xBB\xBF")) {
            line.erase(0, 3);
        } else if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF")) {
            line.erase(0, 2);
        }
    }

    // Reads the next block; false at the end of the input.
    bool refill() {
        if (buf_ == nullptr || atEnd_) {
            return false;
        }
        const std::streamsize got =
            buf_->sgetn(block_.data(), static_cast<std::streamsize>(block_.size()));
        pos_ = 0;
        len_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        atEnd_ = len_ == 0;
        return !atEnd_;
    }

    std::streambuf* buf_;
    std::array<char, 16 * 1024> block_;  // only [0, len_) is read
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
    std::size_t number_ = 0;
    std::size_t total_ = 0;
    bool atEnd_ = false;
};

class Parser {
  public:
    Parser(std::istream& in, std::string_view sourceName) : reader_(in), source_(sourceName) {}

    Result<IniFile> run() {
        IniFile file;
        IniSection* current = &file.addSection(kIniDefaultSection);
        std::string line;
        for (;;) {
            LineStatus st = reader_.next(line);
            if (st == LineStatus::kEnd) {
                break;
            }
            if (st != LineStatus::kLine) {
                return readFailure(st);
            }
            std::string_view s = trimLeft(line);
            if (s.empty() || s[0] == '#' || s[0] == ';') {
                continue;
            }
            if (s[0] == '[') {
                std::size_t close = s.find(']');
                if (close == std::string_view::npos) {
                    return syntaxError(reader_.number(), {"unclosed section header: ", excerpt(s)});
                }
                const std::string_view name = trimSpace(s.substr(1, close - 1));
                if (file.section(name) == nullptr && ++entries_ > kIniMaxEntries) {
                    return tooManyEntries();
                }
                current = &file.addSection(name);
                continue;
            }
            std::size_t sep = s.find_first_of("=:");
            if (sep == std::string_view::npos) {
                return syntaxError(reader_.number(),
                                   {"key-value delimiter not found: ", excerpt(trimSpace(s))});
            }
            const std::string_view name = trimSpace(s.substr(0, sep));
            Result<std::string> value = readValue(s.substr(sep + 1));
            if (!value) {
                return value.error();
            }
            if (current->find(name) == nullptr && ++entries_ > kIniMaxEntries) {
                return tooManyEntries();
            }
            current->set(name, std::move(value).value());
        }
        if (Status cost = checkExpansion(file); !cost) {
            return cost.error();
        }
        return file;
    }

  private:
    Error tooManyEntries() const {
        return Error(lineProblem(source_, reader_.number(),
                                 {"more than ", decimal(static_cast<long long>(kIniMaxEntries)),
                                  " sections and keys"}),
                     std::string(kIniErrorLimit));
    }

    // Replaces the references of every value once against the total budget, so that no
    // later reading of the file can cost more.
    Status checkExpansion(IniFile& file) const {
        std::string where;
        if (!file.expandAll(kIniMaxTotalExpandedBytes, where)) {
            return Error(std::string(source_) +
                             ": the %(name)s replacements of the values grow past " +
                             decimal(static_cast<long long>(kIniMaxTotalExpandedBytes)) +
                             " bytes in total (" + where + ")",
                         std::string(kIniErrorLimit));
        }
        return {};
    }

    Error syntaxError(std::size_t lineNumber,
                      std::initializer_list<std::string_view> problem) const {
        return Error(lineProblem(source_, lineNumber, problem), std::string(kIniErrorSyntax));
    }

    Error readFailure(LineStatus st) const {
        switch (st) {
            case LineStatus::kTooLong:
                return syntaxError(reader_.number(),
                                   {"line longer than ",
                                    decimal(static_cast<long long>(kIniMaxLineBytes)), " bytes"});
            case LineStatus::kFileTooLarge:
                return Error(std::string(source_) + ": file larger than " +
                                 decimal(static_cast<long long>(kIniMaxFileBytes)) + " bytes",
                             std::string(kIniErrorRead));
            default:
                return Error(std::string(source_) + ": read error", std::string(kIniErrorRead));
        }
    }

    // The value after the separator; literal values may take further lines.
    Result<std::string> readValue(std::string_view raw) {
        std::string_view v = trimLeft(raw);
        if (v.empty()) {
            return std::string();
        }
        std::string_view mark;
        if (v.starts_with(R"(""")")) {
            mark = R"(""")";
        } else if (v[0] == '`') {
            mark = "`";
        }
        if (!mark.empty()) {
            return readLiteral(v.substr(mark.size()), mark);
        }

        std::string_view written = trimSpace(v);
        if (!written.ends_with('\\')) {
            return unquoted(written);  // one line: no copy but the value's own
        }
        std::string value(written);
        std::string next;
        while (!value.empty() && value.back() == '\\') {
            value.pop_back();
            LineStatus st = reader_.next(next);
            if (st == LineStatus::kEnd) {
                break;
            }
            if (st != LineStatus::kLine) {
                return readFailure(st);
            }
            std::string_view cont = trimSpace(next);
            if (cont.empty()) {
                break;
            }
            value.append(cont);
        }

        return unquoted(value);
    }

    // A value without its comment, its surrounding white space and one pair of matching
    // quotes around all of it.
    static std::string unquoted(std::string_view out) {
        if (std::size_t c = out.find_first_of("#;"); c != std::string_view::npos) {
            out = out.substr(0, c);
        }
        out = trimSpace(out);
        if (out.size() >= 2 && (out[0] == '"' || out[0] == '\'') && out.back() == out[0] &&
            out.find(out[0], 1) == out.size() - 1) {
            out = out.substr(1, out.size() - 2);
        }
        return std::string(out);
    }

    // Text up to the last closing `mark` of the line; without one, the following lines
    // (joined by "\n") up to the last closing mark of the first line holding one. Text
    // after the closing mark is ignored.
    Result<std::string> readLiteral(std::string_view rest, std::string_view mark) {
        if (std::size_t close = rest.rfind(mark); close != std::string_view::npos) {
            return std::string(rest.substr(0, close));
        }
        const std::size_t startLine = reader_.number();
        std::string value(rest);
        std::string next;
        for (;;) {
            LineStatus st = reader_.next(next);
            if (st == LineStatus::kEnd) {
                return syntaxError(startLine, {"closing ", quote(mark), " of the value not found"});
            }
            if (st != LineStatus::kLine) {
                return readFailure(st);
            }
            value.push_back('\n');
            if (std::size_t close = next.rfind(mark); close != std::string::npos) {
                value.append(next, 0, close);
                return value;
            }
            value.append(next);
        }
    }

    LineReader reader_;
    std::string_view source_;
    std::size_t entries_ = 1;  // the default section
};

}  // namespace

Result<IniFile> parseIni(std::istream& in, std::string_view sourceName) {
    return Parser(in, sourceName).run();
}

Result<IniFile> readIniFile(const std::string& path) {
    const std::filesystem::path p(std::u8string(path.begin(), path.end()));
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) {
        return Error("open " + path + ": is a directory", std::string(kIniErrorOpen));
    }
    errno = 0;
    std::ifstream in(p, std::ios::binary);
    if (!in.is_open()) {
        const int err = errno;
        std::string reason = err != 0 ? std::generic_category().message(err) : "cannot open file";
        return Error("open " + path + ": " + reason, std::string(kIniErrorOpen));
    }
    return parseIni(in, path);
}

}  // namespace kv::config
