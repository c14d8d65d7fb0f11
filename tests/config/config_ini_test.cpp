/*
 * Checks the INI reader from text to looked-up value. Text goes through parse(), which feeds a
 * string stream to parseIni under the name test.ini, and the resulting IniFile is asked for
 * values; the last tests read files by path with readIniFile. Two tables drive the syntax tests,
 * one for values and one for exact error texts. The bound tests build inputs from the reader's own
 * constants, at a limit or past it, and tell the kinds of refusal apart by error code: syntax,
 * read, limit or open.
 */
#include "config/config_ini.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "config/test_env.h"
#include "support/test_values.h"

namespace kv::config {
namespace {

using test_values::numbered;

// The name given here opens each error text, which is why the tests below expect "test.ini: line
// ...".
Result<IniFile> parse(const std::string& text) {
    std::istringstream in(text);
    return parseIni(in, "test.ini");
}

struct ValueCase {
    // Becomes part of the test's name, so it has to be unique in its table and hold only letters,
    // digits and underscores.
    const char* name;
    std::string text;
    std::string section;
    std::string key;
    // A missing section or key also reads as "", so a row that wants "" does not tell absent from
    // empty.
    std::string want;
};

class IniValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(IniValueTest, ReadsValue) {
    const ValueCase& c = GetParam();
    Result<IniFile> file = parse(c.text);
    ASSERT_TRUE(file.ok()) << file.error().text();
    EXPECT_EQ(file->value(c.section, c.key), c.want);
}

// What literal marks enclose keeps its comment signs. In other values the comment is cut before
// one pair of quotes is removed: `"a" # note` is cut to `"a"` and gives a, while `"a#b"` is cut to
// `"a`, which has no pair left to remove. References are replaced in literals too, first from the
// key's own section, then from DEFAULT; an unknown name stays as written.
const ValueCase kValueCases[] = {
    // Separators and trimming.
    {"equals", "[s]\nk = v\n", "s", "k", "v"},
    {"colon", "[s]\nk: v\n", "s", "k", "v"},
    {"first_separator_equals", "[s]\nk = a:b=c\n", "s", "k", "a:b=c"},
    {"first_separator_colon", "[s]\nurl: http://x/?a=b\n", "s", "url", "http://x/?a=b"},
    {"trims_names_and_values", "  [ s ]  \n\t k \t=\t v w \t\n", "s", "k", "v w"},
    {"empty_value", "[s]\nk =\n", "s", "k", ""},
    {"blank_value", "[s]\nk =    \n", "s", "k", ""},
    {"crlf_lines", "[s]\r\nk = v\r\nj = w\r\n", "s", "j", "w"},
    {"no_final_newline", "[s]\nk = v", "s", "k", "v"},
    {"names_case_sensitive", "[s]\nK = upper\nk = lower\n", "s", "K", "upper"},
    {"section_case_sensitive", "[S]\nk = v\n", "s", "k", ""},
    {"text_after_bracket_ignored", "[s] ; the section\nk = v\n", "s", "k", "v"},
    // Byte-order marks.
    {"utf8_bom", "\xEF\xBB\xBF[s]\nk = v\n", "s", "k", "v"},
    {"utf16le_bom_skipped", "\xFF\xFE[s]\nk = v\n", "s", "k", "v"},
    {"utf16be_bom_skipped", "\xFE\xFF[s]\nk = v\n", "s", "k", "v"},
    {"bom_only_at_start", "[s]\nk = \xEF\xBB\xBFv\n", "s", "k", "\xEF\xBB\xBFv"},
    // Comment lines.
    {"hash_comment_line", "[s]\n# k = no\nk = v\n", "s", "k", "v"},
    {"semicolon_comment_line", "[s]\n  ; k = no\nk = v\n", "s", "k", "v"},
    {"comment_only_line_hides_key", "[s]\n# k = no\n", "s", "k", ""},
    // Comments inside values.
    {"hash_in_value", "[s]\nk = https://x/#/new\n", "s", "k", "https://x/"},
    {"semicolon_in_value", "[s]\nk = a;b\n", "s", "k", "a"},
    {"comment_retrims", "[s]\nk = a   # note\n", "s", "k", "a"},
    {"double_quotes_do_not_protect", "[s]\nk = \"a#b\"\n", "s", "k", "\"a"},
    {"single_quotes_do_not_protect", "[s]\nk = 'a;b'\n", "s", "k", "'a"},
    {"value_only_comment", "[s]\nk = # nothing\n", "s", "k", ""},
    // Literal values.
    {"backquotes_keep_comment_chars", "[s]\nk = `https://x/#/new;a`\n", "s", "k",
     "https://x/#/new;a"},
    {"backquotes_keep_quotes_and_blanks", "[s]\nk = ` 'a' `\n", "s", "k", " 'a' "},
    {"backquotes_text_after_ignored", "[s]\nk = `a` ; note\n", "s", "k", "a"},
    {"backquotes_last_mark_closes", "[s]\nk = `a`b`\n", "s", "k", "a`b"},
    {"backquotes_empty", "[s]\nk = ``\n", "s", "k", ""},
    {"triple_quotes", "[s]\nk = \"\"\"a#b;\"c\"\"\"\"\n", "s", "k", "a#b;\"c\""},
    {"backquotes_multiline", "[s]\nk = `one\ntwo # kept\n three`\nj = x\n", "s", "k",
     "one\ntwo # kept\n three"},
    {"backquotes_multiline_next_key", "[s]\nk = `one\ntwo`\nj = x\n", "s", "j", "x"},
    {"triple_quotes_multiline", "[s]\nk = \"\"\"\nline1\n[not a section]\n\"\"\"\n", "s", "k",
     "\nline1\n[not a section]\n"},
    {"multiline_crlf", "[s]\r\nk = `a\r\nb`\r\n", "s", "k", "a\nb"},
    // Surrounding quotes.
    {"double_quotes_removed", "[s]\nk = \"a b\"\n", "s", "k", "a b"},
    {"single_quotes_removed", "[s]\nk = 'a b'\n", "s", "k", "a b"},
    {"empty_quotes", "[s]\nk = \"\"\n", "s", "k", ""},
    {"mixed_quotes_kept", "[s]\nk = \"a'\n", "s", "k", "\"a'"},
    {"inner_quote_keeps_pair", "[s]\nk = \"a\"b\"\n", "s", "k", "\"a\"b\""},
    {"only_one_pair_removed", "[s]\nk = \"'a'\"\n", "s", "k", "'a'"},
    {"single_quote_char", "[s]\nk = \"\n", "s", "k", "\""},
    {"quotes_after_comment_cut", "[s]\nk = \"a\" # note\n", "s", "k", "a"},
    // Continuation lines.
    {"continuation", "[s]\nk = one \\\n  two\n", "s", "k", "one two"},
    {"continuation_twice", "[s]\nk = a\\\nb\\\nc\nj = d\n", "s", "k", "abc"},
    {"continuation_next_key_kept", "[s]\nk = a\\\nb\nj = d\n", "s", "j", "d"},
    {"continuation_blank_line_ends", "[s]\nk = a\\\n\nj = d\n", "s", "k", "a"},
    {"continuation_at_end_of_file", "[s]\nk = a\\", "s", "k", "a"},
    {"continuation_then_comment", "[s]\nk = a\\\nb # c\n", "s", "k", "ab"},
    {"continuation_swallows_key_line", "[s]\nk = a\\\nj = d\n", "s", "k", "aj = d"},
    // Default section.
    {"keys_before_first_section", "k = v\n[s]\nj = w\n", "DEFAULT", "k", "v"},
    {"default_header_same_section", "k = v\n[DEFAULT]\nj = w\n", "DEFAULT", "j", "w"},
    {"default_not_inherited", "k = v\n[s]\nj = w\n", "s", "k", ""},
    // Repeated sections and keys.
    {"repeated_section_merges", "[s]\na = 1\n[t]\nx = 2\n[s]\nb = 3\n", "s", "a", "1"},
    {"repeated_section_merges_second", "[s]\na = 1\n[t]\nx = 2\n[s]\nb = 3\n", "s", "b", "3"},
    {"repeated_key_last_value", "[s]\nk = 1\nk = 2\n", "s", "k", "2"},
    {"repeated_key_across_sections", "[s]\nk = 1\n[t]\n[s]\nk = 2\n", "s", "k", "2"},
    // References.
    {"reference_same_section", "[s]\nhost = example.org\nurl = https://%(host)s/x\n", "s", "url",
     "https://example.org/x"},
    {"reference_default_section", "host = d.org\n[s]\nurl = %(host)s\n", "s", "url", "d.org"},
    {"reference_same_section_first", "host = d.org\n[s]\nhost = s.org\nurl = %(host)s\n", "s",
     "url", "s.org"},
    {"reference_chain", "[s]\na = %(b)s\nb = %(c)s!\nc = end\n", "s", "a", "end!"},
    {"reference_every_occurrence", "[s]\nx = 1\ny = %(x)s-%(x)s\n", "s", "y", "1-1"},
    {"reference_later_key", "[s]\ny = <%(x)s>\nx = 1\n", "s", "y", "<1>"},
    {"reference_unknown_stays", "[s]\ny = %(nope)s and %(x)s\nx = 1\n", "s", "y",
     "%(nope)s and %(x)s"},
    {"reference_self_uses_default", "k = base\n[s]\nk = %(k)s+\n", "s", "k", "base+"},
    {"reference_self_without_default", "[s]\nk = %(k)s+\n", "s", "k", "%(k)s+"},
    {"reference_needs_s", "[s]\nx = 1\ny = %(x)d %(x)\n", "s", "y", "%(x)d %(x)"},
    {"reference_in_literal", "[s]\nx = 1\ny = `#%(x)s`\n", "s", "y", "#1"},
    {"reference_in_other_section_not_found", "[t]\nx = 1\n[s]\ny = %(x)s\n", "s", "y", "%(x)s"},
    {"percent_without_reference", "[s]\nk = 100%\n", "s", "k", "100%"},
    // Missing sections and keys read as empty.
    {"missing_section", "[s]\nk = v\n", "nope", "k", ""},
    {"missing_key", "[s]\nk = v\n", "s", "nope", ""},
    {"empty_file", "", "s", "k", ""},
};

INSTANTIATE_TEST_SUITE_P(Syntax, IniValueTest, ::testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFileTest, KeysKeepFirstPositionAndSectionsTheirOrder) {
    Result<IniFile> file = parse(
        "top = 1\n"
        "[b]\n"
        "x = 1\n"
        "y = 2\n"
        "[a]\n"
        "k = 1\n"
        "[b]\n"
        "z = 3\n"
        "x = 4\n");
    ASSERT_TRUE(file.ok()) << file.error().text();
    std::vector<std::string> sections;
    for (const auto& s : file->sections()) {
        sections.push_back(s->name());
    }
    // The part before any header is the section DEFAULT and comes first; reopening [b] after [a]
    // does not move it.
    EXPECT_EQ(sections, (std::vector<std::string>{"DEFAULT", "b", "a"}));
    const IniSection* b = file->section("b");
    ASSERT_NE(b, nullptr);
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (const IniKey& k : b->keys()) {
        keys.push_back(k.name);
        values.push_back(k.value);
    }
    // x was set to 1 and later to 4: it keeps the first place and takes the last value.
    EXPECT_EQ(keys, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(values, (std::vector<std::string>{"4", "2", "3"}));
}

TEST(IniFileTest, ReferenceLoopsStopAfterTheReplacementLimit) {
    // Two keys naming each other: the replacements stop, the value stays short.
    Result<IniFile> loop = parse("[s]\na = %(b)s\nb = %(a)s\n");
    ASSERT_TRUE(loop.ok());
    std::string v = loop->value("s", "a");
    // Each replacement swaps one name for the other, so which one is left depends on whether the
    // limit is odd or even. The test accepts both.
    EXPECT_TRUE(v == "%(a)s" || v == "%(b)s") << v;

    // A key that doubles itself on every replacement would grow to 2^99 copies; the
    // value stops growing at the expansion bound instead.
    Result<IniFile> doubling = parse("k = %(k)s%(k)s\n[s]\nv = %(k)s\n");
    ASSERT_TRUE(doubling.ok());
    std::string d = doubling->value("s", "v");
    // The length goes 5, 10, 20 and so on, and stops when the next doubling would pass the bound,
    // so about half the bound or more is filled. The lower limit of a quarter catches a reader
    // that gives up early.
    EXPECT_LE(d.size(), kIniMaxExpandedBytes);
    EXPECT_GT(d.size(), kIniMaxExpandedBytes / 4);

    // A default key that holds itself once grows by one copy per replacement, exactly:
    // every step's value is made whole from the last one, nothing left over or repeated.
    Result<IniFile> growing = parse("k = <%(k)s>\n");
    ASSERT_TRUE(growing.ok());
    const std::string g = growing->value(kIniDefaultSection, "k");
    // The value starts with one pair of brackets, and one replacement gives <<%(k)s>>, so N
    // replacements leave N + 1 pairs around the last reference.
    EXPECT_EQ(g, std::string(kIniMaxReplacements + 1, '<') + "%(k)s" +
                     std::string(kIniMaxReplacements + 1, '>'));
}

TEST(IniFileTest, ReplacementStopsExactlyAtTheValueBound) {
    // Each value names `a` a number of times; `a` is as long as fits so that the result
    // is exactly the bound, or one byte longer per copy. A replacement that would pass
    // the bound is not made (the value keeps its references); one that reaches it is.
    struct Case {
        const char* value;
        std::size_t fixed;  // bytes of the value outside its references
        std::size_t references;
    };
    const Case cases[] = {
        {"%(a)s", 0, 1}, {"%(a)s!", 1, 1}, {"p%(a)sq%(a)s", 2, 2}, {"%(a)s%(a)s%(a)s!", 1, 3}};
    for (const Case& c : cases) {
        // For `p%(a)sq%(a)s` two bytes are fixed, so `a` takes half of the rest. The assertion
        // below makes sure that the division leaves no remainder; with one, the result would end
        // short of the bound and the edge would go untested.
        const std::size_t fits = (kIniMaxExpandedBytes - c.fixed) / c.references;
        ASSERT_EQ(c.fixed + fits * c.references, kIniMaxExpandedBytes) << c.value;
        for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
            // The row with nothing but one reference makes `a` itself one byte longer than the
            // bound, and the file is still read: the bound limits replacements, not a value as
            // written.
            const std::string a(fits + extra, 'x');
            Result<IniFile> file = parse("a = " + a + "\n[s]\nv = " + c.value + "\n");
            ASSERT_TRUE(file.ok()) << c.value;
            const std::string v = file->value("s", "v");
            if (extra == 0) {
                EXPECT_EQ(v.size(), kIniMaxExpandedBytes) << c.value;
                EXPECT_EQ(v.find('%'), std::string::npos) << c.value;
            } else {
                // All copies of a name are replaced together or not at all: with two references,
                // one copy alone would still fit, yet neither is made.
                EXPECT_EQ(v, c.value) << c.value;
            }
        }
    }
}

TEST(IniFileTest, UTF16TextIsNotDecoded) {
    // "[s]\nk=v\n" as UTF-16LE with its byte-order mark: no section "s" comes out.
    const std::string u16("\xFF\xFE[\0s\0]\0\n\0k\0=\0v\0\n\0", 18);
    Result<IniFile> file = parse(u16);
    // Both outcomes are allowed, an error or a file without "s"; no particular error is asked for.
    EXPECT_TRUE(!file.ok() || file->section("s") == nullptr);
}

struct ErrorCase {
    const char* name;
    std::string text;
    std::string want;  // the whole error text
};

class IniErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(IniErrorTest, ReportsLine) {
    const ErrorCase& c = GetParam();
    Result<IniFile> file = parse(c.text);
    ASSERT_FALSE(file.ok());
    // Comparing the whole text fixes the line number and the quoted excerpt together.
    EXPECT_EQ(file.error().text(), c.want);
    EXPECT_TRUE(file.error().has(kIniErrorSyntax));
}

const ErrorCase kErrorCases[] = {
    {"no_delimiter", "[s]\na = 1\n\n# c\njust words\nb = 2\n",
     "test.ini: line 5: key-value delimiter not found: \"just words\""},
    {"no_delimiter_first_line", "oops\n",
     "test.ini: line 1: key-value delimiter not found: \"oops\""},
    {"unclosed_section", "[s]\na = 1\n[broken\n",
     "test.ini: line 3: unclosed section header: \"[broken\""},
    {"unclosed_section_after_bom", "\xEF\xBB\xBF[s\n",
     "test.ini: line 1: unclosed section header: \"[s\""},
    {"unclosed_backquote", "[s]\nk = `open\nmore\n",
     "test.ini: line 2: closing \"`\" of the value not found"},
    {"unclosed_triple_quote", "[s]\nj = 1\nk = \"\"\"open\n",
     "test.ini: line 3: closing \"\\\"\\\"\\\"\" of the value not found"},
    {"counts_literal_lines", "[s]\nk = `a\nb`\nbad\n",
     "test.ini: line 4: key-value delimiter not found: \"bad\""},
    {"counts_continued_lines", "[s]\nk = a\\\nb\nbad\n",
     "test.ini: line 4: key-value delimiter not found: \"bad\""},
};

INSTANTIATE_TEST_SUITE_P(Syntax, IniErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniBoundsTest, OverlongLineIsAnError) {
    // With "k = " in front the line is four bytes past the bound.
    std::string text = "[s]\nk = " + std::string(kIniMaxLineBytes, 'x') + "\n";
    Result<IniFile> file = parse(text);
    ASSERT_FALSE(file.ok());
    // rfind from position 0 matches only at the start, so this compares the beginning of the text.
    EXPECT_EQ(file.error().text().rfind("test.ini: line 2: line longer than", 0), 0u)
        << file.error().text();

    // A line right at the bound is fine.
    std::string fits = "[s]\nk=" + std::string(kIniMaxLineBytes - 2, 'y') + "\n";
    Result<IniFile> ok = parse(fits);
    ASSERT_TRUE(ok.ok()) << ok.error().text();
    EXPECT_EQ(ok->value("s", "k").size(), kIniMaxLineBytes - 2);
}

TEST(IniBoundsTest, OversizedInputIsAnError) {
    std::string line = "# " + std::string(1000, 'c') + "\n";
    std::string text;
    // Comment lines store no keys, so neither the entry nor the expansion bound can refuse the
    // file before its size does.
    while (text.size() <= kIniMaxFileBytes) {
        text += line;
    }
    Result<IniFile> file = parse(text);
    ASSERT_FALSE(file.ok());
    EXPECT_TRUE(file.error().has(kIniErrorRead)) << file.error().text();
}

// The file bound holds to the byte, whether the byte past it ends a line or not.
TEST(IniBoundsTest, FileBoundIsExact) {
    // Comment lines filling `size` bytes; the last one ends with `last`.
    auto fileOf = [](std::size_t size, char last) {
        std::string text;
        const std::string line = "# " + std::string(998, 'c') + "\n";
        // Stops while a last piece of 1 to 1001 bytes is still to come, 1001 being a full line, so
        // that piece can be sized to end exactly at `size`.
        while (text.size() + line.size() < size) {
            text += line;
        }
        const std::size_t rest = size - text.size();
        text += "#";
        text += std::string(rest - 1, 'c');
        // Written over the last byte rather than added, so the size stays exact.
        text.back() = last;
        return text;
    };
    const struct {
        const char* name;
        std::size_t size;
        char last;
        bool refused;
    } cases[] = {
        {"at_the_bound_with_newline", kIniMaxFileBytes, '\n', false},
        {"at_the_bound_without_newline", kIniMaxFileBytes, 'c', false},
        {"one_newline_past", kIniMaxFileBytes + 1, '\n', true},
        {"one_byte_past", kIniMaxFileBytes + 1, 'c', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = fileOf(c.size, c.last);
        ASSERT_EQ(text.size(), c.size);
        Result<IniFile> file = parse(text);
        EXPECT_EQ(!file.ok(), c.refused);
        if (!file.ok()) {
            EXPECT_TRUE(file.error().has(kIniErrorRead)) << file.error().text();
        }
    }
}

// Lines longer than one read of the stream, and lines that end on either side of a read's
// edge, come out whole and keep their numbers.
TEST(IniBoundsTest, LinesAcrossReadsComeOutWhole) {
    // With `k1=` and the line end, 16379 becomes a line of 16384 bytes, and the next two are one
    // and two bytes longer. The last length leaves its line within the bound even with the line
    // end: 3 + 2 bytes added to the bound less 6.
    const std::size_t lengths[] = {1, 16379, 16380, 16381, 40000, 3, kIniMaxLineBytes - 6};
    std::string text = "[s]\n";
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        // Each line repeats a letter of its own, so a piece taken from a neighbour would show.
        text +=
            numbered("k", i) + "=" + std::string(lengths[i], static_cast<char>('a' + i)) + "\r\n";
    }
    Result<IniFile> file = parse(text);
    ASSERT_TRUE(file.ok()) << file.error().text();
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        EXPECT_EQ(file->value("s", numbered("k", i)),
                  std::string(lengths[i], static_cast<char>('a' + i)))
            << "line " << i + 2;
    }
    // The line after them is counted right.
    Result<IniFile> broken = parse(text + "[unclosed\n");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().text().rfind(
                  "test.ini: line " + std::to_string(std::size(lengths) + 2) + ":", 0),
              0u)
        << broken.error().text();
}

