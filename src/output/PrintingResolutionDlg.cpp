#include "output/PrintingResolutionDlg.h"

#include "output/DialogButtons.h"
#include "output/OutputGeometry.h"
#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavol {

CPrintingResolutionDlg::CPrintingResolutionDlg(MessageService& messages, double paperWidth, double paperHeight,
                                               QWidget* parent)
    : QDialog(parent), m_messages(messages), m_paper_width(paperWidth), m_paper_height(paperHeight),
      m_resolution_edit(new QLineEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Resolution "));
    m_resolution_edit->setObjectName(QStringLiteral("1015"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Resolution :"), this));
    row->addWidget(m_resolution_edit);
    row->addWidget(new QLabel(QStringLiteral("dpi"), this));
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(cancelThenOk(*this, *m_ok));
    // 189 x 58 dialog units.
    resize(284, 94);
}

int CPrintingResolutionDlg::exec()
{
    FieldExchange dx(m_messages, FieldExchange::Direction::ToFields);
    dx.field(*m_resolution_edit, m_resolution);
    return QDialog::exec();
}

void CPrintingResolutionDlg::accept()
{
    FieldExchange dx(m_messages, FieldExchange::Direction::FromFields);
    dx.field(*m_resolution_edit, m_resolution);
    if (dx.failed())
        return;
    // Refused while the user can mend it, instead of a render that cannot be made afterwards.
    if (!printSizeForResolution(m_paper_width, m_paper_height, m_resolution)) {
        static_assert(kMaxOutputSide == 32767 && kMaxOutputPixels == 268435456, "the message names the limits");
        m_messages.showMessage(kRefused);
        m_resolution_edit->setFocus();
        m_resolution_edit->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace tavol
