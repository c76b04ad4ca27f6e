#include "view/TextEditor.h"

#include "model/DrawableText.h"
#include "model/TavolDoc.h"
#include "platform/TextPainter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace tavol {

namespace {

Qt::Alignment alignmentOf(TextAlign align)
{
    switch (align) {
    case TextAlign::Centre:
        return Qt::AlignHCenter;
    case TextAlign::Right:
        return Qt::AlignRight;
    case TextAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Whether object still lies on a page of doc (another window may have deleted it meanwhile).
bool inComposition(const CTavolDoc& doc, const CDrawableText* object)
{
    for (int p = 0; p < doc.pageCount(); ++p)
        if (doc.pageAt(p).indexOf(object) >= 0)
            return true;
    return false;
}

} // namespace

TextEditor::TextEditor(QWidget& viewport) : QObject(&viewport), m_edit(new QTextEdit(&viewport))
{
    m_edit->setObjectName(QStringLiteral("textEditor"));
    m_edit->setAcceptRichText(false);
    m_edit->setFrameShape(QFrame::Box);
    m_edit->setLineWidth(1);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_edit->setLineWrapMode(QTextEdit::WidgetWidth);
    m_edit->document()->setDocumentMargin(0);
    m_edit->hide();
    m_edit->installEventFilter(this);
    // The editor grows with the lines typed (never past the view's foot), so that every line
    // being typed shows.
    connect(m_edit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_object || !m_edit->parentWidget())
            return;
        const int wanted = int(std::ceil(m_edit->document()->size().height())) + 2 * m_edit->frameWidth();
        const int room = m_edit->parentWidget()->height() - m_edit->y();
        if (wanted > m_edit->height())
            m_edit->resize(m_edit->width(), std::max(m_edit->height(), std::min(wanted, room)));
    });
}

TextEditor::~TextEditor()
{
    // The widget goes with the viewport; nothing typed is taken from here (the view finishes
    // editing before it goes).
    if (m_doc)
        m_doc->clearPendingEdit(this);
}

void TextEditor::open(CTavolDoc& doc, CDrawableText& object, const QRect& rect, double pixelsPerPoint)
{
    finish();
    m_doc = &doc;
    m_object = &object;
    const TextStyle& style = object.m_style;
    QFont font = TextPainter::layoutFont(style, style.size);
    font.setPixelSize(std::max(1, int(std::lround(style.size * pixelsPerPoint))));
    m_edit->setFont(font);
    QPalette palette = m_edit->palette();
    const COLORREF paper = object.m_paper_colour, ink = style.colour;
    palette.setColor(QPalette::Base, QColor(GetRValue(paper), GetGValue(paper), GetBValue(paper)));
    palette.setColor(QPalette::Text, QColor(GetRValue(ink), GetGValue(ink), GetBValue(ink)));
    m_edit->setPalette(palette);
    QTextOption option = m_edit->document()->defaultTextOption();
    option.setAlignment(alignmentOf(style.align));
    m_edit->document()->setDefaultTextOption(option);
    m_edit->setPlainText(QString::fromUtf8(object.m_text.data(), qsizetype(object.m_text.size())));
    // Room for a line at least, and its frame around the box.
    const int least = m_edit->fontMetrics().height() + 4;
    QRect shown = rect.adjusted(-1, -1, 1, 1);
    if (shown.width() < least * 2)
        shown.setWidth(least * 2);
    if (shown.height() < least)
        shown.setHeight(least);
    m_edit->setGeometry(shown);
    m_edit->show();
    m_edit->raise();
    m_edit->setFocus(Qt::OtherFocusReason);
    m_edit->selectAll();
    doc.setPendingEdit(this, [this] { finish(); });
}

bool TextEditor::finish()
{
    if (!m_object)
        return false;
    // Let go first: hiding the editor moves the focus, which would end editing again.
    CDrawableText* object = m_object;
    CTavolDoc* doc = m_doc;
    m_object = nullptr;
    doc->clearPendingEdit(this);
    const QByteArray typed = m_edit->toPlainText().toUtf8();
    const bool hadFocus = m_edit->hasFocus();
    m_edit->hide();
    bool stepped = false;
    if (inComposition(*doc, object)) {
        const std::string words = CDrawableText::cleaned(std::string(typed.constData(), size_t(typed.size())));
        if (words != object->m_text) {
            doc->beginChange();
            object->m_text = words;
            object->GrowToHoldLines();
            stepped = doc->commitChange(QStringLiteral("Edit text"));
        }
    }
    emit finished(hadFocus);
    return stepped;
}

bool TextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && m_object) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape leaves the editor and keeps what was typed.
            finish();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // The editor's own context menu takes the focus for a moment; anything else ends editing.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                finish();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavol
