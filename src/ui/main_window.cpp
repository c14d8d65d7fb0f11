#include "ui/main_window.h"

#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "ui/deviceinfo_panel.h"
#include "ui/diagnostics_panel.h"
#include "ui/hwconfig_window.h"
#include "ui/i18n.h"
#include "ui/icon_resource.h"
#include "ui/support_panel.h"

namespace kv::ui {

namespace {

constexpr int kPadding = 8;

// A vertical-only scroll container around a padded container around `content`.
QWidget* scrollPane(QWidget* content) {
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(content);
    layout->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setWidget(padded);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return scroll;
}

// The primary, accent-coloured button: the highlight colour as its face, the highlighted
// text colour as its caption. Drawn from this button's own style sheet, because native
// styles that take button faces from the system theme (the Windows Vista style) ignore
// the palette's face colour and would put the white caption on a light face.
constexpr const char* kAccentButtonSheet = R"(
QPushButton {
    background-color: palette(highlight);
    color: palette(highlighted-text);
    border: 1px solid palette(shadow);
    border-radius: 3px;
    padding: 6px 12px;
}
QPushButton:hover { border-color: palette(highlighted-text); }
QPushButton:pressed { padding-top: 7px; padding-bottom: 5px; }
QPushButton:disabled { background-color: palette(mid); }
)";

QPushButton* newConfigurationButton(const std::string& lang) {
    auto* button = new QPushButton(QString::fromStdString(tr(lang, "hwconfig_button")));
    button->setObjectName("hwconfigButton");
    button->setDefault(true);  // the primary, accent-coloured style
    button->setAutoDefault(false);
    button->setStyleSheet(QString::fromLatin1(kAccentButtonSheet));
    button->setMinimumHeight(34);
    return button;
}

}  // namespace

std::unique_ptr<QWidget> buildMainWindow(const kv::config::AppConfig& cfg,
                                         kv::logging::Logger& logger,
                                         std::shared_ptr<kv::hwconfig::Inventories> inventories) {
    const std::string lang = normalizeLang(cfg.Language);

    auto window = std::make_unique<QWidget>();
    window->setObjectName("mainWindow");
    window->setWindowTitle(QString::fromStdString(tr(lang, "app_title")));
    window->setWindowIcon(AppIcon());

    QWidget* device = NewDeviceInfoPanel(lang, logger, window.get());
    QWidget* support = NewSupportPanel(cfg, lang, logger, window.get());
    QWidget* diagnostics = NewDiagnosticsPanel(cfg, lang, logger, window.get());

    auto* leftColumn = new QWidget;
    auto* column = new QVBoxLayout(leftColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(device);
    column->addWidget(support);
    QPushButton* configurationButton = newConfigurationButton(lang);
    if (inventories == nullptr) {
        inventories = kv::hwconfig::systemInventories();
    }
    // Every tap opens one more configuration window, with a load of its own.
    QObject::connect(
        configurationButton, &QPushButton::clicked, configurationButton,
        [lang, &logger, inventories] { showHardwareConfigWindow(lang, logger, inventories); });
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

    auto* content = new QVBoxLayout(window.get());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(split);
    window->resize(kMainWindowWidth, kMainWindowHeight);
    return window;
}

void Run(QApplication& app, const kv::config::AppConfig& cfg, kv::logging::Logger& logger) {
    logger.Info("app_start", {{"message", "Kelvora starting UI"}});
    QApplication::setWindowIcon(AppIcon());

    std::unique_ptr<QWidget> window = buildMainWindow(cfg, logger);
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
