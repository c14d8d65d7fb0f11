#pragma once
// What one card of the configuration window shows, without widgets: a title, an optional
// subtitle, and its elements top to bottom. A row's value is also exactly what its copy
// button copies.

#include <string>
#include <vector>

namespace kv::hwconfig {

struct CardElement {
    enum class Kind { Row, Separator, SectionLabel };
    Kind kind = Kind::Row;
    std::string label;  // the row's label, or the section label's text
    std::string value;  // rows only
    bool mono = false;  // rows only: the value in the monospace style
};

struct CardContent {
    std::string title;
    std::string subtitle;  // empty: none
    std::vector<CardElement> elements;

    void addRow(std::string label, std::string value, bool mono = false);
    void addSeparator();
    void addSectionLabel(std::string text);
};

}  // namespace kv::hwconfig
