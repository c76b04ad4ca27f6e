/*
 * Builds the Captions dialog and moves one Caption in and out of it through its public fields.
 * showEvent loads m_caption, m_all and m_can_choose_selected into the widgets each time the dialog
 * is shown, so the caller sets them before opening it. accept reads the widgets back and, only
 * when the style box accepts what was typed, overwrites m_caption and m_all and closes.
 * removeCaptions is accept with an emptied template, and the field button types a field name at
 * the template's cursor.
 */
#include "view/CaptionsDlg.h"

#include "model/DrawableText.h"
#include "output/DialogButtons.h"
#include "view/FieldButton.h"
#include "view/TextStyleBox.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace tavol {

CCaptionsDlg::CCaptionsDlg(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_messages(messages), m_template(new QPlainTextEdit(this)),
      m_box(new TextStyleBox(messages, this)), m_place(new QComboBox(this)),
      m_selected(new QRadioButton(QStringLiteral("Selected pictures"), this)),
      m_every(new QRadioButton(QStringLiteral("All pictures"), this))
{
    setWindowTitle(QStringLiteral("Captions"));
    m_template->setObjectName(QStringLiteral("template"));
    m_template->setTabChangesFocus(true);
    // Two lines show: a caption is a line or two.
    const QFontMetrics metrics(m_template->font());
    // Two line spacings plus the frame and the document margin on both sides and 4 pixels: with a
    // spacing of 17, a frame of 1 and a margin of 4 that is 34 + 2 + 8 + 4 = 48 pixels.
    m_template->setFixedHeight(metrics.lineSpacing() * 2 + 2 * m_template->frameWidth() +
                               int(2 * m_template->document()->documentMargin()) + 4);
    auto* fields = new FieldButton(this);
    connect(fields, &FieldButton::fieldChosen, this, [this](const QString& field) {
        // Inserted at the cursor, then focus returns so typing goes on where the field went.
        m_template->insertPlainText(field);
        m_template->setFocus();
    });
    m_place->setObjectName(QStringLiteral("place"));
    m_place->addItems({QStringLiteral("Below the picture"), QStringLiteral("Above the picture"),
                       QStringLiteral("Over its lower edge")});
    m_selected->setObjectName(QStringLiteral("selected"));
    m_every->setObjectName(QStringLiteral("all"));
    // The group keeps the two choices exclusive.
    auto* scope = new QButtonGroup(this);
    scope->addButton(m_selected);
    scope->addButton(m_every);

    auto* layout = new QVBoxLayout(this);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(m_template, 1);
    templateRow->addWidget(fields, 0, Qt::AlignTop);
    layout->addWidget(new QLabel(QStringLiteral("Words under each picture, with fields filled from its file:"), this));
    layout->addLayout(templateRow);
    auto* look = new QGroupBox(QStringLiteral("Look"), this);
    auto* lookLayout = new QVBoxLayout(look);
    lookLayout->addWidget(m_box);
    auto* placeForm = new QFormLayout;
    placeForm->addRow(QStringLiteral("Place :"), m_place);
    lookLayout->addLayout(placeForm);
    layout->addWidget(look);
    auto* scopeBox = new QGroupBox(QStringLiteral("Apply to"), this);
    auto* scopeLayout = new QHBoxLayout(scopeBox);
    scopeLayout->addWidget(m_selected);
    scopeLayout->addWidget(m_every);
    scopeLayout->addStretch();
    layout->addWidget(scopeBox);
    auto* remove = new QPushButton(QStringLiteral("Remove captions"), this);
    remove->setObjectName(QStringLiteral("remove"));
    connect(remove, &QPushButton::clicked, this, &CCaptionsDlg::removeCaptions);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    QHBoxLayout* buttons = cancelThenOk(*this, *ok);
    // Put at index 0 of the button row, so Remove sits before Cancel and OK.
    buttons->insertWidget(0, remove);
    layout->addLayout(buttons);
}

void CCaptionsDlg::showEvent(QShowEvent* event)
{
    m_template->setPlainText(QString::fromStdString(m_caption.templ));
    m_box->setStyle(m_caption.style);
    m_place->setCurrentIndex(int(m_caption.place));
    // Without selected pictures the choice is disabled and All is checked whatever m_all holds.
    m_selected->setEnabled(m_can_choose_selected);
    (m_all || !m_can_choose_selected ? m_every : m_selected)->setChecked(true);
    m_template->setFocus();
    // Everything is selected so that typing replaces the old template.
    m_template->selectAll();
    QDialog::showEvent(event);
}

void CCaptionsDlg::accept()
{
    // Starts from the held caption so its members not shown here keep their values.
    Caption chosen = m_caption;
    // When the style cannot be read the dialog stays open and m_caption is left as it was.
    if (!m_box->readStyle(chosen.style))
        return;
    const QByteArray typed = m_template->toPlainText().toUtf8();
    chosen.templ = CDrawableText::cleaned(std::string(typed.constData(), size_t(typed.size())));
    // Clamped to the three places listed, so an index of -1 becomes the first place.
    chosen.place = CaptionPlace(std::clamp(m_place->currentIndex(), 0, 2));
    m_caption = chosen;
    // With no selected pictures to choose, the captions go on all.
    m_all = m_every->isChecked() || !m_can_choose_selected;
    QDialog::accept();
}

void CCaptionsDlg::removeCaptions()
{
    // If accept then fails on the style, the template stays empty and the dialog stays open.
    m_template->clear();
    accept();
}

} // namespace tavol
