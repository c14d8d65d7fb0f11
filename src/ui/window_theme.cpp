/*
 * Switches the application between Fusion with a fixed dark palette and the look the platform gave
 * it. The chosen scheme is not stored: schemeOf() works it out again from a palette's window and
 * text colours. The platform's look is recorded once, before the first change, so that a later
 * switch to light can restore it.
 */
#include "ui/window_theme.h"

#include <QStyle>
#include <QStyleFactory>

#include "common/contrast.h"

#include "ui/style_sheet.h"
#include "ui/system_theme.h"

namespace kv::ui {

namespace {

kv::Rgb8 rgb(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

// The application's style and palette before the first change of scheme.
struct PlatformLook {
    QString style;
    QPalette palette;
};

// The static is filled by the first call and kept from then on. That call has to come before any
// style or palette is replaced, or the dark look would be recorded as the platform's.
const PlatformLook& platformLook() {
    static const PlatformLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

void setStyleNamed(const QString& name) {
    if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) == 0) {
        return;
    }
    // An unknown name gives null, and the current style then stays in force. setStyle() takes
    // ownership of the new one.
    if (QStyle* style = QStyleFactory::create(name)) {
        QApplication::setStyle(style);
    }
}

}  // namespace

kv::ColorScheme schemeOf(const QPalette& palette) {
    return kv::isDarkScheme(rgb(palette.color(QPalette::Window)),
                            rgb(palette.color(QPalette::WindowText)))
               ? kv::ColorScheme::dark
               : kv::ColorScheme::light;
}

QPalette darkPalette() {
    const QColor window("#111827"), surface("#1F2937"), raised("#374151"), text("#F9FAFB"),
        muted("#9CA3AF"), faint("#6B7280"), accent("#2563EB");
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, raised);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor("#FCA5A5"));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Link, QColor("#93C5FD"));
    p.setColor(QPalette::LinkVisited, QColor("#C4B5FD"));
    p.setColor(QPalette::Light, QColor("#4B5563"));
    p.setColor(QPalette::Midlight, raised);
    p.setColor(QPalette::Mid, raised);
    p.setColor(QPalette::Dark, QColor("#0B0F19"));
    p.setColor(QPalette::Shadow, QColor(Qt::black));
    // setColor() without a group writes the active, inactive and disabled colours alike. The
    // fainter disabled text therefore has to come after the general values, which would otherwise
    // overwrite it.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, faint);
    }
    return p;
}

kv::ColorScheme startupColorScheme() {
    // An unset variable reads as an empty array, just like one set to nothing, and the system's
    // preference then decides.
    const QByteArray setting = qgetenv("KELVORA_THEME");
    return kv::chooseColorScheme(std::string_view(setting.constData(), setting.size()),
                                 systemPrefersDark());
}

void applyColorScheme(QApplication& app, kv::ColorScheme scheme) {
    // A style sheet in force stands between the application and its style: it is taken
    // off while the style changes and put back for the new palette.
    const bool hadStyleSheet = !app.styleSheet().isEmpty();
    if (hadStyleSheet) {
        app.setStyleSheet(QString());
    }
    // Read once the style sheet is off, since a sheet puts a style of its own around the real one,
    // and before either branch changes anything.
    const PlatformLook& platform = platformLook();
    if (scheme == kv::ColorScheme::dark) {
        setStyleNamed("Fusion");
        QApplication::setPalette(darkPalette());
    } else {
        setStyleNamed(platform.style);
        // When the palette is already the platform's, as at a start in the light scheme, it is
        // left alone and widgets get no needless palette change.
        if (QApplication::palette() != platform.palette) {
            QApplication::setPalette(platform.palette);
        }
    }
    if (hadStyleSheet) {
        applyApplicationStyleSheet(app);
    }
}

}  // namespace kv::ui
