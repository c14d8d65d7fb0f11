/*
 * Clicks copy buttons and info rows and reads the result from the system clipboard. newCopyButton
 * takes a function that supplies the text at the moment of the click; after a click the button
 * shows a confirm icon until a timer restores the copy icon, and infoRow puts such a button beside
 * a caption and a value. The timing tests therefore wait in real time with the event loop running.
 * The clipboard is shared state, so each check of it follows a click made in the same test.
 */
#include "ui/copy_button.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "ui/theme_icons.h"
#include "ui/window_language.h"

namespace kv::ui {
namespace {

// Two QIcons have the same cache key when one is a copy of the other. The comparison therefore
// relies on copyIcon() and confirmIcon() handing out one shared icon each, not a newly made one
// per call.
bool showsCopyIcon(const QPushButton& b) {
    return b.icon().cacheKey() == copyIcon().cacheKey();
}
bool showsConfirmIcon(const QPushButton& b) {
    return b.icon().cacheKey() == confirmIcon().cacheKey();
}

TEST(CopyButtonTest, TapCopiesTheTextOfTheMomentAndConfirmsForOneSecond) {
    QWidget window;
    std::string current = "first";
    QPushButton* button = newCopyButton([&current] { return current; }, &window, "Hostname:");
    // Declared after the window, so the button is destroyed first and leaves its parent's child
    // list; nothing is deleted twice.
    std::unique_ptr<QPushButton> owner(button);
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(showsCopyIcon(*button));

    current = "changed after build";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "changed after build");
    EXPECT_TRUE(showsConfirmIcon(*button));

    QTest::qWait(kConfirmIconMillis / 2);
    EXPECT_TRUE(showsConfirmIcon(*button));
    // With a second of 1000 ms the two checks fall at about 500 ms, still confirming, and 1150 ms,
    // restored; 150 ms is slack for the timer.
    QTest::qWait(kConfirmIconMillis / 2 + 150);
    EXPECT_TRUE(showsCopyIcon(*button));
}

TEST(CopyButtonTest, TooltipAndAccessibleNameInTheWindowsLanguage) {
    const struct {
        const char* lang;  // nullptr: no language set on the window
        const char* tooltip;
        const char* name;  // what a screen reader says for the button of the "Model:" row
    } cases[] = {{"en", "Copy", "Copy Model"},
                 {"cs", "Kop\u00edrovat", "Kop\u00edrovat Model"},
                 {nullptr, "Copy", "Copy Model"}};
    for (const auto& c : cases) {
        QWidget window;
        if (c.lang != nullptr) {
            // Set before the button is built: the language is not an argument of newCopyButton, so
            // the parent window is where the button gets it.
            setWindowLanguage(window, c.lang);
        }
        // The row's caption goes in with its colon, but the spoken name drops it: "Model:" gives
        // "Copy Model".
        std::unique_ptr<QPushButton> button(
            newCopyButton([] { return std::string("x"); }, &window, "Model:"));
        EXPECT_EQ(button->toolTip().toStdString(), c.tooltip) << (c.lang ? c.lang : "none");
        EXPECT_EQ(button->accessibleName().toStdString(), c.name) << (c.lang ? c.lang : "none");
    }
}

TEST(CopyButtonTest, TwoQuickTapsReturnToCopyIconOneSecondAfterTheFirst) {
    QWidget window;
    std::unique_ptr<QPushButton> button(
        newCopyButton([] { return std::string("x"); }, &window, "Model:"));
    QTest::mouseClick(button.get(), Qt::LeftButton);
    QTest::qWait(500);
    QTest::mouseClick(button.get(), Qt::LeftButton);
    // Counted from the first click this ends at 500 + 650 = 1150 ms, past the first timer but
    // before 1500 ms, when a timer restarted by the second click would end.
    QTest::qWait(kConfirmIconMillis - 500 + 150);
    EXPECT_TRUE(showsCopyIcon(*button)) << "the first tap's timer restores the icon";
}

TEST(CopyButtonTest, ButtonDeletedBeforeTheSecondPassesIsSafe) {
    // Two buttons tapped together; one is deleted while its confirmation is pending. The
    // other's icon returning proves that the second has passed and the timers have fired;
    // the deleted one's switch must not run on freed memory (AddressSanitizer stops the
    // test when it does).
    QWidget window;
    // QPointer lets the test see the deletion: it turns null as soon as the button is gone.
    QPointer<QPushButton> doomed =
        newCopyButton([] { return std::string("gone"); }, &window, "S/N:");
    std::unique_ptr<QPushButton> kept(
        newCopyButton([] { return std::string("kept"); }, &window, "Model:"));
    QTest::mouseClick(doomed, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "gone");
    QTest::mouseClick(kept.get(), Qt::LeftButton);
    ASSERT_TRUE(showsConfirmIcon(*doomed));
    ASSERT_TRUE(showsConfirmIcon(*kept));

    delete doomed.data();
    EXPECT_TRUE(doomed.isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return showsCopyIcon(*kept); }, kConfirmIconMillis + 500));
    QTest::qWait(100);  // any switch of the deleted button would be due by now
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "kept");
}

TEST(InfoRowTest, RowShowsCaptionValueAndCopiesExactlyTheValue) {
    struct Case {
        std::string key, value;
        bool mono;
    } cases[] = {
        {"Hostname:", "PC-042", true},
        {"S/N:", "N/A", true},
        {"Hostname:", "", true},
        {"Model:", "Latitude 7440 \"Pro\"", false},
    };
    for (const auto& c : cases) {
        QWidget window;
        std::unique_ptr<QWidget> row(infoRow(c.key, c.value, c.mono, &window));
        auto* caption = row->findChild<QLabel*>("caption");
        auto* value = row->findChild<QLabel*>("value");
        auto* copy = row->findChild<QPushButton*>("copyButton");
        ASSERT_TRUE(caption && value && copy);
        EXPECT_EQ(caption->text().toStdString(), c.key);
        EXPECT_EQ(value->text().toStdString(), c.value);
        // Compares in both directions: the fixed font must be there when mono is set and must not
        // be there when it is not.
        EXPECT_EQ(value->font() == QFontDatabase::systemFont(QFontDatabase::FixedFont), c.mono)
            << c.value;
        // A known other text goes in first, so that even the row with the empty value shows that
        // the click really wrote to the clipboard.
        QApplication::clipboard()->setText("sentinel");
        QTest::mouseClick(copy, Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.value);
    }
}

}  // namespace
}  // namespace kv::ui
