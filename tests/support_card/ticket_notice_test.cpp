// The notice after a ticket e-mail that no mail program took: its texts in both
// languages, the suggested file name, and saving the report to a file.

#include "support_card/ticket_notice.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/scratch_dir.h"

namespace kv::support_card {
namespace {

using OutcomeKind = TicketOutcome::Kind;

// Fills in the fields whatever the kind, even combinations such as Opened with a cause. The tests
// can then show that the kind alone decides which of them the notice uses.
TicketOutcome outcome(OutcomeKind kind) {
    TicketOutcome o;
    o.kind = kind;
    o.recipient = "helpdesk@example.com";
    o.hostname = "PC-0142";
    o.report = "Device\r\nHostname: PC-0142\r\n\r\n";
    o.cause = "xdg-open ended with status 3";
    // Above urlLimit, as it has to be for TooLong; both numbers appear in the expected texts.
    o.urlLength = 140000;
    o.urlLimit = 131071;
    return o;
}

// The cause may appear only in the HandlerFailed text and the two lengths only in the TooLong
// text, although the outcome carries all of them. The remaining texts depend on the language
// alone.
TEST(TicketNotice, TextsOfEachOutcomeInBothLanguages) {
    struct Case {
        OutcomeKind kind;
        std::string lang, problem, clipboard, address, save;
    } cases[] = {
        {OutcomeKind::HandlerFailed, "en",
         "No mail program could be opened for the ticket e-mail (xdg-open ended with status 3).",
         "The report is on the clipboard: paste it into an e-mail to the support address below, "
         "or save it to a file.",
         "Support address:", "Save report…"},
        {OutcomeKind::HandlerFailed, "cs",
         "Pro e-mail s tiketem se nepodařilo otevřít poštovní program (xdg-open ended with "
         "status 3).",
         "Zpráva je ve schránce: vložte ji do e-mailu na adresu podpory níže, nebo ji uložte do "
         "souboru.",
         "Adresa podpory:", "Uložit zprávu…"},
        {OutcomeKind::TooLong, "en",
         "The diagnostic report is too long to hand to the mail program (140000 characters, at "
         "most 131071).",
         "The report is on the clipboard: paste it into an e-mail to the support address below, "
         "or save it to a file.",
         "Support address:", "Save report…"},
        {OutcomeKind::TooLong, "cs",
         "Diagnostická zpráva je příliš dlouhá na předání poštovnímu programu (140000 znaků, "
         "nejvýše 131071).",
         "Zpráva je ve schránce: vložte ji do e-mailu na adresu podpory níže, nebo ji uložte do "
         "souboru.",
         "Adresa podpory:", "Uložit zprávu…"},
    };
    for (const Case& c : cases) {
        const std::optional<TicketNotice> notice = ticketNotice(outcome(c.kind), c.lang);
        ASSERT_TRUE(notice.has_value()) << c.lang;
        EXPECT_EQ(notice->problem, c.problem);
        EXPECT_EQ(notice->clipboard, c.clipboard);
        EXPECT_EQ(notice->addressCaption, c.address);
        // The address and the file name come from the outcome and not from the language, so they
        // are the same for all rows.
        EXPECT_EQ(notice->address, "helpdesk@example.com");
        EXPECT_EQ(notice->saveCaption, c.save);
        EXPECT_EQ(notice->fileName, "support-report-PC-0142.txt");
    }
    // An opened e-mail needs no notice and a ticket without an address has nothing to offer. Both
    // give nullopt even though the outcome here has a report and a recipient.
    for (OutcomeKind none : {OutcomeKind::Opened, OutcomeKind::NoAddress}) {
        EXPECT_FALSE(ticketNotice(outcome(none), "en").has_value());
    }
}

TEST(TicketNotice, ReportFileNames) {
    // ASCII letters, digits, ".", "_" and "-" stay and any other byte becomes "-". In "pc
    // 01/../x:y" the blank, both slashes and the colon are replaced; the dots remain but no longer
    // form a path, so the result is a single file name. An empty host name also drops the "-"
    // before it.
    const std::pair<std::string, std::string> cases[] = {
        {"PC-0142", "support-report-PC-0142.txt"},
        {"", "support-report.txt"},
        {"pc 01/../x:y", "support-report-pc-01-..-x-y.txt"},
        {"Počítač", "support-report-Po----ta--.txt"},  // UTF-8 bytes each replaced
        {"host_name.corp", "support-report-host_name.corp.txt"},
    };
    for (const auto& [host, name] : cases) {
        EXPECT_EQ(reportFileName(host), name) << host;
    }
}

TEST(TicketNotice, SavingWritesTheReportAsItIs) {
    const kv::testsupport::ScratchDir dir("ticket");
    const std::filesystem::path file = dir.path() / "report.txt";
    // The file exists already, so saving has to replace its content and not append to it or
    // refuse.
    kv::testsupport::writeFile(file, "an older, longer text that is replaced");
    // The line breaks are already "\r\n". A stream in text mode on Windows would write them as
    // "\r\r\n", and the comparison of the whole content would fail. The dash checks that UTF-8
    // bytes pass through unchanged.
    const std::string report = "Device\r\nHostname: PC-0142\r\nOS: Windows 11 – 64 bit\r\n\r\n";
    const Status saved = saveReport(file, report);
    ASSERT_TRUE(saved) << saved.error().text();
    EXPECT_EQ(kv::testsupport::readFile(file), report);
    EXPECT_EQ(saveResultText(file, saved, "en"), "Report saved to " + file.string());
    EXPECT_EQ(saveResultText(file, saved, "cs"), "Zpráva uložena do " + file.string());

    // Two ways to fail: the target is a folder, and the target's folder does not exist. The second
    // also fixes that saveReport does not create missing folders.
    for (const std::filesystem::path& bad : {dir.path(), dir.path() / "no-folder" / "r.txt"}) {
        const Status failed = saveReport(bad, report);
        ASSERT_FALSE(failed) << bad;
        // The error begins with the path, so the message tells the user which file was meant; the
        // reason after it depends on the system and is not compared.
        EXPECT_TRUE(failed.error().text().starts_with(bad.string() + ": "))
            << failed.error().text();
        EXPECT_TRUE(
            saveResultText(bad, failed, "en").starts_with("The report could not be saved: "));
    }
}

}  // namespace
}  // namespace kv::support_card
