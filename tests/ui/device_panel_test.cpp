/*
 * Builds the device panel from the data of the machine that runs the test and compares it with a
 * GetDeviceInfo call of its own. Labels and buttons are matched by position, so index i means the
 * same row in each list. Clicks are checked through the clipboard, and the log file is read back
 * at the end.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "sysinfo/device.h"
#include "ui/deviceinfo_panel.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

TEST(DevicePanelTest, ShowsThisMachineAndEachButtonCopiesItsRow) {
    testing::FileLogger log;
    ASSERT_TRUE(log.ok());
    QWidget window;
    std::unique_ptr<QWidget> panel(NewDeviceInfoPanel("en", *log.logger(), &window));

    auto [info, status] = kv::sysinfo::GetDeviceInfo();
    ASSERT_TRUE(status.ok());
    // Read without any wait, so the rows have to be filled while the panel is being built.
    auto values = panel->findChildren<QLabel*>("value");
    auto buttons = panel->findChildren<QPushButton*>("copyButton");
    ASSERT_EQ(values.size(), 5);
    ASSERT_EQ(buttons.size(), 5);
    EXPECT_EQ(values[0]->text().toStdString(), info.Hostname);
    EXPECT_FALSE(info.Hostname.empty()) << "this machine has a host name";
    EXPECT_EQ(values[1]->text().toStdString(), info.WindowsVersion);
    auto captions = panel->findChildren<QLabel*>("caption");
    ASSERT_EQ(captions.size(), 5);
#ifdef _WIN32
    EXPECT_EQ(captions[1]->text().toStdString(), "Windows:");
#else
    EXPECT_EQ(captions[1]->text().toStdString(), "Operating system:");
#endif
    for (int i = 0; i < 5; ++i) {
        // Reset for every row: two rows may show the same text, and a dead button must not pass on
        // what the previous one copied.
        QApplication::clipboard()->setText("sentinel");
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        EXPECT_EQ(QApplication::clipboard()->text(), values[i]->text()) << "row " << i;
    }

    auto records = log.linesWithEvent("device_info");
    ASSERT_EQ(records.size(), 1u) << "one device_info record per panel";
    EXPECT_NE(records[0].find("\"hostname\":"), std::string::npos);
    EXPECT_NE(records[0].find("\"serial_number\":"), std::string::npos);
    EXPECT_NE(records[0].find("\"windows_version\":"), std::string::npos);
}

}  // namespace
}  // namespace kv::ui
