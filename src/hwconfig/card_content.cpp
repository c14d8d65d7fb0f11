// See card_content.h.

#include "hwconfig/card_content.h"

#include <utility>

namespace kv::hwconfig {

// The braces fill CardElement by position: kind, label, value, mono. Reordering its fields means
// changing all three add methods.
void CardContent::addRow(std::string label, std::string value, bool mono) {
    elements.push_back({CardElement::Kind::Row, std::move(label), std::move(value), mono});
}

void CardContent::addSeparator() {
    elements.push_back({CardElement::Kind::Separator, {}, {}, false});
}

// The text goes into `label`; `value` stays empty for a section label.
void CardContent::addSectionLabel(std::string text) {
    elements.push_back({CardElement::Kind::SectionLabel, std::move(text), {}, false});
}

}  // namespace kv::hwconfig
