/*
 * Shows a window whose page is emptied and filled again after each inventory load. startLoad runs
 * the load and the making of the sections on a detached thread, and rebuild, reached through the
 * gate, turns those sections into widgets on the UI thread. Opening starts the first load; the
 * refresh button puts the loading text back and starts another. The gate is shared between the
 * window and its running loads: a task may outlast the window, but touches its widgets only in
 * functions posted through the gate.
 */
#include "ui/hwconfig_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <vector>

#include "catalog/i18n.h"
#include "common/detached_tasks.h"
#include "hwconfig/inventory_load.h"
#include "hwconfig/page_content.h"
#include "ui/hwconfig_cards.h"
#include "ui/icon_resource.h"
#include "ui/keyboard_access.h"
#include "ui/plain_text.h"
#include "ui/theme_icons.h"
#include "ui/ui_post.h"
#include "ui/widget_kit.h"
#include "ui/window_language.h"

namespace kv::ui {

namespace {

constexpr int kPagePadding = 12;

QLabel* plainLabel(const std::string& text, const char* objectName) {
    QLabel* label = plainTextLabel(new QLabel(toQString(text)));
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label->setWordWrap(false);
    return label;
}

class HardwareConfigWindow final : public QWidget {
  public:
    // The parameters are moved into the members, so the body reads lang_; `lang` no longer holds
    // the text by then.
    HardwareConfigWindow(std::string lang, std::shared_ptr<kv::logging::Logger> logger,
                         std::shared_ptr<kv::services::Inventories> inventories)
        : lang_(std::move(lang)),
          logger_(std::move(logger)),
          inventories_(std::move(inventories)),
          gate_(std::make_shared<PostGate>(this)) {
        // Closing the window deletes it, so it has to be created with new, and nobody else may
        // delete it after it was closed.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName("hwconfigWindow");
        // The copy buttons of the cards take their tooltips and names from it.
        setWindowLanguage(*this, lang_);
        setWindowTitle(QString::fromStdString(kv::catalog::tr(lang_, "hwconfig_title")));
        setWindowIcon(AppIcon());

        auto* contentWidget = new QWidget;
        content_ = new QVBoxLayout(contentWidget);
        content_->setContentsMargins(0, 0, 0, 0);
        content_->setSpacing(8);
        content_->addWidget(plainLabel(kv::catalog::tr(lang_, "hwconfig_loading"), "loadingLabel"));

        refresh_ = new QPushButton(
            refreshIcon(), QString::fromStdString(kv::catalog::tr(lang_, "hwconfig_refresh")));
        refresh_->setObjectName("refreshButton");
        refresh_->setAutoDefault(false);
        connect(refresh_, &QPushButton::clicked, this, [this] { refresh(); });

        auto* toolbar = new QHBoxLayout;
        toolbar->setContentsMargins(8, 8, 8, 0);
        toolbar->addWidget(refresh_);
        toolbar->addStretch(1);

        // The stretch below the content takes the spare height, so a short page, such as the
        // loading text alone, stays at the top instead of being spread over the window.
        auto* padded = new QWidget;
        auto* paddedLayout = new QVBoxLayout(padded);
        paddedLayout->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
        paddedLayout->addWidget(contentWidget);
        paddedLayout->addStretch(1);
        auto* page = new QScrollArea;
        page->setObjectName("hwconfigPage");
        page->setWidget(padded);
        // The content follows the width of the view. With the horizontal scroll bar off, a wider
        // page would otherwise be cut at the right edge with no way to reach the rest.
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        page->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Not a Tab stop of its own: the page scrolls to the control that takes the focus.
        page->setFocusPolicy(Qt::NoFocus);

        auto* border = new QVBoxLayout(this);
        border->setContentsMargins(0, 0, 0, 0);
        border->addLayout(toolbar);
        border->addWidget(page, 1);
        resize(kHwConfigWidth, kHwConfigHeight);
        addKeyboardActions(this);
        closeOnEscape(this);
    }

    // Closed here, while the members and child widgets still exist: a function posted by a load
    // that is still running would otherwise use `this` after the window is gone.
    ~HardwareConfigWindow() override { gate_->close(); }

