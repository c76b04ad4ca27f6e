/*
 * Builds the calibration form and moves three values between the caller's members and the widgets.
 * exec copies m_across, m_down and the chosen ruler into the fields before showing the dialog, and
 * accept reads them back. accept closes the dialog only when both fields read and each measurement
 * gives a scale within the calibration page's tolerance. Otherwise it reports through the message
 * service and leaves the dialog open, so scales are read only after an accepted exec.
 */
#include "output/CalibrationDlg.h"

#include "output/CalibrationPage.h"
#include "output/DialogButtons.h"
#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace tavol {

namespace {

// A length field with its unit after it.
QHBoxLayout* millimetres(QLineEdit* edit)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    // The unit label takes the edit's parent widget as its parent, so it is owned by the same
    // widget as the field it follows.
    row->addWidget(new QLabel(QStringLiteral("mm"), edit->parentWidget()));
    return row;
}

} // namespace

CalibrationDlg::CalibrationDlg(MessageService& messages, const QString& printer, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_ruler_box(new QComboBox(this)), m_across_edit(new QLineEdit(this)),
      m_down_edit(new QLineEdit(this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QString::fromLatin1(kCaption));
    auto* prompt = new QLabel(QString::fromLatin1(kPrompt), this);
    prompt->setWordWrap(true);
    m_ruler_box->setObjectName(QStringLiteral("ruler"));
    // Each item's data is the ruler length in millimetres, which accept copies into m_ruler.
    m_ruler_box->addItem(QStringLiteral("100 mm rulers"), CalibrationPage::kShortRuler);
    m_ruler_box->addItem(QStringLiteral("150 mm rulers"), CalibrationPage::kLongRuler);
    m_across_edit->setObjectName(QStringLiteral("across"));
    m_down_edit->setObjectName(QStringLiteral("down"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Printer :"), new QLabel(printer.isEmpty() ? QStringLiteral("PDF file") : printer, this));
    form->addRow(QStringLiteral("Measured on :"), m_ruler_box);
    form->addRow(QStringLiteral("Across :"), millimetres(m_across_edit));
    form->addRow(QStringLiteral("Down :"), millimetres(m_down_edit));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(form);
    layout->addLayout(cancelThenOk(*this, *m_ok));
    resize(340, 200);
}

int CalibrationDlg::exec()
{
    FieldExchange dx(m_messages, FieldExchange::Direction::ToFields);
    dx.field(*m_across_edit, m_across);
    dx.field(*m_down_edit, m_down);
    // Any m_ruler other than the long ruler selects index 0, the 100 mm item.
    m_ruler_box->setCurrentIndex(m_ruler == CalibrationPage::kLongRuler ? 1 : 0);
    return QDialog::exec();
}

void CalibrationDlg::accept()
{
    FieldExchange dx(m_messages, FieldExchange::Direction::FromFields);
    dx.field(*m_across_edit, m_across);
    dx.field(*m_down_edit, m_down);
    // A field that could not be read returns before any scale is computed, and the dialog stays
    // open.
    if (dx.failed())
        return;
    m_ruler = m_ruler_box->currentData().toDouble();
    // Refused while the user can measure again, field by field.
    for (auto [measured, edit, scale] : {std::tuple{m_across, m_across_edit, &m_scale_x},
                                         std::tuple{m_down, m_down_edit, &m_scale_y}}) {
        // Example: 104 mm measured on the 100 mm ruler gives 1.04, while 115 mm gives nothing,
        // being beyond the 10 % tolerance.
        const auto factor = CalibrationPage::scaleFromMeasure(measured, m_ruler);
        if (!factor) {
            m_messages.showMessage(CalibrationPage::measureProblem(measured, m_ruler));
            edit->setFocus();
            edit->selectAll();
            // The across scale may already be stored when the down measurement is refused.
            return;
        }
        *scale = *factor;
    }
    // Reached only once both scales have been stored.
    QDialog::accept();
}

} // namespace tavol
