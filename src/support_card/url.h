#pragma once
// Link addresses of the support card: reading an address into its parts, and the two
// escapes of the support e-mail's mailto: address (its recipient and its subject and
// body values).

#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace kv::support_card {

// The parts of an absolute or relative URL. Texts are as written unless noted.
struct URL {
    std::string Scheme;  // lower case; empty for a relative address
    // What follows "scheme:" when it does not start with "/" ("helpdesk@example.com" of
    // "mailto:helpdesk@example.com?subject=x"), up to "?".
    std::string Opaque;
    std::optional<std::string> User;  // the user information before "@", unescaped
    std::string Host;                 // with the port, unescaped
    std::string Path;                 // unescaped
    std::string RawQuery;             // after "?", as written
    std::string Fragment;             // after "#", unescaped
};

// Reads a link address. Fails on control characters, a missing scheme name before ":",
// a "%" not followed by two hexadecimal digits (outside the opaque part and the query),
// a host with characters a host cannot hold, a port that is not a number, a missing
// "]" after an IPv6 host, and a relative address whose first segment holds ":".
Result<URL> parseURL(std::string_view raw);

// True when `text` begins with "mailto:" in any letter case.
bool isMailto(std::string_view text);

// The escape of the subject and body values: every byte except the ASCII letters,
// digits, "-", "_", "." and "~" becomes "%" and two upper-case hexadecimal digits, a
// blank included ("%20", never "+").
std::string escapeQueryValue(std::string_view text);

// The recipient part of a mailto: address made safe to hand on, from the decoded
// recipient: blanks, quotes, control characters, bytes outside ASCII, the characters a
// URL cannot hold as they are ("<", ">", "\", "^", "`", "{", "|", "}"), the "?" and "#"
// that would end the recipient, and every "%" are escaped; everything else is kept.
std::string escapeMailtoRecipient(std::string_view address);

// What a tap on a support link opens. Only "http" and "https" addresses with a host
// open (and "mailto:" ones when `allowMailto`); everything else (file:, a UNC path
// \\host\share, a relative path, any other scheme, an address that does not parse) is
// shown as text. `address` is the parsed address written anew, which is what is opened.
struct LinkTarget {
    bool opens = false;
    std::string address;  // when it opens
    std::string refusal;  // why not, when it does not
};
LinkTarget linkTarget(std::string_view raw, bool allowMailto);

// The address of `url` written in the usual form, its parts escaped where they must be.
std::string urlText(const URL& url);

// Reverses percent escapes ("%41" gives "A"; "+" stays "+"). Nothing when a "%" is not
// followed by two hexadecimal digits.
std::optional<std::string> unescapePercent(std::string_view text);

}  // namespace kv::support_card
