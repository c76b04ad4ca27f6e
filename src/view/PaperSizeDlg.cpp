/*
 * Asks for the paper's width and height in centimetres, with a list of preset papers, a choice of
 * orientation and a box for placing the pictures anew. The constructor lays the children out in
 * dialog units from a template, moving the fields right when a label is wider than the template
 * allows and widening the dialog when the preset list needs more room. The list, the orientation
 * buttons and the two fields keep each other in step: a preset fills the fields, an orientation
 * swaps them, and typing picks the matching preset. showEvent puts m_paper_width and
 * m_paper_height into the fields, and accept reads them back, checks their range and stores them
 * only when they pass.
 */
#include "view/PaperSizeDlg.h"

#include "model/PaperPresets.h"
#include "model/TavolDoc.h"
#include "platform/DialogUnits.h"
#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace tavol {

CPaperSizeDlg::CPaperSizeDlg(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_width_edit(new QLineEdit(this)), m_height_edit(new QLineEdit(this)),
      m_paper_list(new QComboBox(this)), m_portrait(new QRadioButton(QStringLiteral("Portrait"), this)),
      m_landscape(new QRadioButton(QStringLiteral("Landscape"), this)),
      m_place_anew_box(new QCheckBox(QStringLiteral("Place pictures anew"), this))
{
    setWindowTitle(QStringLiteral("Enter paper size"));
    const DialogUnits du(font());
    auto* paperLabel = new QLabel(QStringLiteral("Paper :"), this);
    auto* widthLabel = new QLabel(QStringLiteral("Paper width :"), this);
    auto* heightLabel = new QLabel(QStringLiteral("Paper height :"), this);
    // The template was made for a narrower font: when a label needs more room than it leaves,
    // the fields, their units and the dialog move over by the difference.
    const int labelsEnd = du.x(10) + std::max({paperLabel->sizeHint().width(), widthLabel->sizeHint().width(),
                                               heightLabel->sizeHint().width()});
    // The fields start at du.x(58), and the 2 pixels keep them from touching the longest label.
    // For example, if labelsEnd lies 10 pixels past du.x(58), every shifted child and the dialog's
    // width move 12 pixels.
    const int shift = std::max(0, labelsEnd + 2 - du.x(58));
    auto placeShifted = [&](QWidget& child, int x, int y, int w, int h) {
        child.setGeometry(du.rect(x, y, w, h).translated(shift, 0));
    };

    // The papers first, each with its sizes, so that the orientation and the fields below read
    // as what the choice gives.
    for (const PaperPreset& preset : paperPresets())
        m_paper_list->addItem(QString::fromUtf8(preset.label));
    m_paper_list->addItem(QStringLiteral("Other size"));
    m_paper_list->setObjectName(QStringLiteral("paperList"));
    paperLabel->setGeometry(du.x(10), du.y(12), labelsEnd - du.x(10), du.y(8));
    placeShifted(*m_paper_list, 58, 9, 122, 14);
    // A list that needs more room than the template gives widens the dialog with it.
    const int listGrowth = std::max(0, m_paper_list->sizeHint().width() - m_paper_list->width());
    m_paper_list->resize(m_paper_list->width() + listGrowth, m_paper_list->height());
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscape->setObjectName(QStringLiteral("landscape"));
    placeShifted(*m_portrait, 58, 28, 55, 10);
    placeShifted(*m_landscape, 115, 28, 65, 10);
    auto* turns = new QButtonGroup(this);
    turns->addButton(m_portrait);
    turns->addButton(m_landscape);
    // This default lasts only until showEvent: showPaperOfFields then checks the button that
    // matches the fields, unless the paper is square.
    m_landscape->setChecked(true);

    constexpr int kFieldsDown = 34; // below the list and the orientation
    widthLabel->setGeometry(du.x(10), du.y(17 + kFieldsDown), labelsEnd - du.x(10), du.y(8));
    heightLabel->setGeometry(du.x(10), du.y(36 + kFieldsDown), labelsEnd - du.x(10), du.y(8));
    m_width_edit->setObjectName(QStringLiteral("1008"));
    placeShifted(*m_width_edit, 58, 14 + kFieldsDown, 67, 14);
    m_height_edit->setObjectName(QStringLiteral("1009"));
    placeShifted(*m_height_edit, 58, 34 + kFieldsDown, 67, 14);
    placeShifted(*new QLabel(QStringLiteral("cm"), this), 129, 18 + kFieldsDown, 16, 8);
    placeShifted(*new QLabel(QStringLiteral("cm"), this), 129, 36 + kFieldsDown, 16, 8);

    m_place_anew_box->setObjectName(QStringLiteral("placeAnew"));
    m_place_anew_box->setGeometry(du.rect(10, 56 + kFieldsDown, 170, 10));
    m_place_anew_box->resize(std::max(m_place_anew_box->width(), m_place_anew_box->sizeHint().width()),
                             m_place_anew_box->height());

    const int buttonsDown = 72 + kFieldsDown;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    placeShifted(*cancel, 68, buttonsDown, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    placeShifted(*ok, 133, buttonsDown, 50, 14);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The buttons follow the widened list so that they stay at the dialog's right edge; they have
    // already been moved by shift through placeShifted.
    cancel->move(cancel->x() + listGrowth, cancel->y());
    ok->move(ok->x() + listGrowth, ok->y());

    // The template is 190 units wide, and both offsets are added in pixels.
    setFixedSize(du.size(190, buttonsDown + 21) + QSize(shift + listGrowth, 0));

    // activated and textEdited are emitted only for the user's own actions, not for
    // setCurrentIndex or setText. So filling the fields from a preset does not pick a preset
    // again, and matching a preset to the fields does not refill them.
    connect(m_paper_list, &QComboBox::activated, this, &CPaperSizeDlg::paperChosen);
    connect(m_portrait, &QRadioButton::clicked, this, [this] { orientationChosen(PaperOrientation::Portrait); });
    connect(m_landscape, &QRadioButton::clicked, this, [this] { orientationChosen(PaperOrientation::Landscape); });
    connect(m_width_edit, &QLineEdit::textEdited, this, &CPaperSizeDlg::showPaperOfFields);
    connect(m_height_edit, &QLineEdit::textEdited, this, &CPaperSizeDlg::showPaperOfFields);
}

// The same two calls serve both directions; dx decides whether the values go into the fields or
// come out of them.
void CPaperSizeDlg::DoDataExchange(FieldExchange& dx, double& width, double& height)
{
    dx.field(*m_width_edit, width);
    dx.field(*m_height_edit, height);
}

PaperOrientation CPaperSizeDlg::orientation() const
{
    return m_portrait->isChecked() ? PaperOrientation::Portrait : PaperOrientation::Landscape;
}

void CPaperSizeDlg::showPaperOfFields()
{
    double width = 0, height = 0;
    // A field that does not parse selects the last entry, "Other size", which the constructor adds
    // after every preset.
    if (!FieldExchange::parse(m_width_edit->text(), width) || !FieldExchange::parse(m_height_edit->text(), height)) {
        m_paper_list->setCurrentIndex(m_paper_list->count() - 1);
        return;
    }
    const PaperPreset* preset = presetMatching(width, height);
    const auto presets = paperPresets();
    // The offset of the matched preset in the preset array is its row, because the rows were added
    // in the array's order.
    m_paper_list->setCurrentIndex(preset ? int(preset - presets.data()) : m_paper_list->count() - 1);
    // A square paper has no orientation: the one shown stays.
    if (width > height)
        m_landscape->setChecked(true);
    else if (height > width)
        m_portrait->setChecked(true);
}

void CPaperSizeDlg::paperChosen(int index)
{
    const auto presets = paperPresets();
    if (index < 0 || index >= int(presets.size()))
        return; // "Other size": the fields are for it
    double width = 0, height = 0;
    presetSize(presets[size_t(index)], orientation(), width, height);
    m_width_edit->setText(FieldExchange::text(width));
    m_height_edit->setText(FieldExchange::text(height));
}

void CPaperSizeDlg::orientationChosen(PaperOrientation turned)
{
    double width = 0, height = 0;
    if (!FieldExchange::parse(m_width_edit->text(), width) || !FieldExchange::parse(m_height_edit->text(), height))
        return;
    // Nothing changes when the fields already match the orientation chosen, or when the paper is
    // square. For example, 21 × 29.7 with Landscape clicked: width > height is false, while the
    // turn is Landscape, so the two texts swap and give 29.7 × 21.
    if ((width > height) == (turned == PaperOrientation::Landscape) || width == height)
        return;
    // The texts change places as typed, so a size typed to the millimetre stays as it was typed.
    const QString across = m_width_edit->text();
    m_width_edit->setText(m_height_edit->text());
    m_height_edit->setText(across);
}

void CPaperSizeDlg::showEvent(QShowEvent* event)
{
    // The stored values go into the fields on each showing, so anything typed in an earlier
    // showing that ended in Cancel is replaced.
    FieldExchange dx(m_messages, FieldExchange::Direction::ToFields);
    DoDataExchange(dx, m_paper_width, m_paper_height);
    m_place_anew_box->setChecked(m_place_anew);
    showPaperOfFields();
    m_width_edit->setFocus();
    m_width_edit->selectAll();
    QDialog::showEvent(event);
}

void CPaperSizeDlg::accept()
{
    // The checks work on copies, so a failed exchange or an out-of-range size leaves the stored
    // size as it was.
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
        // The width is tested alongside the smallest allowed side as its height, so that only the
        // width can fail the test. For example, width 21 and height 0: the test passes, so the
        // height field is blamed and focused.
        QLineEdit* wrong =
            CTavolDoc::isSanePaperSize(width, CTavolDoc::kMinPaperSide) ? m_height_edit : m_width_edit;
        wrong->setFocus();
        wrong->selectAll();
        return;
    }
    m_paper_width = width;
    m_paper_height = height;
    // The checkbox, like the size, is taken over only when the dialog is accepted; Cancel keeps
    // the earlier choice.
    m_place_anew = m_place_anew_box->isChecked();
    QDialog::accept();
}

} // namespace tavol
