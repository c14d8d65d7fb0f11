/*
 * Parses addresses into a URL, writes them out again and decides which ones may be opened.
 * parseURL cuts the text apart in a fixed order (fragment, scheme, query, authority, path) and
 * stores host, user, path and fragment decoded, but the query and the opaque part as written.
 * urlText reverses this, escaping whatever a part may not hold as it is. linkTarget ties the two
 * together: the address it lets open is the rebuilt text, not the input. The escaping functions
 * for mailto: addresses use the same byte helpers.
 */
#include "support_card/url.h"

#include "common/text.h"

namespace kv::support_card {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlnum(char c) {
    return isAlpha(c) || isDigit(c);
}

// True when text[i] is "%" followed by two hexadecimal digits.
bool escapeAt(std::string_view text, std::size_t i) {
    // The bound comes first so that a "%" among the last two characters is not read past the end;
    // "%4" at the end is no escape.
    return i + 2 < text.size() && text[i] == '%' && hexDigitValue(text[i + 1]) >= 0 &&
           hexDigitValue(text[i + 2]) >= 0;
}

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    // 0x2F gives "%2F": the high four bits select '2' and the low four 'F'.
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

bool hasControlByte(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// The first bad escape of `text` as an error, or nothing.
std::optional<Error> badEscape(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && !escapeAt(text, i)) {
            return Error("invalid URL escape " + quote(text.substr(i, 3)));
        }
    }
    return std::nullopt;
}

Result<std::string> unescapeChecked(std::string_view text) {
    if (auto bad = badEscape(text)) {
        return *bad;
    }
    // Cannot be empty: badEscape has already refused the only thing unescapePercent gives up on.
    return *unescapePercent(text);
}

// Characters a host name may hold as they are besides letters and digits; any other
// ASCII character must not appear (escapes only stand for bytes outside ASCII).
bool hostCharacter(char c) {
    return isAlnum(c) ||
           std::string_view("-._~!$&'()*+,;=:[]<>\"").find(c) != std::string_view::npos;
}

bool userInfoCharacter(char c) {
    return isAlnum(c) || std::string_view("-._:~!$&'()*+,;=%@").find(c) != std::string_view::npos;
}

// "" or ":" followed by digits only.
bool validOptionalPort(std::string_view port) {
    if (port.empty()) {
        return true;
    }
    if (port.front() != ':') {
        return false;
    }
    for (char c : port.substr(1)) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

Result<std::string> parseHost(std::string_view host) {
    // Brackets come first because an IPv6 address holds colons: in "[::1]:443" the port is what
    // follows "]", while in "host:443" it starts at the last colon.
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.rfind(']');
        if (close == std::string_view::npos) {
            return Error("missing ']' in host");
        }
        if (std::string_view port = host.substr(close + 1); !validOptionalPort(port)) {
            return Error("invalid port " + quote(port) + " after host");
        }
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        if (std::string_view port = host.substr(colon); !validOptionalPort(port)) {
            return Error("invalid port " + quote(port) + " after host");
        }
    }
    // Port and brackets are checked along with the name and stay part of the result, so URL::Host
    // may read "host:443".
    for (std::size_t i = 0; i < host.size(); ++i) {
        const char c = host[i];
        if (c == '%') {
            if (!escapeAt(host, i)) {
                return Error("invalid URL escape " + quote(host.substr(i, 3)));
            }
            // In a host an escape stands for a byte outside ASCII, or is "%25".
            if (hexDigitValue(host[i + 1]) < 8 && host.substr(i, 3) != "%25") {
                // "%41" is refused because 4 is below 8; "%C3" passes with 12.
                return Error("invalid URL escape " + quote(host.substr(i, 3)));
            }
            i += 2;
        } else if (static_cast<unsigned char>(c) < 0x80 && !hostCharacter(c)) {
            return Error("invalid character " + quote(std::string_view(&host[i], 1)) +
                         " in host name");
        }
    }
    return *unescapePercent(host);
}

Status parseAuthority(std::string_view authority, URL& url) {
    // The last "@" is the divider, so in "a@b@host" the user part is "a@b".
    const std::size_t at = authority.rfind('@');
    Result<std::string> host =
        parseHost(at == std::string_view::npos ? authority : authority.substr(at + 1));
    if (!host) {
        return host.error();
    }
    url.Host = *host;
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view user = authority.substr(0, at);
    for (char c : user) {
        if (!userInfoCharacter(c)) {
            return Error("invalid userinfo");
        }
    }
    Result<std::string> unescaped = unescapeChecked(user);
    if (!unescaped) {
        return unescaped.error();
    }
    // Set only when an "@" is present, so "//@host" has an empty user and "//host" has none;
    // urlText keeps the two apart.
    url.User = *unescaped;
    return {};
}

// Splits "scheme:rest". A name starting with a digit, "+", "-" or "." or holding any
// other character is no scheme: the whole text is the rest.
Status splitScheme(std::string_view text, URL& url, std::string_view& rest) {
    rest = text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isAlpha(c)) {
            continue;
        }
        if (isDigit(c) || c == '+' || c == '-' || c == '.') {
            if (i == 0) {
                return {};
            }
            continue;
        }
        if (c == ':') {
            if (i == 0) {
                return Error("missing protocol scheme");
            }
            url.Scheme = asciiLower(text.substr(0, i));
            rest = text.substr(i + 1);
        }
        // The first colon or foreign character settles it: "a/b:c" stops at "/" and has no scheme.
        return {};
    }
    return {};
}

}  // namespace

