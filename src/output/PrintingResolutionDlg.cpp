/*
 * A modal dialog that asks for a print resolution, a true-size choice and output options. The
 * constructor builds the widgets once. exec() copies the caller's m_resolution, m_true_size and
 * m_options into those widgets before running. accept() checks the entries in order: the
 * resolution's parse, then its fit on the paper given at construction, then the options box. Any
 * refusal returns with the dialog still open; m_true_size and m_options are stored only once every
 * check passes.
 */
#include "output/PrintingResolutionDlg.h"

#include "output/DialogButtons.h"
#include "output/OutputGeometry.h"
#include "output/OutputOptionsBox.h"
#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavol {

CPrintingResolutionDlg::CPrintingResolutionDlg(MessageService& messages, double paperWidth, double paperHeight,
                                               QWidget* parent)
    : QDialog(parent), m_messages(messages), m_paper_width(paperWidth), m_paper_height(paperHeight),
      m_resolution_edit(new QLineEdit(this)), m_true_size_box(new QCheckBox(QStringLiteral("True size"), this)),
      m_options_box(new OutputOptionsBox(true, this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QStringLiteral("Resolution "));
    m_resolution_edit->setObjectName(QStringLiteral("1015"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Resolution :"), this));
    row->addWidget(m_resolution_edit);
    row->addWidget(new QLabel(QStringLiteral("dpi"), this));
    row->addStretch(1);

    m_true_size_box->setObjectName(QStringLiteral("trueSize"));
    m_true_size_box->setToolTip(QStringLiteral("The page printed at 100 %, centred on the printer's paper"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_true_size_box);
    layout->addWidget(m_options_box);
    layout->addLayout(cancelThenOk(*this, *m_ok));
    // 189 x 58 dialog units, the row of the box and the output options.
    resize(420, 300);
}

int CPrintingResolutionDlg::exec()
{
    // Filled on each exec() rather than in the constructor, so a caller who changes m_resolution
    // between runs sees the new value.
    FieldExchange dx(m_messages, FieldExchange::Direction::ToFields);
    dx.field(*m_resolution_edit, m_resolution);
    m_true_size_box->setChecked(m_true_size);
    m_options_box->setOptions(m_options);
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
        // Ties the figures written into kRefused to the geometry limits: changing either limit
        // stops the build until the message is brought into line.
        static_assert(kMaxOutputSide == 32767 && kMaxOutputPixels == 268435456, "the message names the limits");
        m_messages.showMessage(kRefused);
        // Focus goes back to the resolution field with its text selected, so the user can type a
        // new value straight over the refused one.
        m_resolution_edit->setFocus();
        m_resolution_edit->selectAll();
        return;
    }
    // Runs only after the resolution passes, so a bad resolution is the first thing reported.
    if (!m_options_box->check(m_messages))
        return;
    m_true_size = m_true_size_box->isChecked();
    m_options = m_options_box->options();
    QDialog::accept();
}

} // namespace tavol
