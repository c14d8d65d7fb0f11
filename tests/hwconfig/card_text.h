#pragma once
// A card's content as short lines, so that a test states a whole card at once:
// "Label: = value" for a row ("Label: = `value`" when monospace), "--" for a separator,
// "## text" for a section label.

#include <string>
#include <vector>

#include "hwconfig/card_content.h"

namespace kv::hwconfig::testing {

inline std::vector<std::string> cardLines(const CardContent& card) {
    std::vector<std::string> lines;
    for (const CardElement& e : card.elements) {
        switch (e.kind) {
            case CardElement::Kind::Row:
                lines.push_back(e.label + " = " + (e.mono ? "`" + e.value + "`" : e.value));
                break;
            case CardElement::Kind::Separator:
                lines.push_back("--");
                break;
            case CardElement::Kind::SectionLabel:
                lines.push_back("## " + e.label);
                break;
        }
    }
    return lines;
}

}  // namespace kv::hwconfig::testing
