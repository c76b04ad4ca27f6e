#include "view/PaperSizeDlg.h"

#include "model/TavolDoc.h"
#include "platform/DialogUnits.h"
#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace tavol {

CPaperSizeDlg::CPaperSizeDlg(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_width_edit(new QLineEdit(this)), m_height_edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Enter paper size"));
    const DialogUnits du(font());
    auto* widthLabel = new QLabel(QStringLiteral("Paper width :"), this);
    auto* heightLabel = new QLabel(QStringLiteral("Paper height :"), this);
    // The template was made for a narrower font: when a label needs more room than it leaves,
    // the fields, their units and the dialog move over by the difference.
    const int labelsEnd = du.x(10) + std::max(widthLabel->sizeHint().width(), heightLabel->sizeHint().width());
    const int shift = std::max(0, labelsEnd + 2 - du.x(58));
    auto placeShifted = [&](QWidget& child, int x, int y, int w, int h) {
        child.setGeometry(du.rect(x, y, w, h).translated(shift, 0));
    };
    widthLabel->setGeometry(du.x(10), du.y(17), labelsEnd - du.x(10), du.y(8));
    heightLabel->setGeometry(du.x(10), du.y(36), labelsEnd - du.x(10), du.y(8));
    m_width_edit->setObjectName(QStringLiteral("1008"));
    placeShifted(*m_width_edit, 58, 14, 67, 14);
    m_height_edit->setObjectName(QStringLiteral("1009"));
    placeShifted(*m_height_edit, 58, 34, 67, 14);
    placeShifted(*new QLabel(QStringLiteral("cm"), this), 129, 18, 16, 8);
    placeShifted(*new QLabel(QStringLiteral("cm"), this), 129, 36, 16, 8);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    placeShifted(*cancel, 33, 64, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    placeShifted(*ok, 98, 64, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(du.size(155, 85) + QSize(shift, 0));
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
    // A side of 0 or less turns the page mapping upside down or divides by zero, a side of a
    // hair's width squeezes every picture to nothing; beyond the limit no printer or picture can
    // follow and the pixel arithmetic leaves its range.
    if (!CTavolDoc::isSanePaperSize(width, height)) {
        m_messages.showMessage("The paper width and height must be at least " +
                               FieldExchange::text(CTavolDoc::kMinPaperSide).toStdString() + " cm and at most " +
                               FieldExchange::text(CTavolDoc::kMaxPaperSide).toStdString() + " cm.");
        QLineEdit* wrong =
            CTavolDoc::isSanePaperSize(width, CTavolDoc::kMinPaperSide) ? m_height_edit : m_width_edit;
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    m_paper_width = width;
    m_paper_height = height;
    QDialog::accept();
}

} // namespace tavol
