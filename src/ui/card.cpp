#include "ui/card.h"
#include "ui/plain_text.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace kv::ui {

QWidget* newCard(const QString& title, QWidget* content) {
    auto* card = new QFrame;
    card->setObjectName("card");
    card->setAccessibleName(title);  // screen readers name the group by its title
    // An etched box is drawn by the frame itself with the palette's light and dark
    // colours; a styled panel is left to the style, and the Windows Vista style drew none
    // (under Wine, which has no visual theme).
    card->setFrameShape(QFrame::Box);
    card->setFrameShadow(QFrame::Sunken);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);

    QLabel* heading = plainTextLabel(new QLabel(title));
    heading->setObjectName("cardTitle");
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.35);
    heading->setFont(font);
    layout->addWidget(heading);

    if (content != nullptr) {
        layout->addWidget(content);
    }
    return card;
}

}  // namespace kv::ui
