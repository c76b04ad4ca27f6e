#include "view/PaperSizeDlg.h"

#include "model/TavolDoc.h"
#include "platform/DialogUnits.h"
#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavol {

CPaperSizeDlg::CPaperSizeDlg(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_width_edit(new QLineEdit(this)), m_height_edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Enter paper size"));
    const DialogUnits du(font());
    auto label = [&](const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        du.place(*l, x, y, w, 8);
    };
    label("Paper width :", 10, 17, 46);
    m_width_edit->setObjectName(QStringLiteral("1008"));
    du.place(*m_width_edit, 58, 14, 67, 14);
    label("cm", 129, 18, 16);
    label("Paper height :", 10, 36, 46);
    m_height_edit->setObjectName(QStringLiteral("1009"));
    du.place(*m_height_edit, 58, 34, 67, 14);
    label("cm", 129, 36, 16);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    du.place(*cancel, 33, 64, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    du.place(*ok, 98, 64, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.size(155, 85));
}

void CPaperSizeDlg::DoDataExchange(FieldExchange& dx, double& width, double& height)
{
    dx.field(*m_width_edit, width);
    dx.field(*m_height_edit, height);
}

void CPaperSizeDlg::showEvent(QShowEvent* event)
{
    FieldExchange dx(m_messages, FieldExchange::Direction::ToFields);
    DoDataExchange(dx, m_paper_width, m_paper_height);
    m_width_edit->setFocus();
    m_width_edit->selectAll();
    QDialog::showEvent(event);
}

void CPaperSizeDlg::accept()
{
    double width = m_paper_width, height = m_paper_height;
    FieldExchange dx(m_messages, FieldExchange::Direction::FromFields);
    DoDataExchange(dx, width, height);
    if (dx.failed())
        return;
    // A side of 0 or less turns the page mapping upside down or divides by zero; beyond the
    // limit no printer or picture can follow and the pixel arithmetic leaves its range.
    if (!CTavolDoc::isSanePaperSize(width, height)) {
        m_messages.showMessage("The paper width and height must be above 0 cm and at most " +
                               FieldExchange::text(CTavolDoc::kMaxPaperSide).toStdString() + " cm.");
        QLineEdit* wrong = CTavolDoc::isSanePaperSize(width, 1) ? m_height_edit : m_width_edit;
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    m_paper_width = width;
    m_paper_height = height;
    QDialog::accept();
}

} // namespace tavol
