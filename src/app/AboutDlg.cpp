/*
 * Builds the About box: the application's window icon at 32 by 32, or the style's desktop icon
 * when the application has none, beside the name and version, with OK right-aligned below the
 * text.
 */
#include "app/AboutDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace tavol {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tavol"));
    auto* icon = new QLabel(this);
    const QIcon appIcon = QApplication::windowIcon().isNull()
                              ? style()->standardIcon(QStyle::SP_DesktopIcon)
                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Tavol, Version 1.0"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // Default, so Enter accepts and closes the dialog.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(text, 0, 1);
    layout->addWidget(ok, 1, 1, Qt::AlignRight);
}

} // namespace tavol