// Files whose replacements together grow past the total bound are refused; the same
// replacements under the bound are read.
TEST(IniBoundsTest, TotalExpansionBound) {
    // Four copies of a value just under the per-value bound fit the total bound.
    const std::size_t bigSize = kIniMaxTotalExpandedBytes / 4 - 1000;
    // Keeps each copy within the per-value bound, so that a refusal can come only from the total.
    static_assert(kIniMaxTotalExpandedBytes / 4 - 1000 <= kIniMaxExpandedBytes);
    const std::string big = "big = " + std::string(bigSize, 'x') + "\n";
    auto keysNamingBig = [&](int count) {
        std::string text = big + "[s]\n";
        for (int i = 0; i < count; ++i) {
            text += numbered("k", i) + " = %(big)s\n";
        }
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        bool refused;
    } cases[] = {
        {"four_copies_fit", keysNamingBig(4), false},
        {"a_thousand_copies", keysNamingBig(1000), true},
        // Each key doubles the one before: short lines, values at the per-value bound.
        {"doubling_chain",
         [] {
             // k0 has 16 bytes, k1 32 and k2 64: kn would have 16 * 2^n bytes, so k12 alone would
             // reach the 65536 bytes named in the error text below.
             std::string text = "k0 = xxxxxxxxxxxxxxxx\n";
             for (int i = 1; i < 400; ++i) {
                 const std::string before = numbered("%(k", i - 1) + ")s";
                 text += numbered("k", i) + " = " + before + before + "\n";
             }
             return text;
         }(),
         true},
    };
    for (const auto& c : cases) {
        Result<IniFile> file = parse(c.text);
        if (!c.refused) {
            ASSERT_TRUE(file.ok()) << c.name << ": " << file.error().text();
            // k3 is the last of the four keys; its full value shows that nothing was cut as the
            // total filled up.
            EXPECT_EQ(file->value("s", "k3"), std::string(bigSize, 'x')) << c.name;
            continue;
        }
        ASSERT_FALSE(file.ok()) << c.name;
        EXPECT_TRUE(file.error().has(kIniErrorLimit)) << c.name;
        // Only the text up to the key is compared; which key passes the bound is left open.
        EXPECT_EQ(file.error().text().rfind("test.ini: the %(name)s replacements of the values "
                                            "grow past 65536 bytes in total (key ",
                                            0),
                  0u)
            << file.error().text();
    }
}