    // The first load; the refresh button stays usable while it runs.
    void startFirstLoad() { startLoad(false); }

  private:
    // Starts a load on its own thread. Its result comes back through the gate, so it is
    // dropped when this window is gone; after a refresh the button is re-enabled once
    // the new sections are in place (the posted functions run in order).
    void startLoad(bool reenableRefresh) {
        // Local copies, because the task may outlive the window: the closure then owns a share of
        // the gate, inventories and logger and a text of its own. Reading the members from the
        // thread would go through `this`, which may already be deleted; the task itself only
        // passes `this` on to the posted functions.
        std::shared_ptr<PostGate> gate = gate_;
        std::shared_ptr<kv::services::Inventories> inventories = inventories_;
        std::shared_ptr<kv::logging::Logger> logger = logger_;
        const std::string lang = lang_;
        const bool started = kv::startDetachedTask([=, this] {
            const kv::hwconfig::LoadResult load =
                kv::hwconfig::loadInventories(*inventories, *logger);
            // Shared, so that the posted function keeps the sections alive after the task has
            // returned.
            auto sections = std::make_shared<const std::vector<kv::hwconfig::PageSection>>(
                kv::hwconfig::pageSections(load, lang));
            gate->post([this, sections] { rebuild(*sections); });
            if (reenableRefresh) {
                gate->post([this] { refresh_->setEnabled(true); });
            }
        });
        // No task means that nothing will be posted, so the button is enabled here; after a
        // refresh it would otherwise stay disabled for good.
        if (!started) {
            const kv::Error error("no thread could be started for the load");
            logger_->Error("hwconfig_load_error", &error);
            refresh_->setEnabled(true);
        }
    }

    void refresh() {
        // Disabled before the load starts, since startLoad enables the button again itself when no
        // thread can be had. The other order would leave it disabled after such a failure.
        refresh_->setEnabled(false);
        clearLayout(content_);
        content_->addWidget(plainLabel(kv::catalog::tr(lang_, "hwconfig_loading"), "loadingLabel"));
        startLoad(true);
    }

    void rebuild(const std::vector<kv::hwconfig::PageSection>& sections) {
        // Takes away whatever the page shows, the loading text or an earlier load's sections. A
        // refresh pressed during the first load leads to two rebuilds, and without this their
        // cards would pile up.
        clearLayout(content_);
        bool first = true;
        for (const kv::hwconfig::PageSection& section : sections) {
            if (!first) {
                // Lines stand only between sections: four sections get three lines, none above the
                // first.
                content_->addWidget(newLine("sectionSeparator", QFrame::Sunken));
            }
            first = false;
            content_->addWidget(newBoldLabel(toQString(section.title), "sectionTitle", 1.2));
            if (!section.message.empty()) {
                content_->addWidget(plainLabel(section.message, "sectionMessage"));
            }
            for (const kv::hwconfig::CardContent& card : section.cards) {
                content_->addWidget(newContentCard(card, this));
            }
        }
        content_->activate();
        // Each rebuild creates new copy buttons, so the Tab order is set again from the layout:
        // the refresh button in the toolbar first, then the cards from top to bottom.
        orderTabChain(this);
    }

    std::string lang_;
    std::shared_ptr<kv::logging::Logger> logger_;
    std::shared_ptr<kv::services::Inventories> inventories_;
    std::shared_ptr<PostGate> gate_;
    QVBoxLayout* content_ = nullptr;
    QPushButton* refresh_ = nullptr;
};

}  // namespace

QWidget* showHardwareConfigWindow(const std::string& lang,
                                  std::shared_ptr<kv::logging::Logger> logger,
                                  std::shared_ptr<kv::services::Inventories> inventories) {
    // Logged before the next statement moves `logger` away, which leaves the pointer empty.
    logger->Info("hwconfig_window_opened");
    auto* window = new HardwareConfigWindow(lang, std::move(logger), std::move(inventories));
    window->show();
    // Started once the window is up, so that the load's records follow the opening's and
    // its thread does not compete with the building of the window.
    window->startFirstLoad();
    return window;
}

}  // namespace kv::ui
