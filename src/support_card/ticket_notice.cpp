/*
 * Words the outcome of a ticket e-mail for the user and saves the report to disk. ticketNotice
 * turns the two outcomes that leave a gathered report behind into a set of texts, including a file
 * name from reportFileName. saveReport writes the file and returns a Status, which saveResultText
 * turns into one line.
 */
#include "support_card/ticket_notice.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "catalog/format_text.h"
#include "catalog/i18n.h"

namespace kv::support_card {

std::optional<TicketNotice> ticketNotice(const TicketOutcome& outcome, std::string_view lang) {
    TicketNotice notice;
    switch (outcome.kind) {
        case TicketOutcome::Kind::HandlerFailed:
            notice.problem = kv::catalog::fillFormat(kv::catalog::tr(lang, "ticket_not_opened"),
                                                     {outcome.cause});
            break;
        case TicketOutcome::Kind::TooLong:
            notice.problem = kv::catalog::fillFormat(
                kv::catalog::tr(lang, "ticket_too_long"),
                {std::to_string(outcome.urlLength), std::to_string(outcome.urlLimit)});
            break;
        case TicketOutcome::Kind::Opened:
        case TicketOutcome::Kind::NoAddress:
            return std::nullopt;
    }
    notice.clipboard = kv::catalog::tr(lang, "ticket_on_clipboard");
    notice.addressCaption = kv::catalog::tr(lang, "ticket_address_key");
    notice.address = outcome.recipient;
    notice.saveCaption = kv::catalog::tr(lang, "ticket_save_report");
    notice.saveTitle = kv::catalog::tr(lang, "ticket_save_title");
    notice.fileName = reportFileName(outcome.hostname);
    return notice;
}

std::string reportFileName(std::string_view hostname) {
    if (hostname.empty()) {
        return "support-report.txt";
    }
    std::string name = "support-report-";
    for (char c : hostname) {
        const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        // Works byte by byte: "PC 1" gives "support-report-PC-1.txt", and a UTF-8 letter of two
        // bytes becomes "--".
        name += fits ? c : '-';
    }
    return name + ".txt";
}

namespace {

std::string pathText(const std::filesystem::path& path) {
    // u8string gives UTF-8 on every platform, but as char8_t units, so they are copied into a
    // plain string.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

Status saveReport(const std::filesystem::path& path, std::string_view report) {
    // Cleared so that a value left by an earlier call is not reported as the cause.
    errno = 0;
    // Binary mode keeps Windows from writing each LF as CR LF, which would double the CR.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(report.data(), static_cast<std::streamsize>(report.size()));
        // Buffered bytes may be written only now, so a failure can first show here or in close.
        file.flush();
    }
    if (file) {
        file.close();
    }
    if (!file) {
        // Saved first, since building the message may change errno; 0 means no cause was recorded.
        const int cause = errno;
        return Error(pathText(path) + ": " + (cause != 0 ? std::strerror(cause) : "write error"),
                     "save_failed");
    }
    return {};
}

std::string saveResultText(const std::filesystem::path& path, const Status& saved,
                           std::string_view lang) {
    if (saved) {
        return kv::catalog::fillFormat(kv::catalog::tr(lang, "ticket_saved"), {pathText(path)});
    }
    return kv::catalog::fillFormat(kv::catalog::tr(lang, "ticket_save_failed"),
                                   {saved.error().text()});
}

}  // namespace kv::support_card