TEST(IniBoundsTest, SectionsAndKeysBound) {
    auto withKeys = [](std::size_t keys) {
        std::string text = "[s]\n";  // the default section and [s] count too
        for (std::size_t i = 0; i < keys; ++i) {
            text += numbered("k", i) + "=v\n";
        }
        text += "k0 = again\n";  // a repeated key counts once
        return text;
    };
    // DEFAULT, [s] and 4094 keys make exactly 4096 entries, so the repeated k0 at the end would be
    // refused if it counted again.
    Result<IniFile> fits = parse(withKeys(kIniMaxEntries - 2));
    ASSERT_TRUE(fits.ok()) << fits.error().text();
    Result<IniFile> over = parse(withKeys(kIniMaxEntries - 1));
    ASSERT_FALSE(over.ok());
    EXPECT_TRUE(over.error().has(kIniErrorLimit));
    EXPECT_EQ(over.error().text(), "test.ini: line 4096: more than 4096 sections and keys");

    std::string sections;
    for (std::size_t i = 0; i < kIniMaxEntries; ++i) {
        // Builds [s0], [s1] and so on; with DEFAULT they are one more than the bound.
        sections += numbered("[s", i) + "]\n";
    }
    Result<IniFile> manySections = parse(sections);
    ASSERT_FALSE(manySections.ok());
    EXPECT_TRUE(manySections.error().has(kIniErrorLimit));
}

