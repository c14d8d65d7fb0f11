#include "ui/diagnostics_panel.h"

#include "ui/card.h"
#include "ui/i18n.h"

namespace kv::ui {

QWidget* NewDiagnosticsPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                             kv::logging::Logger& logger, QWidget* w) {
    static_cast<void>(cfg);
    static_cast<void>(logger);
    static_cast<void>(w);
    return newCard(QString::fromStdString(tr(lang, "diag_title")), nullptr);
}

}  // namespace kv::ui
