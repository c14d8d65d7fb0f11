/*
 * Builds the device card in one synchronous pass: the facts are read, logged, turned into
 * captioned rows and stacked inside a titled card.
 */
#include "ui/deviceinfo_panel.h"

#include <QVBoxLayout>

#include "catalog/i18n.h"
#include "catalog/os_caption.h"
#include "device_card/device_facts.h"
#include "sysinfo/device.h"
#include "ui/card.h"
#include "ui/copy_button.h"

namespace kv::ui {

using kv::catalog::osCaptionKey;
using kv::catalog::tr;

QWidget* NewDeviceInfoPanel(const std::string& lang, kv::logging::Logger& logger, QWidget* w) {
    auto [info, status] = kv::sysinfo::GetDeviceInfo();
    // A failed read does not stop the panel: the error is logged, then whatever `info` holds is
    // still logged and shown.
    if (!status) {
        logger.Error("device_info_error", &status.error());
    }
    logger.Info("device_info", kv::device_card::deviceLogFields(info));

    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const kv::device_card::DeviceRow& row :
         kv::device_card::deviceRows(info, lang, std::string(osCaptionKey()))) {
        // Captions follow `lang`, while the copy button takes its language from `w`.
        layout->addWidget(infoRow(row.caption, row.value, row.mono, w));
    }
    return newCard(QString::fromStdString(tr(lang, "device_title")), rows);
}

}  // namespace kv::ui
