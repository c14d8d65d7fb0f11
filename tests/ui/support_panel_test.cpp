// The support card on screen: its lines and links in both languages, links opened with
// the system's handler (or not, when their address did not parse), and the ticket
// button's busy state around the e-mail, whatever its outcome.

#include "ui/support_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "common/detached_tasks.h"
#include "panel_test_support.h"
#include "report_fixture.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/scratch_dir.h"

namespace kv::ui {
namespace {

using kv::support_card::testing::Machine;
using kv::testing::LogCapture;
using namespace std::chrono_literals;

// Receives the addresses the system's handler would open.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // Clicks in these tests must not start a real browser, so this object stands in for the
    // system's handler. QDesktopServices finds the slot by the name "open" at run time, which
    // needs the meta-object from Q_OBJECT and the moc include at the end; renaming the slot alone
    // would still compile.
    explicit OpenedUrls(const QStringList& schemes) : schemes_(schemes) {
        for (const QString& scheme : schemes_) {
            QDesktopServices::setUrlHandler(scheme, this, "open");
        }
    }
    // The registration holds for the whole process, not for this object's scope, so it is undone
    // for the next test.
    ~OpenedUrls() override {
        for (const QString& scheme : schemes_) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }
    // QUrl's readable form: an escaped space appears here as a space, while the encoded list keeps
    // it as %20.
    QStringList urls;
    QStringList encoded;  // as handed on, escapes kept

  public slots:
    void open(const QUrl& url) {
        urls << url.toString();
        encoded << url.toString(QUrl::FullyEncoded);
    }

