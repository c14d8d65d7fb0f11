#pragma once
// A log record (field name to value, with the five fixed keys set), its masking and
// its two line forms.

#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "logging/value.h"

namespace kv::logging {

using Record = Fields;

inline constexpr std::string_view kRedacted = "***REDACTED***";

// Every entry whose name, lowered, equals one of `keys` (trimmed and lowered, empty
// ones dropped) gets the text "***REDACTED***". Whole names only; fixed keys included.
// The same holds at every depth: the fields of a list of records and the members of
// nested objects (also inside lists) are masked by their names.
void redact(Record& record, const std::vector<std::string>& keys);

// timestamp level=… service=… request_id=… event=… then the other fields as
// name=value, text values quoted with backslash escapes, other values plain. Control
// characters anywhere (fixed fields, names, list items, nested values) are escaped, so a
// record is always one line.
std::string formatTextLine(const Record& record);

// The record as one JSON object: keys in byte order, no blanks, "<" ">" "&" escaped as
// \u003c \u003e \u0026, invalid UTF-8 bytes as U+FFFD. Fails with the encoder's error
// for values JSON cannot hold.
kv::Result<std::string> encodeJsonRecord(const Record& record);

// encodeJsonRecord, or on failure the line
// "%v level=%s service=%s request_id=%s event=%s marshal_error=%q".
std::string formatJsonLine(const Record& record);

// The JSON line when `format` is "json" in any case, else the text line. No line end.
std::string formatLine(const Record& record, std::string_view format);

}  // namespace kv::logging
