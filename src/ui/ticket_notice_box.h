#pragma once
// The notice under the ticket button when no mail program took the ticket e-mail: what
// happened, the report put on the clipboard, the support address with a copy button, and
// "Save report…", which writes the report to a text file the user picks.

#include <QFrame>
#include <string>

#include "support_card/ticket_notice.h"

class QLabel;
class QVBoxLayout;

namespace kv::ui {

class TicketNoticeBox : public QFrame {
  public:
    // `w` is the window whose clipboard and language the copy button uses.
    TicketNoticeBox(std::string lang, QWidget* w);

    // Shows the notice of `outcome` and puts its report on the clipboard; hides the box
    // for an outcome without a notice.
    void showOutcome(const kv::support_card::TicketOutcome& outcome);

  private:
    void askWhereToSave();
    void save(const QString& path);

    const std::string lang_;
    QWidget* window_;
    std::string report_;
    std::string fileName_;
    QString saveTitle_;
    QVBoxLayout* lines_ = nullptr;
    QLabel* saved_ = nullptr;
};

}  // namespace kv::ui
