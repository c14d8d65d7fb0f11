#include "ui/support_panel.h"

#include "ui/card.h"
#include "ui/i18n.h"

namespace kv::ui {

QWidget* NewSupportPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                         kv::logging::Logger& logger, QWidget* parent) {
    static_cast<void>(cfg);
    static_cast<void>(logger);
    static_cast<void>(parent);
    return newCard(QString::fromStdString(tr(lang, "support_title")), nullptr);
}

}  // namespace kv::ui
