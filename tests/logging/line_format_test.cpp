/*
 * Pins down how a log record becomes one line of output, comparing exact strings for both the text
 * and the JSON form. Values are built first, placed in a record under field names, optionally
 * masked, and then formatted. The two forms differ in number style, quoting and escaping, so each
 * has its own tables of cases. Most tests start from the same five fixed fields and add what they
 * need. When a value has no JSON form, the JSON formatter falls back to a text line.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "logging/record.h"
#include "logging/timestamp.h"

namespace kv::logging {
namespace {

using namespace std::chrono;

// Trailing zeros of the fraction are cut but leading ones stay: 12300000 ns is 0.012300000 s and
// prints as .0123. A zero fraction drops the point as well.
TEST(TimestampTest, UtcWithTrimmedFraction) {
    const TimePoint base =
        sys_days{year{2026} / February / 24} + hours{10} + minutes{44} + seconds{48};
    const struct {
        nanoseconds extra;
        const char* want;
    } cases[] = {
        {nanoseconds{0}, "2026-02-24T10:44:48Z"},
        {milliseconds{500}, "2026-02-24T10:44:48.5Z"},
        {nanoseconds{12300000}, "2026-02-24T10:44:48.0123Z"},
        {nanoseconds{1}, "2026-02-24T10:44:48.000000001Z"},
        {nanoseconds{123456789}, "2026-02-24T10:44:48.123456789Z"},
        {nanoseconds{100}, "2026-02-24T10:44:48.0000001Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatTimestamp(base + c.extra), c.want);
    }
    // A default time point is the epoch, so it prints as a real date and not as an empty text.
    EXPECT_EQ(formatTimestamp(TimePoint{}), "1970-01-01T00:00:00Z");
    // One nanosecond before 1 March borrows through every field down to the day. 2000 is divisible
    // by 400, so it is a leap year and the day is 29 February.
    EXPECT_EQ(formatTimestamp(sys_days{year{2000} / March / 1} - nanoseconds{1}),
              "2000-02-29T23:59:59.999999999Z");
}

// The stored alternative decides how a value is printed and quoted later, so a wrong pick here
// would change the log output.
TEST(ValueTest, ConstructionPicksTheNaturalAlternative) {
    // A string literal converts to bool by a standard conversion, which ranks above the
    // user-defined one to std::string. An overload set that ignores this would store `true` here.
    EXPECT_NE(Value("Kelvora starting UI").text(), nullptr);
    EXPECT_EQ(*Value("Kelvora starting UI").text(), "Kelvora starting UI");
    EXPECT_TRUE(std::holds_alternative<bool>(Value(true).data()));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(Value(42).data()));
    EXPECT_TRUE(std::holds_alternative<std::uint64_t>(Value(42u).data()));
    EXPECT_TRUE(std::holds_alternative<double>(Value(0.5).data()));
    const Fields f = {{"message", "Kelvora starting UI"}, {"n", 3}, {"ok", false}};
    EXPECT_EQ(*f.at("message").text(), "Kelvora starting UI");
}

// The form without quotes or escapes of quotes. Doubles stay decimal from 0.0001 up to 1e20, and
// beyond these cases 0.00001 and 1e21 turn to an exponent of at least two digits. Fields of a
// listed record come out sorted by name, so `address` precedes `alive` although it was given
// second.
TEST(ValueTest, PlainTextForms) {
    const struct {
        Value v;
        const char* want;
    } cases[] = {
        {Value("a b\"c"), "a b\"c"},
        {Value(true), "true"},
        {Value(false), "false"},
        {Value(-17), "-17"},
        {Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Value(1.5), "1.5"},
        {Value(2.0), "2"},
        {Value(0.0001), "0.0001"},
        {Value(0.00001), "1e-05"},
        {Value(1e20), "100000000000000000000"},
        {Value(1e21), "1e+21"},
        {Value(std::nan("")), "NaN"},
        {Value(-std::numeric_limits<double>::infinity()), "-Inf"},
        {Value(std::vector<std::string>{"a", "b"}), "[a b]"},
        {Value(std::vector<std::string>{}), "[]"},
        {Value(RecordList{{{"alive", true}, {"address", "10.0.0.53"}}, {{"n", std::int64_t{-2}}}}),
         "[{address:10.0.0.53 alive:true} {n:-2}]"},
        {Value(RecordList{}), "[]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plainText(c.v), c.want);
    }
}

// The five fixed fields. Tests get a fresh copy and may overwrite any of them.
Record baseRecord() {
    return Record{{"timestamp", "2026-02-24T10:44:48.5Z"},
                  {"level", "info"},
                  {"service", "kelvora"},
                  {"request_id", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                  {"event", "app_start"}};
}

// Fixed fields keep their own order, which is not alphabetical, and stand unquoted. `message` is
// not one of them, so it follows as an extra field and its text is quoted.
TEST(TextLineTest, FixedFieldsPlainThenExtraFields) {
    Record r = baseRecord();
    r["message"] = "Kelvora starting UI";
    EXPECT_EQ(formatTextLine(r),
              "2026-02-24T10:44:48.5Z level=info service=kelvora "
              "request_id=0f8fad5b-d9cb-469f-a165-70867728950e event=app_start "
              "message=\"Kelvora starting UI\"");
}

// The pieces are searched for one by one, so this test does not check the order of the extra
// fields. The leading blank in each piece makes sure that a whole field name was matched.
TEST(TextLineTest, TextValuesQuotedOtherValuesPlainAndLineStaysOneLine) {
    Record r = baseRecord();
    r["event"] = "odd event";  // fixed fields are never quoted
    r["a_text"] = "two\nlines \"quoted\" \\ tab\t";
    r["b_num"] = 42;
    r["c_bool"] = true;
    r["d_list"] = std::vector<std::string>{"8.8.8.8", "1.1.1.1"};
    r["e_float"] = 2.5;
    // An empty text still prints its quotes, so the field is not mistaken for one without a value.
    r["f_empty"] = "";
    const std::string line = formatTextLine(r);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NE(line.find(" event=odd event "), std::string::npos) << line;
    EXPECT_NE(line.find(" a_text=\"two\\nlines \\\"quoted\\\" \\\\ tab\\t\""), std::string::npos)
        << line;
    EXPECT_NE(line.find(" b_num=42"), std::string::npos) << line;
    EXPECT_NE(line.find(" c_bool=true"), std::string::npos) << line;
    EXPECT_NE(line.find(" d_list=[8.8.8.8 1.1.1.1]"), std::string::npos) << line;
    EXPECT_NE(line.find(" e_float=2.5"), std::string::npos) << line;
    EXPECT_NE(line.find(" f_empty=\"\""), std::string::npos) << line;
}

// Comparing the whole line also proves that the caller's level is not repeated as an extra field
// at the end.
TEST(TextLineTest, CallerLevelShownInLevelPositionOnly) {
    Record r = baseRecord();
    r["level"] = "custom";
    const std::string line = formatTextLine(r);
    EXPECT_EQ(line,
              "2026-02-24T10:44:48.5Z level=custom service=kelvora "
              "request_id=0f8fad5b-d9cb-469f-a165-70867728950e event=app_start");
}

// A newline in a value once started a forged line of its own (a test host name put a
// command on a line of a shell start-up file). Every place a value can reach is tried.
TEST(TextLineTest, ControlCharactersEscapedAtEveryDepth) {
    Record r = baseRecord();
    r["event"] = "app_start\nrm -rf ~ #";
    // ESC followed by [2J clears a terminal, so the escape byte must reach the log as visible
    // text.
    r["request_id"] = "id\r\x1b[2J";
    // Field names are escaped too, not only values.
    r["name\nx"] = 1;
    r["list"] = std::vector<std::string>{"8.8.8.8\nforged=1", "tab\there", "del\x7f"};
    r["records"] = RecordList{{{"host\n", std::string("a\nb")}, {"n", std::int64_t{1}}}};
    r["nested"] = Value::fromJson({{"key\nname", {"in\nlist", 2}}});
    // C2 85 and C2 9B are the UTF-8 forms of the control characters U+0085 and U+009B. C3 A1 is an
    // ordinary letter with the same kind of two-byte encoding and has to survive unchanged.
    r["c1"] = std::vector<std::string>{"next\xC2\x85line", "csi\xC2\x9B", "\xC3\xA1"};
    const std::string line = formatTextLine(r);
    for (char c : line) {
        // Where char is signed, bytes from 0x80 up are negative and would fail the range check
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int(byte) << " in " << line;
    }
    // The loop above lets these two pass, because each of their bytes on its own is above 0x7F.
    // They need a search for the pair.
    EXPECT_EQ(line.find("\xC2\x85"), std::string::npos) << line;
    EXPECT_EQ(line.find("\xC2\x9B"), std::string::npos) << line;
    for (const char* part :
         {" request_id=id\\r\\x1b[2J ", " event=app_start\\nrm -rf ~ # ", " name\\nx=1",
          " list=[8.8.8.8\\nforged=1 tab\\there del\\x7f]", " records=[{host\\n:a\\nb n:1}]",
          " nested={key\\nname:[\"in\\nlist\" 2]}", " c1=[next\\u0085line csi\\u009b \xC3\xA1]"}) {
        EXPECT_NE(line.find(part), std::string::npos) << part << " not in " << line;
    }
}

// Fixed fields have no special place in JSON: all names are sorted together by byte value. `Zeta`
// therefore comes before `count`, as Z is 0x5A and c is 0x63.
TEST(JsonLineTest, SortedKeysNoBlanks) {
    Record r = baseRecord();
    r["error"] = "boom";
    r["stacktrace"] = "frame";
    r["Zeta"] = 1;
    r["count"] = 3;
    r["ok"] = false;
    r["servers"] = std::vector<std::string>{"a", "b"};
    EXPECT_EQ(formatJsonLine(r),
              "{\"Zeta\":1,\"count\":3,\"error\":\"boom\",\"event\":\"app_start\","
              "\"level\":\"info\",\"ok\":false,"
              "\"request_id\":\"0f8fad5b-d9cb-469f-a165-70867728950e\",\"servers\":[\"a\",\"b\"],"
              "\"service\":\"kelvora\",\"stacktrace\":\"frame\","
              "\"timestamp\":\"2026-02-24T10:44:48.5Z\"}");
}

// Angle brackets, ampersands and U+2028 are legal in JSON but are escaped all the same. Bytes that
// are not valid UTF-8 become U+FFFD, one for each bad byte: the cut sequence E2 82 gives two of
// them. Valid text such as C4 8D passes through.
TEST(JsonLineTest, TextEscapes) {
    const struct {
        std::string in;
        const char* want;  // the encoded string value
    } cases[] = {
        {"<a href=\"x\">&</a>", "\"\\u003ca href=\\\"x\\\"\\u003e\\u0026\\u003c/a\\u003e\""},
        {"line\nbreak\ttab\r\\", "\"line\\nbreak\\ttab\\r\\\\\""},
        {std::string("nul\x01", 4), "\"nul\\u0001\""},
        {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
        {"cut \xE2\x82 end", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD end\""},
        {"ok \xC4\x8D", "\"ok \xC4\x8D\""},
        {"sep \xE2\x80\xA8", "\"sep \\u2028\""},
    };
    for (const auto& c : cases) {
        Record r{{"k", c.in}};
        EXPECT_EQ(formatJsonLine(r), std::string("{\"k\":") + c.want + "}") << c.in;
    }
    Record badKey{{"k\xff<", 1}};
    EXPECT_EQ(formatJsonLine(badKey), "{\"k\xEF\xBF\xBD\\u003c\":1}");
}

// The limits differ from the plain text form: 0.000001 is still decimal here, and the next smaller
// case is written 1e-7, with a single exponent digit. A whole double such as 3.0 prints as 3, so a
// reader cannot tell it from an integer.
TEST(JsonLineTest, Numbers) {
    const struct {
        Value v;
        const char* want;
    } cases[] = {
        {Value(-5), "-5"},
        {Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Value(1.5), "1.5"},
        {Value(3.0), "3"},
        {Value(0.000001), "0.000001"},
        {Value(0.0000001), "1e-7"},
        {Value(1e20), "100000000000000000000"},
        {Value(1e21), "1e+21"},
        {Value(0.0), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatJsonLine(Record{{"n", c.v}}), std::string("{\"n\":") + c.want + "}");
    }
}

// The cases run from no records, through one record without fields, to records whose names are
// given out of order. Sorting applies within each record, while the records keep their order in
// the list.
TEST(JsonLineTest, ListOfRecordsWithSortedKeysAndEscapedTexts) {
    const struct {
        RecordList list;
        const char* want;
    } cases[] = {
        {{}, "[]"},
        {{{}}, "[{}]"},
        {{{{"host", "a<b"}, {"success", false}}, {{"success", true}, {"host", "example.com"}}},
         "[{\"host\":\"a\\u003cb\",\"success\":false},{\"host\":\"example.com\",\"success\":true}"
         "]"},
        {{{{"n", std::int64_t{7}}, {"bad", "\xff"}}}, "[{\"bad\":\"\xEF\xBF\xBD\",\"n\":7}]"},
    };
    for (const auto& c : cases) {
        Record r{{"hosts", c.list}};
        EXPECT_EQ(formatJsonLine(r), std::string("{\"hosts\":") + c.want + "}");
        // A second opinion from a real parser, in case an expected string above is itself not
        // valid JSON.
        EXPECT_TRUE(nlohmann::json::accept(formatJsonLine(r)));
    }
}

// JSON has no NaN or infinity. One such number, even deep inside a list, makes the whole record
// fail, and the line then holds the fixed fields and a `marshal_error` in text form. The extra
// field is left out, and a reader of a JSON log has to expect such a line.
TEST(JsonLineTest, UnencodableValueGivesMarshalErrorLine) {
    const struct {
        Value v;
        const char* error;
    } cases[] = {
        {Value(std::nan("")), "no JSON number for NaN"},
        {Value(std::numeric_limits<double>::infinity()), "no JSON number for +Inf"},
        {Value::fromJson({{"ms", {1.5, -std::numeric_limits<double>::infinity()}}}),
         "no JSON number for -Inf"},
    };
    for (const auto& c : cases) {
        Record r = baseRecord();
        r["bad"] = c.v;
        // The encoder reports the failure to its caller, while `formatJsonLine` turns it into a
        // line so that the event is still logged.
        EXPECT_FALSE(encodeJsonRecord(r).ok());
        EXPECT_EQ(formatJsonLine(r),
                  "2026-02-24T10:44:48.5Z level=info service=kelvora "
                  "request_id=0f8fad5b-d9cb-469f-a165-70867728950e event=app_start "
                  "marshal_error=\"" +
                      std::string(c.error) + "\"");
    }
}

// The escapes must be reversible: a parser has to get back the very characters that went in.
TEST(JsonLineTest, OutputParsesBackToTheRecord) {
    Record r = baseRecord();
    r["msg"] = "a <b> & \"c\"\n\xC4\x8D";
    const auto parsed = nlohmann::json::parse(formatJsonLine(r));
    EXPECT_EQ(parsed.at("msg").get<std::string>(), "a <b> & \"c\"\n\xC4\x8D");
    // Equal sizes show that no field was lost or added on the way.
    EXPECT_EQ(parsed.size(), r.size());
}

// Inventory records carry lists of objects that hold lists of their own.
TEST(StructuredValueTest, NestedListsAndObjectsInBothLineForms) {
    // In these nested braces a list of name and value pairs becomes an object, and one more pair
    // of braces around it makes an array. `disks` and `volumes` are thus arrays holding one object
    // each.
    const nlohmann::json storage = {{"disk_count", 1},
                                    {"disks",
                                     {{{"model", "Disk <A> & \"B\"\nx"},
                                       {"index", 0},
                                       {"volumes", {{{"letter", "C:"}, {"size", "476.9 GB"}}}},
                                       {"healthy", true},
                                       {"ratio", 0.5}}}}};
    Record r = baseRecord();
    // The outer object is split up, so `disk_count` and `disks` become fields of the record itself
    // and not parts of one nested value.
    for (auto& [name, value] : fieldsFromJson(storage)) {
        r[name] = value;
    }
    // The JSON library keeps signed and unsigned integers apart, and either is accepted because
    // both print as 1.
    EXPECT_TRUE(std::holds_alternative<std::uint64_t>(r.at("disk_count").data()) ||
                std::holds_alternative<std::int64_t>(r.at("disk_count").data()));
    EXPECT_TRUE(std::holds_alternative<Structured>(r.at("disks").data()));

    // JSON: names in byte order at every depth, the logger's own escapes inside.
    const std::string json = formatJsonLine(r);
    EXPECT_NE(json.find("\"disks\":[{\"healthy\":true,\"index\":0,"
                        "\"model\":\"Disk \\u003cA\\u003e \\u0026 \\\"B\\\"\\nx\","
                        "\"ratio\":0.5,\"volumes\":[{\"letter\":\"C:\",\"size\":\"476.9 GB\"}]}]"),
              std::string::npos)
        << json;
    // Comparing parsed documents checks the content without depending on spacing or escapes.
    EXPECT_EQ(nlohmann::json::parse(json).at("disks"), storage.at("disks"));

    // Text: one line, objects in braces, texts quoted.
    const std::string text = formatTextLine(r);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Texts inside a nested value are quoted, unlike those in a plain list of records, where an
    // address stands bare. Angle brackets and the ampersand stay as they are in this form.
    EXPECT_NE(text.find(" disks=[{healthy:true index:0 model:\"Disk <A> & \\\"B\\\"\\nx\" "
                        "ratio:0.5 volumes:[{letter:\"C:\" size:\"476.9 GB\"}]}]"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(" disk_count=1"), std::string::npos) << text;
}

// An array or a bare text has no field names, so it yields no fields and no error.
TEST(StructuredValueTest, FieldsOnlyFromObjectsAndUnencodableNumbersFail) {
    EXPECT_TRUE(fieldsFromJson(nlohmann::json::array({1, 2})).empty());
    EXPECT_TRUE(fieldsFromJson("text").empty());
    EXPECT_EQ(plainText(Value::fromJson(nlohmann::json::array())), "[]");
    EXPECT_EQ(plainText(Value::fromJson(nlohmann::json::object())), "{}");
    // The two values are built separately, so they are equal only if their documents are compared
    // by content and not by address.
    EXPECT_EQ(Value::fromJson({{"a", 1}}), Value::fromJson({{"a", 1}}));
    EXPECT_NE(Value::fromJson({{"a", 1}}), Value::fromJson({{"a", 2}}));
    Record r = baseRecord();
    r["bad"] = Value::fromJson({{"n", std::nan("")}});
    // The JSON library's own output would write null for NaN. Here the record has to fail, as it
    // does for a NaN directly in a field.
    EXPECT_FALSE(encodeJsonRecord(r).ok());
}

// The first character tells the forms apart: a brace for JSON, or the 2 of the year 2026 for text.
// The name is not trimmed, so a leading blank selects text.
TEST(FormatLineTest, JsonInAnyCaseElseText) {
    const Record r = baseRecord();
    EXPECT_EQ(formatLine(r, "JSON").front(), '{');
    EXPECT_EQ(formatLine(r, "Json").front(), '{');
    EXPECT_EQ(formatLine(r, "text").front(), '2');
    EXPECT_EQ(formatLine(r, "logfmt").front(), '2');
    EXPECT_EQ(formatLine(r, " json").front(), '2');
}

// The names to mask are trimmed and matched in any case, but only as whole names, so
// `password_hint` stays. Record names do differ by case, so both spellings of `password` exist
// side by side and both must be masked. A masked number turns into text.
TEST(RedactTest, WholeNamesCaseInsensitiveTrimmedKeys) {
    Record r = baseRecord();
    r["password"] = "p1";
    r["PASSWORD"] = "p2";
    r["Token"] = 7;
    r["password_hint"] = "hint";
    r["user"] = "ann";
    redact(r, {" Password ", "", "  ", "token"});
    EXPECT_EQ(r["password"], Value(kRedacted));
    EXPECT_EQ(r["PASSWORD"], Value(kRedacted));
    EXPECT_EQ(r["Token"], Value(kRedacted));
    EXPECT_EQ(r["password_hint"], Value("hint"));
    EXPECT_EQ(r["user"], Value("ann"));
    EXPECT_EQ(r["service"], Value("kelvora"));
}

// Fixed fields can be masked like others. A list holding only blank names has the same effect as
// an empty one.
TEST(RedactTest, AppliesToFixedKeysAndNothingForEmptyList) {
    Record r = baseRecord();
    redact(r, {"SERVICE", "request_id"});
    EXPECT_EQ(r["service"], Value(kRedacted));
    EXPECT_EQ(r["request_id"], Value(kRedacted));
    EXPECT_EQ(r["event"], Value("app_start"));

    Record untouched = baseRecord();
    redact(untouched, {});
    EXPECT_EQ(untouched, baseRecord());
    redact(untouched, {" ", ""});
    EXPECT_EQ(untouched, baseRecord());
}

// Field names to mask met anywhere: in lists of records, in nested objects and in
// objects inside lists, in any letter case; the shared nested value is not changed.
TEST(RedactTest, EveryDepthAnyCase) {
    const nlohmann::json inventory = {
        {"adapters", {{{"Name", "eth0"}, {"Address", "10.0.0.5"}}, {{"HOST", "pc-1"}}}},
        {"outer", {{"inner", {{"host", "srv.example"}, {"keep", "yes"}}}}},
        {"hosts", {"a.example"}}};
    Record r = baseRecord();
    r["inventory"] = Value::fromJson(inventory);
    r["dns_servers"] = RecordList{{{"Address", std::string("10.0.0.53")}, {"alive", true}}};
    // This item equals one of the masked names, but it is a value and must stay.
    r["names"] = std::vector<std::string>{"host"};
    // Taken before masking, to show below that a copy of the value still holds the original
    // document.
    const Value before = r["inventory"];
    redact(r, {"address", "Host", "HOSTS"});

    const std::string redacted(kRedacted);
    const auto& masked = *std::get<Structured>(r["inventory"].data()).doc;
    EXPECT_EQ(masked["adapters"][0]["Address"], redacted);
    EXPECT_EQ(masked["adapters"][0]["Name"], "eth0");
    EXPECT_EQ(masked["adapters"][1]["HOST"], redacted);
    EXPECT_EQ(masked["outer"]["inner"]["host"], redacted);
    EXPECT_EQ(masked["outer"]["inner"]["keep"], "yes");
    // A masked name hides its whole value: the list is replaced by a single text, not item by
    // item.
    EXPECT_EQ(masked["hosts"], redacted);
    // This was given as a list of records. std::get throws unless the masked value is held as
    // `Structured`.
    const auto& servers = *std::get<Structured>(r["dns_servers"].data()).doc;
    EXPECT_EQ(servers[0]["Address"], redacted);
    EXPECT_EQ(servers[0]["alive"], true);
    EXPECT_EQ(r["names"], Value(std::vector<std::string>{"host"}));  // items have no names
    EXPECT_EQ(*std::get<Structured>(before.data()).doc, inventory);

    // Both line forms show the masks and nothing of the masked values.
    for (const std::string& line : {formatTextLine(r), formatJsonLine(r)}) {
        // The first address is also the start of the last one, so finding either of them in a line
        // fails its check.
        for (const char* secret : {"10.0.0.5", "pc-1", "srv.example", "a.example", "10.0.0.53"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
        }
    }
}

}  // namespace
}  // namespace kv::logging
