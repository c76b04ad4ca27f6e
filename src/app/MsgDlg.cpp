#include "app/MsgDlg.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavol {

CMsgDlg::CMsgDlg(QWidget* parent) : QDialog(parent), m_text(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Message"));
    setModal(false);
    // 326 x 49 dialog units, text at 7, 7 sized 306 x 35, in pixels of the default dialog font.
    m_text->setObjectName(QStringLiteral("1016"));
    m_text->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(m_text);
    resize(490, 80);
}

void CMsgDlg::SetMessageText(const QString& text)
{
    QFont font = m_text->font();
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    m_font = font; // replaces the previous font rather than stacking one on it
    m_text->setFont(*m_font);
    m_text->setText(text);
    m_text->repaint();
}

} // namespace tavol
