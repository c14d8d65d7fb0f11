#include "ui/main_window.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "catalog/i18n.h"
#include "ui/deviceinfo_panel.h"
#include "ui/diagnostics_panel.h"
#include "ui/font_warm_up.h"
#include "ui/hwconfig_window.h"
#include "ui/icon_resource.h"
#include "ui/keyboard_access.h"
#include "ui/style_sheet.h"
#include "ui/support_panel.h"
#include "ui/window_language.h"
#include "ui/window_theme.h"

namespace kv::ui {

using kv::catalog::normalizeLang;
using kv::catalog::tr;

namespace {

constexpr int kPadding = 8;
constexpr int kMinimumWindowHeight = 360;

// A vertical-only scroll container that is never narrower than its content's narrowest
// form plus the scroll bar, so that titles are never cut and buttons never pushed out
// of view; the window's minimum width follows from it. That narrowest form is the
// content layout's own minimum for the fonts in use, and it changes while the window
// runs (measurements replace "resolving…", rows come and go): every new layout of the
// content passes the change on to the splitter and the window.
class Pane : public QScrollArea {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

    QSize minimumSizeHint() const override {
        QSize hint = QScrollArea::minimumSizeHint();
        if (widget() != nullptr) {
            hint.setWidth(widget()->minimumSizeHint().width() +
                          verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
        }
        return hint;
    }
};

// A vertical-only scroll container around a padded container around `content`. The
// content goes in last, so that its sizes are worked out once, when the window is shown.
QWidget* scrollPane(QWidget* content) {
    auto* scroll = new Pane;
    scroll->setObjectName("pane");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a Tab stop of its own: the pane scrolls to the control that takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);

    auto* padded = new QWidget;
    padded->setObjectName("paneContent");
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    scroll->setWidget(padded);
    layout->addWidget(content);
    layout->addStretch(1);
    return scroll;
}

QPushButton* newConfigurationButton(const std::string& lang) {
    auto* button = new QPushButton(QString::fromStdString(tr(lang, "hwconfig_button")));
    button->setObjectName("hwconfigButton");
    button->setDefault(true);  // the primary, accent-coloured style
    button->setAutoDefault(false);
    button->setMinimumHeight(34);  // its colours come from the application style sheet
    return button;
}

}  // namespace

std::unique_ptr<QWidget> buildMainWindow(const kv::config::AppConfig& cfg,
                                         const std::shared_ptr<kv::logging::Logger>& logger,
                                         const WindowServices& services,
                                         kv::config::ConfigState configState) {
    const std::string lang(kv::catalog::languageCode(normalizeLang(cfg.Language)));

    auto window = std::make_unique<QWidget>();
    window->setObjectName("mainWindow");
    window->setWindowTitle(QString::fromStdString(tr(lang, "app_title")));
    window->setWindowIcon(AppIcon());
    setWindowLanguage(*window, lang);

    // The support card's report carries what the diagnostics card's ping rows recorded.
    PanelServices panelServices = services.panel;
    if (!panelServices.recentLatency) {
        panelServices.recentLatency = std::make_shared<kv::services::RecentLatency>();
    }
    kv::services::SupportServices supportServices = services.support;
    supportServices.recentLatency = panelServices.recentLatency;

    QWidget* device = NewDeviceInfoPanel(lang, *logger, window.get());
    QWidget* support =
        NewSupportPanel(cfg, lang, logger, window.get(), supportServices, configState);
    QWidget* diagnostics = NewDiagnosticsPanel(cfg, lang, logger, window.get(), panelServices);

    auto* leftColumn = new QWidget;
    auto* column = new QVBoxLayout(leftColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(device);
    column->addWidget(support);
    QPushButton* configurationButton = newConfigurationButton(lang);
    // Every tap opens one more configuration window, with a load of its own.
    QObject::connect(configurationButton, &QPushButton::clicked, configurationButton,
                     [lang, logger, inventories = services.inventories] {
                         showHardwareConfigWindow(lang, logger, inventories);
                     });
    column->addWidget(configurationButton);

    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName("mainSplit");
    split->setChildrenCollapsible(false);
    split->addWidget(scrollPane(leftColumn));
    split->addWidget(scrollPane(diagnostics));
    const int leftWidth = static_cast<int>(kMainWindowWidth * kDividerOffset);
    split->setSizes({leftWidth, kMainWindowWidth - leftWidth});
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // Screen readers read the panes in the order of the splitter's children, which the
    // splitter changes while it adds them: put back in order, the left pane comes first.
    for (int i = 0; i < split->count(); ++i) {
        split->widget(i)->raise();
    }

    auto* content = new QVBoxLayout(window.get());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(split);
    // Set once the widgets are in place: with a style sheet in force every change of a
    // widget's parent polishes the widget and everything under it again.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        applyApplicationStyleSheet(*app);
    }
    orderTabChain(window.get());
    addKeyboardActions(window.get());
    window->setMinimumHeight(kMinimumWindowHeight);
    window->resize(kMainWindowWidth, kMainWindowHeight);
    return window;
}

void Run(QApplication& app, const kv::config::AppConfig& cfg,
         const std::shared_ptr<kv::logging::Logger>& logger, const WindowServices& services,
         kv::config::ConfigState configState) {
    logger->Info("app_start", {{"message", "Kelvora starting UI"}});
    beginFontWarmUp();
    QApplication::setWindowIcon(AppIcon());
    if (const kv::ColorScheme scheme = startupColorScheme(); scheme == kv::ColorScheme::dark) {
        applyColorScheme(app, scheme);
    }

    std::unique_ptr<QWidget> window = buildMainWindow(cfg, logger, services, configState);
    window->show();

    // For start-up measurements and smoke tests: close the window as soon as it is shown,
    // which ends the event loop the way a user closing the last window does.
    if (const char* quit = std::getenv("KELVORA_QUIT_AFTER_SHOW"); quit != nullptr && *quit) {
        QTimer::singleShot(0, window.get(), &QWidget::close);
    }
    app.exec();
    // Configuration windows closed in the last moments are deleted now rather than left
    // for a loop that no longer runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace kv::ui
