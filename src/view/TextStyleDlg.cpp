/*
 * Wraps a TextStyleBox in a dialog with Cancel and OK buttons. m_style flows into the box when the
 * dialog is shown and back out on OK.
 */
#include "view/TextStyleDlg.h"

#include "output/DialogButtons.h"
#include "view/TextStyleBox.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tavol {

CTextStyleDlg::CTextStyleDlg(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_box(new TextStyleBox(messages, this))
{
    setWindowTitle(QStringLiteral("Text style"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_box);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    layout->addLayout(cancelThenOk(*this, *ok));
}

void CTextStyleDlg::showEvent(QShowEvent* event)
{
    // Because the fields are filled at show time, whatever m_style holds when exec starts is what
    // appears.
    m_box->setStyle(m_style);
    QDialog::showEvent(event);
}

void CTextStyleDlg::accept()
{
    // Reading into a copy means a refused size leaves m_style unchanged and keeps the dialog open.
    TextStyle chosen = m_style;
    if (!m_box->readStyle(chosen))
        return;
    m_style = chosen;
    QDialog::accept();
}

} // namespace tavol
