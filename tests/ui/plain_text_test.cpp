// Names from outside (adapters, disks, volumes, networks, hosts) shown as written: a
// label that read them as rich text would draw their markup and, on Windows, fetch an
// <img src=file://host/x> over the network.

#include "ui/plain_text.h"

#include <QLabel>
#include <QTextDocumentFragment>
#include <memory>

#include <gtest/gtest.h>

#include "hwconfig/adapter_card.h"
#include "ui/hwconfig_cards.h"

namespace kv::ui {
namespace {

const std::string kHtml = "<b>Ethernet</b><img src=file://attacker/x.png>&amp;";

// What a tooltip shows: markup is read as rich text, anything else as it stands.
QString shownToolTip(const QString& tip) {
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText() : tip;
}

TEST(PlainTextTest, HtmlInAnAdapterNameIsShownAsWritten) {
    kv::netdiag::AdapterDetail a;
    a.FriendlyName = kHtml;
    a.Description = "<i>Intel</i> <a href='https://x'>NIC</a>";
    a.DNSSuffix = "<u>corp.example</u>";
    a.Status = "Up";
    a.InterfaceType = "Ethernet";
    auto window = std::make_unique<QWidget>();
    QWidget* card = newContentCard(kv::hwconfig::buildAdapterCard(a, "en"), window.get());
    card->setParent(window.get());

    QStringList shown;
    for (const QLabel* label : card->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << label->objectName().toStdString() << ": " << label->text().toStdString();
        shown << label->text();
        if (!label->toolTip().isEmpty()) {
            EXPECT_EQ(shownToolTip(label->toolTip()), label->text())
                << label->objectName().toStdString();
        }
    }
    const auto* title = card->findChild<QLabel*>("cardTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->text().indexOf(QString::fromStdString(kHtml)), -1)
        << title->text().toStdString();
    EXPECT_TRUE(shown.join('\n').contains("<u>corp.example</u>")) << shown.join('\n').toStdString();
}

TEST(PlainTextTest, ToolTipsShowTheirTextAsWritten) {
    for (const QString& text :
         {QString::fromStdString(kHtml), QString("plain text"), QString("a < b && c > d"),
          QString("two\nlines"), QString("https://x.example/?a=1&b=2")}) {
        EXPECT_EQ(shownToolTip(plainToolTip(text)).replace('\n', ' '),
                  QString(text).replace('\n', ' '))
            << text.toStdString();
    }
    EXPECT_TRUE(plainToolTip("").isEmpty());
    EXPECT_EQ(plainToolTip("10.20.0.2/24  (02:00:0a:14:00:02)"),
              "10.20.0.2/24  (02:00:0a:14:00:02)");
}

}  // namespace
}  // namespace kv::ui