TEST(IniFileTest, ReferenceNamesUpToTheirBound) {
    const std::string longest(kIniMaxReferenceName, 'n');
    const std::string tooLong(kIniMaxReferenceName + 1, 'n');
    // Both names stand before the first header and so are keys of DEFAULT, visible from [s].
    Result<IniFile> file = parse(longest + " = A\n" + tooLong + " = B\n[s]\nk = %(" + longest +
                                 ")s %(" + tooLong + ")s\nnested = %(%(" + longest + ")s\n");
    ASSERT_TRUE(file.ok()) << file.error().text();
    // The key with the longer name exists, yet its reference stays: the length of the name alone
    // rules it out.
    EXPECT_EQ(file->value("s", "k"), "A %(" + tooLong + ")s");
    // The leftmost start of a reference takes the name: "%(" + name is no key.
    EXPECT_EQ(file->value("s", "nested"), "%(%(" + longest + ")s");
}

TEST(IniBoundsTest, ErrorExcerptIsShortened) {
    std::string text = "[s]\n" + std::string(500, 'w') + "\n";
    Result<IniFile> file = parse(text);
    ASSERT_FALSE(file.ok());
    // The 500 letters of the bad line cannot all be in a text this short, so the excerpt was cut.
    EXPECT_LT(file.error().text().size(), 200u) << file.error().text();
}

