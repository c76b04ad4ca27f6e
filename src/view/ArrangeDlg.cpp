/*
 * Builds the options dialog for a Grid or a Photo size arrangement. The constructor creates only
 * the widgets its kind uses and leaves the others null, so gridOptions and photoSizeOptions each
 * check the kind first and return default options for the other kind. In Photo size the list of
 * print sizes and the two centimetre boxes follow each other: choosing a list entry fills the
 * boxes, and typing sizes selects the entry that matches in either orientation, or "Other size".
 * Margin and gap are shown for both kinds.
 */
#include "view/ArrangeDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>

namespace tavol {

namespace {

// The print sizes people order most, as the list offers them.
struct PrintSize {
    const char* name;
    // Sides in centimetres, as the list names them.
    double width, height;
};
constexpr PrintSize kPrintSizes[] = {{"10 \u00D7 15 cm", 10, 15}, {"9 \u00D7 13 cm", 9, 13}, {"13 \u00D7 18 cm", 13, 18}};

QDoubleSpinBox* centimetres(QWidget* parent, double value, double least, double most)
{
    auto* box = new QDoubleSpinBox(parent);
    // The range is set before the value, so a value outside it is clamped into the range.
    box->setRange(least, most);
    box->setDecimals(2);
    box->setSingleStep(0.1);
    box->setSuffix(QStringLiteral(" cm"));
    box->setValue(value);
    return box;
}

} // namespace

CArrangeDlg::CArrangeDlg(Kind kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(kind == Kind::Grid ? QStringLiteral("Grid") : QStringLiteral("Photo size"));
    auto* form = new QFormLayout;
    if (kind == Kind::Grid) {
        m_rows = new QSpinBox(this);
        m_cols = new QSpinBox(this);
        for (QSpinBox* box : {m_rows, m_cols}) {
            // Zero is the least value, and at the least value the spin box shows the special text
            // instead of the number.
            box->setRange(0, 100);
            box->setSpecialValueText(QStringLiteral("Automatic"));
        }
        form->addRow(QStringLiteral("&Rows :"), m_rows);
        form->addRow(QStringLiteral("&Columns :"), m_cols);
    } else {
        m_size = new QComboBox(this);
        for (const PrintSize& size : kPrintSizes)
            m_size->addItem(QString::fromUtf8(size.name));
        m_size->addItem(QStringLiteral("Other size"));
        // Defaults of 10 by 15 match the first list entry, which is the one the list starts on.
        m_width = centimetres(this, 10, 1, 1000);
        m_height = centimetres(this, 15, 1, 1000);
        auto* typed = new QHBoxLayout;
        typed->addWidget(m_width);
        typed->addWidget(m_height);
        form->addRow(QStringLiteral("&Print size :"), m_size);
        form->addRow(QString(), typed);
        // The "Other size" entry has the index one past the list, so choosing it leaves the typed
        // sizes alone.
        connect(m_size, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0 && index < int(std::size(kPrintSizes))) {
                // Setting the width fires follow while the height is still old: from 10 x 15 to 13
                // x 18 the list shows "Other size" after the width and the 13 x 18 entry after the
                // height.
                m_width->setValue(kPrintSizes[index].width);
                m_height->setValue(kPrintSizes[index].height);
            }
        });
        // A size typed that is one of the list shows as it.
        auto follow = [this] {
            // Starts at the index of "Other size", kept when no entry matches.
            int shown = int(std::size(kPrintSizes));
            for (int i = 0; i < int(std::size(kPrintSizes)); ++i) {
                const double w = m_width->value(), h = m_height->value();
                const PrintSize& s = kPrintSizes[i];
                // Either orientation matches, so 15 x 10 shows as the 10 x 15 entry.
                if ((w == s.width && h == s.height) || (w == s.height && h == s.width))
                    shown = i;
            }
            // Without blocking, the index change would run the handler above and overwrite the
            // typed sizes, turning 15 x 10 into 10 x 15.
            const QSignalBlocker quiet(m_size);
            m_size->setCurrentIndex(shown);
        };
        connect(m_width, &QDoubleSpinBox::valueChanged, this, follow);
        connect(m_height, &QDoubleSpinBox::valueChanged, this, follow);
    }
    // Defaults: a 1 cm margin and a 0.5 cm gap.
    m_margin = centimetres(this, 1, 0, 100);
    m_gap = centimetres(this, 0.5, 0, 100);
    form->addRow(QStringLiteral("&Margin :"), m_margin);
    form->addRow(QStringLiteral("&Gap :"), m_gap);
    if (kind == Kind::Grid) {
        m_fill = new QCheckBox(QStringLiteral("&Fill cells"), this);
        form->addRow(QString(), m_fill);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);
}

layout::GridOptions CArrangeDlg::gridOptions() const
{
    layout::GridOptions options;
    // Rows, columns and fill exist only in a Grid dialog, so other kinds return default options.
    if (m_kind != Kind::Grid)
        return options;
    // Zero rows or columns is passed on as is, the value the dialog shows as "Automatic".
    options.rows = m_rows->value();
    options.cols = m_cols->value();
    options.margin = m_margin->value();
    options.gap = m_gap->value();
    options.fill = m_fill->isChecked();
    return options;
}

layout::PhotoSizeOptions CArrangeDlg::photoSizeOptions() const
{
    layout::PhotoSizeOptions options;
    // Width and height boxes exist only in a Photo size dialog.
    if (m_kind != Kind::PhotoSize)
        return options;
    options.width = m_width->value();
    options.height = m_height->value();
    options.margin = m_margin->value();
    options.gap = m_gap->value();
    return options;
}

} // namespace tavol