  private:
    // Kept so that the destructor unregisters exactly the schemes the constructor registered.
    QStringList schemes_;
};

// Support settings with two phones, a mailto ticket address, and links of both kinds: two that
// parse and "Broken", whose port is a word instead of a number and so makes the address invalid.
kv::config::AppConfig exampleConfig() {
    kv::config::AppConfig cfg;
    cfg.Support.ProviderName = "Example IT Services";
    cfg.Support.Phones = {"+420 555 010 200", "+420 555 010 201"};
    cfg.Support.TicketURL = "mailto:helpdesk@example.com";
    cfg.Support.SelfServiceURL = "https://support.example.com/#/portal";
    cfg.Support.ExtraLinks = {{"Service status", "https://status.example.com"},
                              {"Broken", "https://status.example.com:port/"}};
    return cfg;
}

// The texts of the labels and buttons under `card` that carry this object name. Other kinds of
// widget are skipped, so an empty list means that no label or button has the name.
QStringList texts(const QWidget* card, const char* name) {
    QStringList found;
    // Searched as plain QObjects because one name may sit on a label or on a button; the casts
    // below sort them out.
    for (const QObject* o : card->findChildren<QObject*>(name)) {
        if (const auto* label = qobject_cast<const QLabel*>(o)) {
            found << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(o)) {
            found << button->text();
        }
    }
    return found;
}

TEST(SupportPanelTest, LinesAndLinksInBothLanguages) {
    struct Case {
        std::string lang;
        QString title, provider, phone, ticket, selfService;
    } cases[] = {
        {"en", "Technical Support", "Provider: Example IT Services", "Phone: +420 555 010 200",
         "Create ticket", "Self-service portal"},
        {"cs", "Technická podpora", "Poskytovatel: Example IT Services",
         "Telefon: +420 555 010 200", "Založit tiket", "Samoobslužný portál"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Machine m;
        // The card has no parent, so the unique_ptr alone owns it. Declared after the log and the
        // machine, it is destroyed before them and never outlives what it was given.
        std::unique_ptr<QWidget> card(
            NewSupportPanel(exampleConfig(), c.lang, log.shared(), nullptr, m.services()));
        EXPECT_EQ(texts(card.get(), "cardTitle"), QStringList{c.title});
        EXPECT_EQ(texts(card.get(), "supportProvider"), QStringList{c.provider});
        // Fatal, because first() on the next line must not be called on an empty list.
        ASSERT_EQ(texts(card.get(), "supportPhone").size(), 2);
        EXPECT_EQ(texts(card.get(), "supportPhone").first(), c.phone);
        EXPECT_EQ(texts(card.get(), "ticketButton"), QStringList{c.ticket});
        // The parentheses around the list keep the preprocessor from splitting the macro's
        // arguments at the comma inside the braces.
        EXPECT_EQ(texts(card.get(), "supportLink"), (QStringList{c.selfService, "Service status"}));
        // A link whose address does not parse is text, not a link.
        EXPECT_EQ(texts(card.get(), "supportLinkText"),
                  QStringList{"Broken: https://status.example.com:port/"});
        // No configuration state was passed, and the default must not raise a notice.
        EXPECT_TRUE(texts(card.get(), "supportConfigNotice").isEmpty());
    }
}

// Only a mailto address gets the ticket button with its e-mail; a web address gets an ordinary
// link with the same caption.
TEST(SupportPanelTest, TicketAddressThatIsNoMailtoIsALink) {
    for (auto [lang, text] : {std::pair("en", "Create ticket"), std::pair("cs", "Založit tiket")}) {
        LogCapture log;
        Machine m;
        kv::config::AppConfig cfg;
        cfg.Support.TicketURL = "https://tickets.example.com/new";
        std::unique_ptr<QWidget> card(
            NewSupportPanel(cfg, lang, log.shared(), nullptr, m.services()));
        EXPECT_TRUE(texts(card.get(), "ticketButton").isEmpty());
        EXPECT_EQ(texts(card.get(), "supportLink"), QStringList{text});
        // `lang` is a C string here, so one side is made a std::string to compare characters and
        // not pointers. Without a provider name the line still appears, with nothing after its
        // caption.
        EXPECT_EQ(texts(card.get(), "supportProvider"),
                  QStringList{lang == std::string("en") ? "Provider: " : "Poskytovatel: "});
    }
}

TEST(SupportPanelTest, LinksOpenWithTheSystemHandlerUnlessTheirAddressDidNotParse) {
    OpenedUrls opened({"https"});
    LogCapture log;
    Machine m;
    std::unique_ptr<QWidget> card(
        NewSupportPanel(exampleConfig(), "en", log.shared(), nullptr, m.services()));
    // The self-service portal comes first and the extra links follow; the clicks and the expected
    // addresses below rely on that order.
    const QList<QPushButton*> links = card->findChildren<QPushButton*>("supportLink");
    ASSERT_EQ(links.size(), 2);  // "https://status.example.com:port/" is text
    QTest::mouseClick(links[0], Qt::LeftButton);
    QTest::mouseClick(links[1], Qt::LeftButton);
    EXPECT_EQ(opened.urls,
              (QStringList{"https://support.example.com/#/portal", "https://status.example.com"}));
    EXPECT_TRUE(m.handler->urls().empty()) << "links never start the mail handler";
}

// The shell runs file: and UNC addresses it is handed: such links are plain text that
// nothing opens, each reported once with its key; web links open as their parsed address.
TEST(SupportPanelTest, FileAndUncLinksAreTextAndReportedOnce) {
    // The file and smb schemes are caught too: if a refused link were opened after all, its
    // address would land in this list and fail the comparison below, and not reach the system.
    OpenedUrls opened({"https", "http", "file", "smb"});
    LogCapture log;
    Machine m;
    kv::config::AppConfig cfg;
    cfg.Support.TicketURL = "file://fileserver/share/ticket.exe";
    // After C++ unescaping this is a UNC path with two leading backslashes and no scheme at all,
    // so it has to be refused on other grounds than a scheme name.
    cfg.Support.SelfServiceURL = "\\\\fileserver\\share\\setup.exe";
    // The third field is the entry's key in the configuration; "tool" comes back below in the
    // reported "[support.links] tool". The wiki address has an upper-case scheme and a raw space,
    // to show that the parsed form is opened.
    cfg.Support.ExtraLinks = {{"Wiki", "HTTPS://wiki.example.com/a b", "wiki"},
                              {"<b>Tool</b>", "file:///C:/Windows/System32/cmd.exe", "tool"}};
    std::unique_ptr<QWidget> card(NewSupportPanel(cfg, "en", log.shared(), nullptr, m.services()));

    // Searched without a name, so this counts every button on the card: the refused ticket address
    // must not leave a ticket button behind either.
    const QList<QPushButton*> links = card->findChildren<QPushButton*>();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0]->text(), "Wiki");
    const QList<QLabel*> refused = card->findChildren<QLabel*>("supportLinkText");
    ASSERT_EQ(refused.size(), 3);
    EXPECT_EQ(refused[0]->text(), "Create ticket: file://fileserver/share/ticket.exe");
    EXPECT_EQ(refused[1]->text(), "Self-service portal: \\\\fileserver\\share\\setup.exe");
    EXPECT_EQ(refused[2]->text(), "<b>Tool</b>: file:///C:/Windows/System32/cmd.exe");
    for (QLabel* label : refused) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
        // A click that opened something would add an address to the recorder.
        QTest::mouseClick(label, Qt::LeftButton);
    }
    QTest::mouseClick(links[0], Qt::LeftButton);
    // Exactly one address, though four widgets were clicked: the three labels opened nothing. The
    // scheme is now lower case and the space is escaped.
    EXPECT_EQ(opened.encoded, QStringList{"https://wiki.example.com/a%20b"});

    const auto errors = log.records("config_error");
    // One record for each refused address and none for the wiki link, in the order ticket,
    // self-service, extra links.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0]["key"], "[support] ticket_url");
    EXPECT_EQ(errors[0]["value"], "file://fileserver/share/ticket.exe");
    EXPECT_EQ(errors[1]["key"], "[support] self_service_url");
    EXPECT_EQ(errors[2]["key"], "[support.links] tool");
    EXPECT_EQ(errors[2]["error"],
              "the scheme \"file\" is not opened; only http and https links are");
}