Result<URL> parseURL(std::string_view raw) {
    if (hasControlByte(raw)) {
        return Error("invalid control character in URL");
    }
    URL url;
    std::string_view head = raw;
    std::string_view fragment;
    // The fragment is cut first, so a "?" after the "#" belongs to it and not to the query.
    if (const std::size_t hash = raw.find('#'); hash != std::string_view::npos) {
        head = raw.substr(0, hash);
        fragment = raw.substr(hash + 1);
    }

    std::string_view rest;
    if (Status scheme = splitScheme(head, url, rest); !scheme) {
        return scheme.error();
    }
    if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
        // Later "?" characters stay in the query, whose escapes are neither decoded nor checked.
        url.RawQuery = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    if (!rest.starts_with('/')) {
        // With a scheme, a rest without a leading "/" is opaque: "mailto:a@b" gives "a@b" and
        // leaves the path empty.
        if (!url.Scheme.empty()) {
            url.Opaque = std::string(rest);
            rest = {};
        } else if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
            // "1host:80" lands here, since a digit cannot start a scheme; "a/b:c" passes because
            // its colon comes after the slash.
            return Error("first path segment in URL cannot contain colon");
        }
    }
    if (rest.starts_with("//") && (!url.Scheme.empty() || !rest.starts_with("///"))) {
        std::string_view authority = rest.substr(2);
        const std::size_t slash = authority.find('/');
        rest = slash == std::string_view::npos ? std::string_view() : authority.substr(slash);
        authority = authority.substr(0, slash);
        if (Status parsed = parseAuthority(authority, url); !parsed) {
            return parsed.error();
        }
    }
    Result<std::string> path = unescapeChecked(rest);
    if (!path) {
        return path.error();
    }
    url.Path = *path;
    Result<std::string> unescapedFragment = unescapeChecked(fragment);
    if (!unescapedFragment) {
        return unescapedFragment.error();
    }
    url.Fragment = *unescapedFragment;
    return url;
}

bool isMailto(std::string_view text) {
    return startsWithFold(text, "mailto:");
}

std::string escapeQueryValue(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        // "&", "+" and line breaks are escaped as well, so a report body cannot end its value
        // early.
        if (isAlnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            appendEscaped(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

namespace {

// `text` with every byte escaped that is neither a letter, a digit nor one of `kept`;
// with `keepEscapes`, a "%" that starts an escape stays as it is.
std::string escapeExcept(std::string_view text, std::string_view kept, bool keepEscapes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isAlnum(c) || kept.find(c) != std::string_view::npos ||
            (keepEscapes && c == '%' && escapeAt(text, i))) {
            out += c;
        } else {
            appendEscaped(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

constexpr std::string_view kSubDelims = "!$&'()*+,;=";

}  // namespace

std::string escapeMailtoRecipient(std::string_view address) {
    // The address is already decoded, so a "%" in it is data and becomes "%25"; a "?" becomes
    // "%3F" and starts no query.
    return escapeExcept(address, "-._~!$&'()*+,;=:@/[]", false);
}

std::string urlText(const URL& url) {
    const std::string unreserved = "-._~" + std::string(kSubDelims);
    std::string out = url.Scheme.empty() ? std::string() : url.Scheme + ":";
    if (!url.Opaque.empty()) {
        // Opaque text was never decoded; escaping its "%" again would turn "%40" into "%2540".
        out += escapeExcept(url.Opaque, unreserved + ":@/?", true);
    } else {
        if (!url.Host.empty() || url.User) {
            out += "//";
            if (url.User) {
                // The user was decoded, so its "@" is escaped again: "a%40b" is held as "a@b" and
                // written as "a%40b".
                out += escapeExcept(*url.User, unreserved + ":", false);
                out += '@';
            }
            out += escapeExcept(url.Host, unreserved + ":[]", false);
        }
        out += escapeExcept(url.Path, unreserved + ":@/", false);
    }
    if (!url.RawQuery.empty()) {
        out += '?';
        // Existing escapes stay, but a lone "%" is escaped: "a=50%" becomes "a=50%25".
        out += escapeExcept(url.RawQuery, unreserved + ":@/?", true);
    }
    if (!url.Fragment.empty()) {
        out += '#';
        out += escapeExcept(url.Fragment, unreserved + ":@/?", false);
    }
    return out;
}

LinkTarget linkTarget(std::string_view raw, bool allowMailto) {
    Result<URL> url = parseURL(raw);
    if (!url) {
        return {false, {}, "the address does not parse: " + url.error().text()};
    }
    const bool web = url->Scheme == "http" || url->Scheme == "https";
    // "https:example.com" parses with an opaque part and no host, so it falls through to the
    // refusal below.
    if (web && !url->Host.empty() && url->Opaque.empty()) {
        return {true, urlText(*url), {}};
    }
    if (web) {
        return {false, {}, "the address names no host"};
    }
    if (url->Scheme == "mailto" && allowMailto) {
        return {true, urlText(*url), {}};
    }
    if (url->Scheme.empty()) {
        return {false, {}, "the address has no scheme; only http and https links are opened"};
    }
    return {false,
            {},
            "the scheme " + quote(url->Scheme) + " is not opened; only http and https links are"};
}

std::optional<std::string> unescapePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (!escapeAt(text, i)) {
            return std::nullopt;
        }
        // "%40" gives 4 * 16 + 0 = 64, the "@". Each escape is decoded once: "%2540" becomes
        // "%40".
        out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
        i += 2;
    }
    return out;
}

}  // namespace kv::support_card
