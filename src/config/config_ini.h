#pragma once
// The INI reader of the desktop program's configuration file.
//
// Syntax:
// - A leading UTF-8 byte-order mark is skipped; so is a UTF-16 one, but UTF-16 text is
//   not decoded.
// - "[name]" starts a section; a section named twice is one section (keys merged).
//   Keys before the first section belong to the default section "DEFAULT".
// - A key line is a name, "=" or ":" (the first of either separates) and the value;
//   white space around names and values is trimmed. Lines starting with "#" or ";" are
//   comments.
// - In a value, "#" or ";" anywhere starts a comment (quotes do not protect them). A
//   value between backquotes or between triple double quotes is taken literally and may
//   span lines up to the closing mark. A value wholly inside one pair of matching single
//   or double quotes loses them. A value ending with a backslash continues on the next
//   line.
// - A key given twice in one section keeps its first position and takes the last value.
// - "%(name)s" in a value is replaced by the value of key `name` from the same section,
//   else from the default section (at most 99 replacements), when the value is read.
//   A name longer than kIniMaxReferenceName bytes is no reference and stays as written.
// - What a file may cost is bounded: at most kIniMaxEntries sections and keys, and the
//   replacements of all its values together produce at most kIniMaxTotalExpandedBytes
//   (checked once when the file is read; a file past either bound is refused).
// - A key line without "=" or ":" and a "[" without "]" are syntax errors.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace kv::config {

// Bounds of what the reader accepts from a file.
inline constexpr std::size_t kIniMaxLineBytes = 64 * 1024;
inline constexpr std::size_t kIniMaxFileBytes = 4 * 1024 * 1024;
// A value grown by "%(name)s" replacements stops growing at this size (or at its own
// written size when that is larger).
inline constexpr std::size_t kIniMaxExpandedBytes = 16 * 1024;
inline constexpr int kIniMaxReplacements = 99;
inline constexpr std::size_t kIniMaxReferenceName = 256;
// Every replacement step of every value of a file counts the bytes of the value it makes;
// a file whose values need more than this in total is refused. Real files use a few KB.
inline constexpr std::size_t kIniMaxTotalExpandedBytes = 64 * 1024;
// Sections and keys of one file together (a repeated key counts once).
inline constexpr std::size_t kIniMaxEntries = 4096;

inline constexpr std::string_view kIniDefaultSection = "DEFAULT";

// Error codes carried by the reader's errors.
inline constexpr std::string_view kIniErrorOpen = "ini_open";
inline constexpr std::string_view kIniErrorRead = "ini_read";
inline constexpr std::string_view kIniErrorSyntax = "ini_syntax";
// The file is well formed but past a bound of what it may cost (entries, expansion).
inline constexpr std::string_view kIniErrorLimit = "ini_limit";

struct IniKey {
    std::string name;
    std::string value;  // as written, references not yet replaced
    // The value with its references replaced, kept when the file is read and it differs.
    std::optional<std::string> expanded = {};
};

class IniSection {
  public:
    explicit IniSection(std::string name) : name_(std::move(name)) {
        // Room for the few keys most sections have, so they cost one block, not a
        // block at every doubling.
        keys_.reserve(4);
        byName_.reserve(4);
    }

    const std::string& name() const { return name_; }
    // The keys in file order (a repeated key sits where it first appeared).
    const std::vector<IniKey>& keys() const { return keys_; }
    const IniKey* find(std::string_view key) const;
    // Adds a key, or gives an existing one the new value in its old position.
    void set(std::string_view key, std::string value);
    // Keeps the replaced value of the key at `index` of keys() (see IniFile::resolve).
    void keepExpanded(std::size_t index, std::string value) {
        keys_[index].expanded = std::move(value);
    }

  private:
    // Where `key` is or belongs in byName_.
    std::vector<std::uint32_t>::const_iterator slot(std::string_view key) const;

    std::string name_;
    std::vector<IniKey> keys_;
    // Positions in keys_ ordered by name: a look-up is a binary search over the names
    // the keys already hold, and adding a key costs no node and no second copy of it.
    std::vector<std::uint32_t> byName_;
};

class IniFile {
  public:
    IniFile();

    // The sections in the order they first appear; the default section comes first.
    const std::vector<std::unique_ptr<IniSection>>& sections() const { return sections_; }
    const IniSection* section(std::string_view name) const;
    const IniSection& defaultSection() const { return *sections_.front(); }
    // The section of that name, created at the end when it does not exist yet.
    IniSection& addSection(std::string_view name);

    // The value of `key` in `section` with its references replaced; empty when the
    // section or the key does not exist.
    std::string value(std::string_view section, std::string_view key) const;
    // The value of a key of `section` with its references replaced (kept from reading
    // the file; worked out now for a file built by hand).
    std::string resolve(const IniSection& section, const IniKey& key) const;

    // Replaces the references of every value once, keeping the results, with at most
    // `budget` bytes made in total; false when the budget runs out (the key that ran out
    // in `where`). parseIni calls it.
    bool expandAll(std::size_t budget, std::string& where);

  private:
    // Where `name` is or belongs in byName_.
    std::vector<std::uint32_t>::const_iterator slot(std::string_view name) const;

    std::vector<std::unique_ptr<IniSection>> sections_;
    std::vector<std::uint32_t> byName_;  // positions in sections_ ordered by name
};

// Parses INI text from `in`. `sourceName` (usually the file's path) starts every error
// text: "<sourceName>: line <n>: <problem>".
Result<IniFile> parseIni(std::istream& in, std::string_view sourceName);

// Opens the file at `path` (UTF-8) and parses it.
Result<IniFile> readIniFile(const std::string& path);

}  // namespace kv::config