TEST(SupportPanelTest, NoticeWhenTheConfigurationWasNotLoadedOrValuesReplaced) {
    using kv::config::ConfigState;
    const struct {
        ConfigState state;
        std::string lang;
        QStringList notice;
        QStringList provider;
    } cases[] = {
        {ConfigState::Loaded, "en", {}, {"Provider: "}},
        {ConfigState::NotLoaded,
         "en",
         {"The configuration file could not be read; the built-in settings are used."},
         {}},
        {ConfigState::ValuesReplaced,
         "cs",
         {"Některé hodnoty konfigurace nejsou povolené a byly nahrazeny; protokol je uvádí."},
         {}},
    };
    // The settings are empty in each case, so the state alone makes the difference: Loaded keeps
    // the bare provider caption and shows no notice, while the other two states show a notice and
    // no provider line.
    for (const auto& c : cases) {
        LogCapture log;
        Machine m;
        std::unique_ptr<QWidget> card(NewSupportPanel(kv::config::AppConfig{}, c.lang, log.shared(),
                                                      nullptr, m.services(), c.state));
        EXPECT_EQ(texts(card.get(), "supportConfigNotice"), c.notice);
        EXPECT_EQ(texts(card.get(), "supportProvider"), c.provider);
    }
}

struct TicketCase {
    std::string what;
    std::string ticket;
    std::string failure;  // the mail handler's start error; empty: it starts
    // The log event that must appear exactly once for the ticket.
    std::string event;
    // How many addresses reach the mail handler. A start that fails counts too: the "mail program
    // missing" case expects 1, and only the missing recipient gives 0.
    std::size_t starts;
};

