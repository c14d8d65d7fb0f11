#pragma once
// The support card: whom to contact. The provider, the phone numbers, the ticket button
// (a mailto: ticket address: an e-mail carrying the diagnostic report) or ticket link,
// the self-service portal and the extra links of the configuration's support section.

#include <QWidget>
#include <string>

#include "config/config.h"
#include "config/config_check.h"
#include "logging/logger.h"
#include "support_card/report.h"

namespace kv::ui {

// Builds the card on the UI thread. A tap on the ticket button prepares the e-mail on a
// background task through `services`; the task shares `logger`, so it stays while the task
// runs. A link that does not open (not http or https) is shown as
// plain text and logged as a "config_error" record naming its key. A configuration that
// was not loaded or had values replaced (`configState`) gets a short notice.
QWidget* NewSupportPanel(const kv::config::AppConfig& cfg, const std::string& lang,
                         const std::shared_ptr<kv::logging::Logger>& logger, QWidget* parent,
                         const kv::services::SupportServices& services,
                         kv::config::ConfigState configState = kv::config::ConfigState::Loaded);

}  // namespace kv::ui
