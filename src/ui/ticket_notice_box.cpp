/*
 * Fills a frame that starts hidden and is refilled for each outcome. The old rows are deleted
 * first; then either the frame is hidden, or the report goes to the clipboard and new rows are
 * built from the notice's texts. The report, file name and dialog title are copied into members
 * because the save button, the file dialog and the writing run later from the event loop, when the
 * outcome passed in may be gone.
 */
#include "ui/ticket_notice_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <filesystem>

#include "ui/copy_button.h"
#include "ui/keyboard_access.h"
#include "ui/widget_kit.h"

namespace kv::ui {

TicketNoticeBox::TicketNoticeBox(std::string lang, QWidget* w)
    : lang_(std::move(lang)), window_(w) {
    setObjectName("ticketNotice");
    setFrameShape(QFrame::StyledPanel);
    lines_ = new QVBoxLayout(this);
    lines_->setContentsMargins(8, 6, 8, 6);
    lines_->setSpacing(4);
    hide();
}

void TicketNoticeBox::showOutcome(const kv::support_card::TicketOutcome& outcome) {
    const std::optional<kv::support_card::TicketNotice> notice =
        kv::support_card::ticketNotice(outcome, lang_);
    clearLayout(lines_);
    // clearLayout() has just deleted the label behind this pointer. A save dialog opened earlier
    // is a child of the box, not of the layout, so it can still call save(), which tests for null.
    saved_ = nullptr;
    if (!notice) {
        hide();
        return;
    }
    report_ = outcome.report;
    fileName_ = notice->fileName;
    saveTitle_ = toQString(notice->saveTitle);
    QApplication::clipboard()->setText(toQString(report_));

    lines_->addWidget(newTextLine(notice->problem, "ticketProblem"));
    lines_->addWidget(newTextLine(notice->clipboard, "ticketClipboard"));
    QWidget* address = infoRow(notice->addressCaption, notice->address, true, window_);
    address->setObjectName("ticketAddress");
    lines_->addWidget(address);
    auto* saveButton = new QPushButton(toQString(notice->saveCaption));
    saveButton->setObjectName("ticketSaveButton");
    // In a QDialog push buttons are auto-default, so without this Enter could open the save
    // dialog.
    saveButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, [this] { askWhereToSave(); });
    lines_->addWidget(saveButton, 0, Qt::AlignLeft);
    saved_ = newTextLine("", "ticketSaved");
    saved_->hide();
    lines_->addWidget(saved_);
    show();
    // The new controls come after the ticket button, not at the end of the window's chain.
    orderTabChain(window());
}

void TicketNoticeBox::askWhereToSave() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) {
        folder = QDir::homePath();
    }
    auto* dialog = new QFileDialog(this, saveTitle_, QDir(folder).filePath(toQString(fileName_)));
    dialog->setObjectName("ticketSaveDialog");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter("*.txt");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { save(path); });
    // Returns at once; the choice arrives later through fileSelected, and cancelling writes
    // nothing.
    dialog->open();
}

void TicketNoticeBox::save(const QString& path) {
    // UTF-16 keeps letters outside ASCII intact; a narrow string would be read in the system code
    // page on Windows.
    const std::filesystem::path file(path.toStdU16String());
    const Status saved = kv::support_card::saveReport(file, report_);
    if (saved_ != nullptr) {
        saved_->setText(toQString(kv::support_card::saveResultText(file, saved, lang_)));
        saved_->show();
    }
}

}  // namespace kv::ui