TEST(SupportPanelTest, TicketButtonIsBusyUntilTheEmailIsDoneWhateverTheOutcome) {
    const TicketCase cases[] = {
        {"mail program started", "mailto:helpdesk@example.com", "", "email_opened", 1},
        {"mail program missing", "MAILTO:helpdesk@example.com",
         "start \"xdg-open\": executable file not found in $PATH", "email_open_error", 1},
        {"no recipient", "mailto:", "", "email_no_address", 0},
    };
    for (const TicketCase& c : cases) {
        LogCapture log;
        Machine m;
        m.handler->failWith(c.failure);
        kv::config::AppConfig cfg;
        cfg.Support.TicketURL = c.ticket;
        std::shared_ptr<testing::FakeNetwork> network;
        std::unique_ptr<QWidget> card(
            NewSupportPanel(cfg, "cs", log.shared(), nullptr, m.services(&network, 20ms)));
        auto* button = card->findChild<QPushButton*>("ticketButton");
        ASSERT_NE(button, nullptr) << c.what;
        QTest::mouseClick(button, Qt::LeftButton);
        // Checked straight after the click, before the test waits for anything, so the button has
        // to become busy within the click itself.
        EXPECT_FALSE(button->isEnabled()) << c.what;
        EXPECT_EQ(button->text(), "Založit tiket ...") << c.what;
        QTest::mouseClick(button, Qt::LeftButton);  // ignored while busy

        // The wait keeps the event loop running, which the button needs to come back from its busy
        // state.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
        EXPECT_EQ(button->text(), "Založit tiket") << c.what;
        // The button was clicked twice, so a second click that got through would show up as an
        // extra start here or an extra event below.
        EXPECT_EQ(m.handler->urls().size(), c.starts) << c.what;
        EXPECT_EQ(log.lines(c.event).size(), 1u) << c.what;
        // The log and the machine of this case are destroyed at the end of the pass, so no
        // background task may still be running then.
        EXPECT_TRUE(kv::waitForDetachedTasks(5s));
    }
}

