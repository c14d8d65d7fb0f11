#include "ui/support_panel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "catalog/i18n.h"
#include "services/background_tasks.h"
#include "support_card/support_card.h"
#include "support_card/support_email.h"
#include "ui/card.h"
#include "ui/plain_text.h"
#include "ui/ticket_notice_box.h"
#include "ui/ui_post.h"
#include "ui/widget_kit.h"

namespace kv::ui {

using kv::catalog::tr;

namespace {

// A link: its text in the link colour, opened with the system's handler on a tap. What
// is opened is the parsed address (an http or https one).
QPushButton* newHyperlink(const kv::support_card::CardLink& link) {
    auto* button = new QPushButton(toQString(link.text));
    button->setObjectName("supportLink");
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(plainToolTip(toQString(link.address)));
    QFont font = button->font();
    font.setUnderline(true);
    button->setFont(font);
    const QUrl url(toQString(link.address), QUrl::StrictMode);
    QObject::connect(button, &QPushButton::clicked, button,
                     [url] { QDesktopServices::openUrl(url); });
    return button;
}

// A link that does not open: its caption and its address as plain text, nothing to tap.
QLabel* newRefusedLink(const kv::support_card::CardLink& link) {
    QLabel* label = newTextLine(link.text + ": " + link.address, "supportLinkText");
    label->setToolTip(plainToolTip(toQString(link.refusal)));
    return label;
}

// The ticket button of a mailto: ticket address. A tap makes it busy (disabled, its
// caption followed by " ...") while a background task prepares the e-mail and starts
// the mail program; then it is ready again, whatever the outcome, and `notice` shows
// the report another way when no mail program took it.
class TicketButton : public QPushButton {
  public:
    TicketButton(const std::string& caption, std::string ticketURL, std::string lang,
                 std::shared_ptr<kv::logging::Logger> logger,
                 kv::services::SupportServices services, TicketNoticeBox* notice)
        : QPushButton(toQString(caption)),
          caption_(toQString(caption)),
          notice_(notice),
          tasks_(1),
          job_(std::make_shared<Job>(Job{std::move(ticketURL), std::move(lang), std::move(logger),
                                         std::move(services), std::make_shared<PostGate>(this)})) {
        setObjectName("ticketButton");
        setAutoDefault(false);
        setMinimumHeight(34);
        connect(this, &QPushButton::clicked, this, [this] { openEmail(); });
    }

    ~TicketButton() override { job_->post->close(); }

  private:
    // What the task uses; it holds it, so it stays also when the button is gone.
    struct Job {
        std::string ticketURL;
        std::string lang;
        std::shared_ptr<kv::logging::Logger> logger;
        kv::services::SupportServices services;
        std::shared_ptr<PostGate> post;
    };

    void openEmail() {
        setEnabled(false);
        setText(caption_ + " ...");
        const bool started =
            tasks_.start(kv::services::TaskKind::SupportEmail, [job = job_, self = this] {
                kv::support_card::TicketOutcome outcome = kv::support_card::openSupportEmail(
                    job->ticketURL, job->lang, *job->logger, job->services);
                job->post->post([self, outcome = std::move(outcome)] {
                    self->ready();
                    self->notice_->showOutcome(outcome);
                });
            });
        if (!started) {
            ready();
        }
    }

    void ready() {
        setText(caption_);
        setEnabled(true);
    }

    const QString caption_;
    TicketNoticeBox* notice_;
    kv::services::BackgroundTasks tasks_;
    std::shared_ptr<Job> job_;
};

}  // namespace

QWidget* NewSupportPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                         const std::shared_ptr<kv::logging::Logger>& logger, QWidget* parent,
                         const kv::services::SupportServices& services,
                         kv::config::ConfigState configState) {
    const kv::support_card::SupportCardContent content =
        kv::support_card::supportCardContent(cfg.Support, lang, configState);

    auto* phones = new QWidget;
    auto* phoneLines = new QVBoxLayout(phones);
    phoneLines->setContentsMargins(0, 0, 0, 0);
    phoneLines->setSpacing(2);
    for (const std::string& phone : content.phones) {
        phoneLines->addWidget(newTextLine(phone, "supportPhone"));
    }

    auto* links = new QWidget;
    auto* linkLines = new QVBoxLayout(links);
    linkLines->setContentsMargins(0, 4, 0, 0);
    linkLines->setSpacing(2);
    for (const kv::support_card::CardLink& link : content.links) {
        if (link.kind == kv::support_card::CardLink::Kind::EmailButton) {
            // `parent`, the main window, gives the notice's copy button its language.
            auto* ticketNotice = new TicketNoticeBox(lang, parent);
            linkLines->addWidget(new TicketButton(link.text, cfg.Support.TicketURL, lang, logger,
                                                  services, ticketNotice));
            linkLines->addWidget(ticketNotice);
        } else if (link.opens) {
            linkLines->addWidget(newHyperlink(link), 0, Qt::AlignLeft);
        } else {
            // The card is built once: each such link is reported once.
            logger->Warn("config_error",
                         {{"key", link.key}, {"value", link.address}, {"error", link.refusal}});
            linkLines->addWidget(newRefusedLink(link));
        }
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!content.notice.empty()) {
        column->addWidget(newTextLine(content.notice, "supportConfigNotice"));
    }
    if (!content.provider.empty()) {
        column->addWidget(newTextLine(content.provider, "supportProvider"));
    }
    column->addWidget(phones);
    column->addWidget(links);
    return newCard(toQString(tr(lang, "support_title")), body);
}

}  // namespace kv::ui
