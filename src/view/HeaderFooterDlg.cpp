/*
 * Builds the header and footer dialog: six single-line fields in a grid, left, centre and right
 * for each, one shared style box, a field button and a page numbers button. It follows the
 * application's focus changes to remember which of the six fields last had focus, so a chosen
 * field is inserted there, or into the footer's middle field before any has had focus. showEvent
 * loads m_header and m_footer into the fields; accept writes both back with one style, only when
 * the style box reads successfully.
 */
#include "view/HeaderFooterDlg.h"

#include "model/DrawableText.h"
#include "output/DialogButtons.h"
#include "view/FieldButton.h"
#include "view/TextStyleBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tavol {

namespace {

// A line of a header or footer as typed, fit to hold: no line breaks in a line.
std::string lineOf(const QLineEdit& field)
{
    const QByteArray typed = field.text().toUtf8();
    std::string text = CDrawableText::cleaned(std::string(typed.constData(), size_t(typed.size())));
    // Any line break left after cleaning becomes a space, so "a\nb" is held as "a b".
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

} // namespace

CHeaderFooterDlg::CHeaderFooterDlg(MessageService& messages, QWidget* parent)
    : QDialog(parent), m_box(new TextStyleBox(messages, this)),
      m_page_numbers(new QPushButton(QString::fromLatin1(kPageNumbers), this))
{
    setWindowTitle(QStringLiteral("Header and footer"));
    // Indices 0 to 2 are the header's parts and 3 to 5 the footer's, in left, centre, right order.
    static const char* const kNames[6] = {"headerLeft", "headerCentre", "headerRight",
                                          "footerLeft", "footerCentre", "footerRight"};
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QString::fromLatin1(kNames[i]));
        m_fields[i]->setMinimumWidth(140);
    }
    m_page_numbers->setObjectName(QStringLiteral("pageNumbers"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Left"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Centre"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Right"), this), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Header :"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Footer :"), this), 2, 0);
    for (int i = 0; i < 6; ++i)
        grid->addWidget(m_fields[i], 1 + i / 3, 1 + i % 3);

    auto* fields = new FieldButton(this);
    // The button takes no focus, so the field typed in last is still the one to insert into.
    fields->setFocusPolicy(Qt::NoFocus);
    m_page_numbers->setFocusPolicy(Qt::NoFocus);
    // Connected with this as context, so the connection ends when the dialog is destroyed; focus
    // moving to anything but the six fields leaves the remembered field as it was.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (QLineEdit* field : m_fields)
            if (now == field)
                m_last_field = field;
    });
    connect(fields, &FieldButton::fieldChosen, this, [this](const QString& field) {
        // Before any field has had focus, index 4, the footer's centre, takes the field.
        QLineEdit* into = m_last_field ? m_last_field : m_fields[4];
        into->insert(field);
        into->setFocus();
    });
    connect(m_page_numbers, &QPushButton::clicked, this,
            [this] { footerField(1)->setText(QString::fromLatin1(kPageNumbers)); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    auto* helpers = new QHBoxLayout;
    helpers->addWidget(fields);
    helpers->addWidget(m_page_numbers);
    helpers->addStretch();
    layout->addLayout(helpers);
    auto* look = new QGroupBox(QStringLiteral("Look"), this);
    auto* lookLayout = new QVBoxLayout(look);
    lookLayout->addWidget(m_box);
    layout->addWidget(look);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    layout->addLayout(cancelThenOk(*this, *ok));
}

void CHeaderFooterDlg::showEvent(QShowEvent* event)
{
    for (int part = 0; part < 3; ++part) {
        headerField(part)->setText(QString::fromStdString(m_header.part(part)));
        footerField(part)->setText(QString::fromStdString(m_footer.part(part)));
    }
    // One look for both: the header's when it has words, else the footer's.
    m_box->setStyle(m_header.present() || !m_footer.present() ? m_header.style : m_footer.style);
    headerField(0)->setFocus();
    QDialog::showEvent(event);
}

void CHeaderFooterDlg::accept()
{
    // The same choice as in showEvent, so the style read back starts from the one that was shown.
    TextStyle style = m_header.present() || !m_footer.present() ? m_header.style : m_footer.style;
    // When the style cannot be read the dialog stays open and both members are left as they were.
    if (!m_box->readStyle(style))
        return;
    // Both are built fresh from the six fields, each passed through lineOf.
    HeaderFooter header, footer;
    header.left = lineOf(*headerField(0));
    header.centre = lineOf(*headerField(1));
    header.right = lineOf(*headerField(2));
    footer.left = lineOf(*footerField(0));
    footer.centre = lineOf(*footerField(1));
    footer.right = lineOf(*footerField(2));
    // Header and footer always leave with the same style.
    header.style = footer.style = style;
    m_header = header;
    m_footer = footer;
    QDialog::accept();
}

} // namespace tavol
