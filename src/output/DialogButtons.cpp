/*
 * Builds the output dialogs' button row, Cancel then the default OK, wired to the dialog's reject
 * and accept.
 */
#include "output/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace tavol {

QHBoxLayout* cancelThenOk(QDialog& dialog, QPushButton& ok)
{
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    ok.setDefault(true);
    auto* buttons = new QHBoxLayout;
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(&ok);
    QObject::connect(&ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace tavol
