/*
 * Lays out a form of font family, size, colour, bold, italic, alignment and paper-behind fields,
 * and converts between that form and a TextStyle. setStyle fills the fields. readStyle checks the
 * size and writes every field back into the caller's style, leaving it untouched when the size is
 * refused. The colour lives in m_colour, because the button only displays it; chooseColour changes
 * it and showColour repaints the button. The family is tracked through m_given_family and
 * m_family_picked, so a family the combo cannot show is not replaced unless the user picks one.
 */
#include "view/TextStyleBox.h"

#include "platform/FieldExchange.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace tavol {

TextStyleBox::TextStyleBox(MessageService& messages, QWidget* parent)
    : QWidget(parent), m_messages(messages), m_family(new QFontComboBox(this)), m_size(new QLineEdit(this)),
      m_colour_button(new QPushButton(this)), m_bold(new QCheckBox(QStringLiteral("Bold"), this)),
      m_italic(new QCheckBox(QStringLiteral("Italic"), this)), m_align(new QComboBox(this)),
      m_paper_behind(new QCheckBox(QStringLiteral("Paper colour behind"), this))
{
    m_family->setObjectName(QStringLiteral("family"));
    // The combo is not editable, so a family can only come from the installed list.
    m_family->setEditable(false);
    m_size->setObjectName(QStringLiteral("size"));
    m_colour_button->setObjectName(QStringLiteral("colour"));
    m_bold->setObjectName(QStringLiteral("bold"));
    m_italic->setObjectName(QStringLiteral("italic"));
    m_align->setObjectName(QStringLiteral("align"));
    m_paper_behind->setObjectName(QStringLiteral("paperBehind"));
    // The item index is cast straight to TextAlign in both directions, so this order has to match
    // that enumeration's values 0, 1 and 2.
    m_align->addItems({QStringLiteral("Left"), QStringLiteral("Centre"), QStringLiteral("Right")});

    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("Font :"), m_family);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_size);
    sizeRow->addWidget(new QLabel(QStringLiteral("pt"), this));
    sizeRow->addStretch();
    form->addRow(QStringLiteral("Size :"), sizeRow);
    form->addRow(QStringLiteral("Colour :"), m_colour_button);
    auto* slant = new QHBoxLayout;
    slant->addWidget(m_bold);
    slant->addWidget(m_italic);
    slant->addStretch();
    form->addRow(QString(), slant);
    form->addRow(QStringLiteral("Alignment :"), m_align);
    form->addRow(QString(), m_paper_behind);

    connect(m_colour_button, &QPushButton::clicked, this, &TextStyleBox::chooseColour);
    // Only a family the user picks replaces the one given: the list shows what this computer
    // has, which for a file made elsewhere may be a stand-in.
    connect(m_family, &QFontComboBox::activated, this, [this] { m_family_picked = true; });
    // The fields show a default style until a caller sets one; this call also clears the picked
    // flag.
    setStyle(TextStyle{});
}

void TextStyleBox::setStyle(const TextStyle& style)
{
    m_given_family = style.family;
    m_family_picked = false;
    // When the family is not installed, the combo may show a different one; m_given_family keeps
    // the real name.
    m_family->setCurrentFont(QFont(QString::fromStdString(style.family)));
    m_size->setText(FieldExchange::text(style.size));
    m_colour = style.colour;
    showColour();
    m_bold->setChecked(style.bold);
    m_italic->setChecked(style.italic);
    m_align->setCurrentIndex(int(style.align));
    m_paper_behind->setChecked(style.paperBehind);
}

bool TextStyleBox::readStyle(TextStyle& style)
{
    // Starting from the style's own size gives the exchange a value; on a parse failure the
    // function returns before anything is written.
    double size = style.size;
    FieldExchange dx(m_messages, FieldExchange::Direction::FromFields);
    dx.field(*m_size, size);
    if (dx.failed())
        return false;
    // The negated form also refuses NaN, because every comparison with NaN is false.
    if (!(size >= TextStyle::kMinSize && size <= TextStyle::kMaxSize)) {
        m_messages.showMessage("The size must be at least " + FieldExchange::text(TextStyle::kMinSize).toStdString() +
                               " pt and at most " + FieldExchange::text(TextStyle::kMaxSize).toStdString() + " pt.");
        m_size->setFocus();
        m_size->selectAll();
        return false;
    }
    // For example, if a file names a family that is not installed and the combo shows a
    // substitute, the file's name is kept unless the user activates the combo.
    style.family = m_family_picked ? m_family->currentFont().family().toStdString() : m_given_family;
    style.size = size;
    style.colour = m_colour;
    style.bold = m_bold->isChecked();
    style.italic = m_italic->isChecked();
    // The clamp guards against -1, which the combo returns when no item is current.
    style.align = TextAlign(std::clamp(m_align->currentIndex(), 0, 2));
    style.paperBehind = m_paper_behind->isChecked();
    return true;
}

void TextStyleBox::chooseColour()
{
    QColorDialog dialog(QColor(GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour)), this);
    // Cancelling leaves m_colour, and so the button, as it was.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QColor chosen = dialog.selectedColor();
    m_colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    showColour();
}

void TextStyleBox::showColour()
{
    // A swatch of the colour on the button, its hexadecimal form as the words.
    const QColor shown(GetRValue(m_colour), GetGValue(m_colour), GetBValue(m_colour));
    m_colour_button->setText(shown.name());
    // The label is white when lightness, on a 0 to 255 scale, is below 128; for example, #000080
    // has lightness 64 and gets white text, keeping the hex name readable.
    m_colour_button->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                                       .arg(shown.name(), shown.lightness() < 128 ? QStringLiteral("white")
                                                                                  : QStringLiteral("black")));
}

} // namespace tavol
