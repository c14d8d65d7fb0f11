#pragma once
// Filling the catalog's format texts: "%s" takes a text, "%d" a decimal integer, "%t" a
// truth value, "%v" a value's default text (an error's message). The callers turn each
// value into its text first; "%%" writes one percent sign.

#include <initializer_list>
#include <string>
#include <string_view>

namespace kv::catalog {

// Replaces the verbs of `format`, left to right, with `args` in order. A verb without an
// argument is kept as written; arguments left over are ignored.
std::string fillFormat(std::string_view format, std::initializer_list<std::string_view> args);

// "true" or "false", as "%t" prints a truth value in both languages.
std::string_view truthText(bool value);

}  // namespace kv::catalog
