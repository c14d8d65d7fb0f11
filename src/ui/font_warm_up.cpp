#include "ui/font_warm_up.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include "services/background_tasks.h"

namespace kv::ui {

void beginFontWarmUp() {
    // The font database is safe to use from any thread once the application exists.
    // The task is counted with the program's other background tasks, so the exit waits
    // for it or leaves it behind before the application object goes.
    kv::services::BackgroundTasks tasks(1);
    tasks.start(kv::services::TaskKind::Startup, [] {
        QFont plain = QGuiApplication::font();
        QFont bold = plain;
        bold.setBold(true);
        const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        for (const QFont& font : {plain, bold, mono}) {
            static_cast<void>(QFontMetrics(font).horizontalAdvance(QStringLiteral("Kelvora")));
        }
    });
}

}  // namespace kv::ui
