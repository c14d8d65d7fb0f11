#pragma once
// The ticket e-mail's outcome, and what the window says and offers when no mail program
// took it: the problem in plain words, the report on the clipboard, the support address
// to copy and a choice to save the report to a text file.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace kv::support_card {

struct TicketOutcome {
    enum class Kind {
        Opened,         // the mail handler took the address
        NoAddress,      // the ticket address names no recipient or does not parse:
                        // nothing was gathered
        HandlerFailed,  // the handler could not be started or reported a failure
        TooLong,        // the address is longer than the handler takes: not started
    };
    Kind kind = Kind::NoAddress;
    std::string recipient;
    std::string hostname;
    std::string report;         // the diagnostic report, once gathered
    std::string cause;          // HandlerFailed: what the start said
    std::size_t urlLength = 0;  // TooLong: the address's length and the handler's limit
    std::size_t urlLimit = 0;
};

struct TicketNotice {
    std::string problem;         // what happened
    std::string clipboard;       // that the report is on the clipboard, and what to do
    std::string addressCaption;  // "Support address:"
    std::string address;         // the recipient, to copy
    std::string saveCaption;     // "Save report…"
    std::string saveTitle;       // the save dialog's title
    std::string fileName;        // the file name the save dialog suggests
};

// The notice for an outcome that leaves the report with the user (HandlerFailed,
// TooLong); none for the others.
std::optional<TicketNotice> ticketNotice(const TicketOutcome& outcome, std::string_view lang);

// "support-report-<host name>.txt"; characters other than letters, digits, '-', '_' and
// '.' become '-', and an empty host name gives "support-report.txt".
std::string reportFileName(std::string_view hostname);

// Writes `report` to `path` as it is (its CR LF line ends kept), replacing the file. An
// error names the path and the cause.
Status saveReport(const std::filesystem::path& path, std::string_view report);

// The line saying where the report went, or why it could not be saved.
std::string saveResultText(const std::filesystem::path& path, const Status& saved,
                           std::string_view lang);

}  // namespace kv::support_card
