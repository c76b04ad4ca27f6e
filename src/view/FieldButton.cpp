#include "view/FieldButton.h"

#include <QMenu>

namespace tavol {

namespace {

struct Field {
    const char* name;
    const char* meaning;
};

constexpr Field kFields[] = {
    {"{name}", "File name without extension"},
    {"{file}", "File name"},
    {"{folder}", "Folder"},
    {"{date}", "Date taken"},
    {"{time}", "Time taken"},
    {"{camera}", "Camera"},
    {"{lens}", "Lens"},
    {"{exposure}", "Exposure time"},
    {"{aperture}", "Aperture"},
    {"{iso}", "ISO speed"},
    {"{title}", "Title"},
    {"{description}", "Description"},
    {"{width}", "Width in pixels"},
    {"{height}", "Height in pixels"},
    {"{page}", "Page number"},
    {"{pages}", "Number of pages"},
};

} // namespace

FieldButton::FieldButton(QWidget* parent) : QToolButton(parent)
{
    setText(QStringLiteral("Insert field"));
    setObjectName(QStringLiteral("fields"));
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    for (const Field& field : kFields) {
        const QString name = QString::fromLatin1(field.name);
        QAction* action = menu->addAction(QStringLiteral("%1\t%2").arg(QString::fromLatin1(field.meaning), name));
        action->setData(name);
        connect(action, &QAction::triggered, this, [this, name] { emit fieldChosen(name); });
    }
    setMenu(menu);
}

QStringList FieldButton::fields()
{
    QStringList out;
    for (const Field& field : kFields)
        out << QString::fromLatin1(field.name);
    return out;
}

} // namespace tavol
