/*
 * A tool button that opens straight onto a menu of the caption fields, one action per entry of
 * captionFieldNames in that order. Each action is labelled with the field's meaning and, after a
 * tab, its braced name, and triggering it emits fieldChosen with that braced name.
 */
#include "view/FieldButton.h"

#include "model/CaptionTemplate.h"

#include <QMenu>

namespace tavol {

FieldButton::FieldButton(QWidget* parent) : QToolButton(parent)
{
    setText(QStringLiteral("Insert field"));
    setObjectName(QStringLiteral("fields"));
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    // The fields the template reader knows, in its order.
    for (const CaptionFieldName& field : captionFieldNames()) {
        // Built from data and size, so the names need not end in a null character.
        const QString name =
            QStringLiteral("{%1}").arg(QString::fromLatin1(field.name.data(), qsizetype(field.name.size())));
        const QString meaning = QString::fromLatin1(field.meaning.data(), qsizetype(field.meaning.size()));
        // Text after the tab shows in the menu's shortcut column, so the braced names line up on
        // the right.
        QAction* action = menu->addAction(QStringLiteral("%1\t%2").arg(meaning, name));
        action->setData(name);
        // The name is captured by value, so each action emits its own field.
        connect(action, &QAction::triggered, this, [this, name] { emit fieldChosen(name); });
    }
    setMenu(menu);
}

} // namespace tavol
