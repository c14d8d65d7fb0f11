#pragma once
// The names screen readers say for controls that show no text of their own, built from
// the catalog in the window's language.

#include <string>
#include <string_view>

namespace kv::catalog {

// A caption as a name: without the blanks around it and the colon at its end
// ("Hostname:" gives "Hostname").
std::string captionName(std::string_view caption);

// The name of the copy button of the row captioned `caption`: "Copy Hostname"; the plain
// "Copy" of the tooltip when the caption is empty.
std::string copyButtonName(std::string_view lang, std::string_view caption);

}  // namespace kv::catalog