TEST(IniReadFileTest, ReadsFileAndReportsMissingOne) {
    testing::TempDir dir;
    auto path = dir.write("a.ini", "\xEF\xBB\xBF[s]\r\nk = v\r\n");
    Result<IniFile> file = readIniFile(path);
    ASSERT_TRUE(file.ok()) << file.error().text();
    EXPECT_EQ(file->value("s", "k"), "v");

    const std::string missing = testing::utf8(dir.path() / "missing.ini");
    Result<IniFile> none = readIniFile(missing);
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().has(kIniErrorOpen));
    // Only the start is compared; the reason after the path is left open.
    EXPECT_EQ(none.error().text().rfind("open " + missing + ": ", 0), 0u) << none.error().text();

    // A folder is refused as not openable, with the same code as a missing file.
    Result<IniFile> folder = readIniFile(testing::utf8(dir.path()));
    ASSERT_FALSE(folder.ok());
    EXPECT_TRUE(folder.error().has(kIniErrorOpen));
}

TEST(IniReadFileTest, SyntaxErrorNamesThePath) {
    testing::TempDir dir;
    auto path = dir.write("bad.ini", "[s]\nk = v\nbroken\n");
    Result<IniFile> file = readIniFile(path);
    ASSERT_FALSE(file.ok());
    // Here the name in front is the path itself, in the place of the test.ini that parse() passes.
    EXPECT_EQ(file.error().text(), path + ": line 3: key-value delimiter not found: \"broken\"");
}

TEST(IniReadFileTest, NonAsciiPath) {
    testing::TempDir dir;
    // The path is UTF-8 text: the three accented letters take two bytes each.
    auto path = dir.write("nastaven\xC3\xAD \xC5\xBElut\xC3\xA9.ini", "[s]\nk = ano\n");
    Result<IniFile> file = readIniFile(path);
    ASSERT_TRUE(file.ok()) << file.error().text();
    EXPECT_EQ(file->value("s", "k"), "ano");
}

}  // namespace
}  // namespace kv::config