// No mail program took the ticket e-mail: the card says so, the report is on the
// clipboard, the support address is shown with a copy button, and "Save report…" writes
// the report to the file picked. A ticket that then opens removes the notice.
TEST(SupportPanelTest, NoticeWhenNoMailProgramTookTheTicket) {
    struct Case {
        std::string what, lang, failure;
        std::size_t limit;
        QString problemStart, clipboardStart, addressCaption, save, savedStart;
    } cases[] = {
        {"no handler", "en", "xdg-open ended with status 3",
         std::numeric_limits<std::size_t>::max(),
         "No mail program could be opened for the ticket e-mail (xdg-open ended with status 3).",
         "The report is on the clipboard", "Support address:", "Save report…", "Report saved to "},
        {"too long", "cs", "", 100, "Diagnostická zpráva je příliš dlouhá", "Zpráva je ve schránce",
         "Adresa podpory:", "Uložit zprávu…", "Zpráva uložena do "},
    };
    // The two cases reach the notice by different routes: in the first the handler reports a
    // failure, in the second it would start, but the address is longer than the limit of 100.
    for (const Case& c : cases) {
        LogCapture log;
        Machine m;
        m.handler->failWith(c.failure);
        kv::config::AppConfig cfg;
        cfg.Support.TicketURL = "mailto:helpdesk@example.com";
        kv::services::SupportServices services = m.services();
        services.mailHandlerUrlLimit = c.limit;
        // Declared before the card that is given its address, so the card is destroyed first.
        QWidget window;
        std::unique_ptr<QWidget> card(
            NewSupportPanel(cfg, c.lang, log.shared(), &window, services));
        // The notice exists from the start and is only shown and hidden, so this one pointer
        // serves for the whole pass.
        auto* notice = card->findChild<QWidget*>("ticketNotice");
        ASSERT_NE(notice, nullptr) << c.what;
        EXPECT_TRUE(notice->isHidden()) << c.what << ": no notice before a ticket";
        // Emptied so that the report found below must come from this ticket and not from an
        // earlier pass.
        QApplication::clipboard()->clear();

        auto* button = card->findChild<QPushButton*>("ticketButton");
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
        ASSERT_FALSE(notice->isHidden()) << c.what;
        // value(0) gives an empty string when the label is missing, so the check fails and does
        // not read past the end of the list.
        EXPECT_TRUE(texts(card.get(), "ticketProblem").value(0).startsWith(c.problemStart))
            << c.what << ": " << texts(card.get(), "ticketProblem").value(0).toStdString();
        EXPECT_TRUE(texts(card.get(), "ticketClipboard").value(0).startsWith(c.clipboardStart))
            << c.what;
        // Generated a second time and compared in full, which works only as long as the machine
        // gives the same facts each time.
        const std::string report = kv::support_card::generateSupportEmailBody(c.lang, m.services());
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), report) << c.what;
        auto* address = card->findChild<QWidget*>("ticketAddress");
        ASSERT_NE(address, nullptr);
        QStringList addressTexts;
        for (auto* label : address->findChildren<QLabel*>()) {
            addressTexts << label->text();
        }
        EXPECT_TRUE(addressTexts.contains(c.addressCaption)) << c.what;
        EXPECT_TRUE(addressTexts.contains("helpdesk@example.com")) << c.what;
        // Searched under the address row and not the whole card, so that it is this row's button.
        auto* copy = address->findChild<QPushButton*>("copyButton");
        ASSERT_NE(copy, nullptr);
        QTest::mouseClick(copy, Qt::LeftButton);
        // The address has now replaced the report on the clipboard, so the saved file checked
        // below cannot have been taken from there.
        EXPECT_EQ(QApplication::clipboard()->text(), "helpdesk@example.com");

        // Save report…: the dialog suggests a file name; the file holds the report.
        auto* save = card->findChild<QPushButton*>("ticketSaveButton");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), c.save);
        QTest::mouseClick(save, Qt::LeftButton);
        // Looked up as soon as the click returns, so the dialog must open without blocking; a
        // modal exec() would hold the test at the click.
        auto* dialog = card->findChild<QFileDialog*>("ticketSaveDialog");
        ASSERT_NE(dialog, nullptr) << c.what;
        // Only the end is compared, because the dialog returns the name with its directory.
        EXPECT_TRUE(dialog->selectedFiles().value(0).endsWith("support-report-PC-0142.txt"))
            << dialog->selectedFiles().value(0).toStdString();
        const kv::testsupport::ScratchDir dir("notice");
        const QString file = QString::fromStdString(dir.str("report.txt"));
        // Emitting the signal stands in for the user's choice, with no need to operate the dialog.
        // The file is read back without another wait, so the report must be written while the
        // signal is handled.
        emit dialog->fileSelected(file);
        dialog->close();
        EXPECT_EQ(kv::testsupport::readFile(dir.path() / "report.txt"), report) << c.what;
        EXPECT_EQ(texts(card.get(), "ticketSaved"), QStringList{c.savedStart + file}) << c.what;

        // The next ticket opens (where the address fits): the notice goes.
        m.handler->failWith("");
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
        // The limit of 100 still applies in the second case, so its next ticket is too long as
        // well and the notice is not expected to go.
        if (c.limit == std::numeric_limits<std::size_t>::max()) {
            EXPECT_TRUE(notice->isHidden()) << c.what;
        }
        EXPECT_TRUE(kv::waitForDetachedTasks(5s));
    }
}

TEST(SupportPanelTest, CardClosedWhileTheEmailIsPrepared) {
    LogCapture log;
    Machine m;
    kv::config::AppConfig cfg;
    cfg.Support.TicketURL = "mailto:helpdesk@example.com";
    std::shared_ptr<testing::FakeNetwork> network;
    std::unique_ptr<QWidget> card(
        NewSupportPanel(cfg, "en", log.shared(), nullptr, m.services(&network, 50ms)));
    QTest::mouseClick(card->findChild<QPushButton*>("ticketButton"), Qt::LeftButton);
    // Destroyed right after the click, with no wait between, so the end of the e-mail can only
    // reach the window's thread once the card is gone.
    card.reset();
    // The e-mail still opens; the button's return is dropped with the card.
    ASSERT_TRUE(kv::waitForDetachedTasks(10s));
    // Runs the event loop once more, so that anything still queued for the destroyed card is dealt
    // with inside this test.
    QTest::qWait(50);
    EXPECT_EQ(m.handler->urls().size(), 1u);
    EXPECT_EQ(log.lines("email_opened").size(), 1u);
}

}  // namespace
}  // namespace kv::ui

#include "support_panel_test.moc"
