#pragma once

// Editing a text box's words in place: an editor over the box in the view, in the box's font at
// the view's zoom, whose words go into the box as one step of the history when editing ends
// (Escape, a click elsewhere, or whatever needs the composition whole). It must never lose what
// was typed, and never change anything but the words of the one box it was opened on.

#include <QObject>
#include <QRect>

class QTextEdit;
class QWidget;

namespace tavol {

class CDrawableText;
class CTavolDoc;

// Owns the editor widget (a child of the view's viewport, hidden while nothing is edited); does
// not own the document or the text box. User-interface thread only.
class TextEditor : public QObject {
    Q_OBJECT
public:
    explicit TextEditor(QWidget& viewport);
    ~TextEditor() override;

    // Opens the editor on object of doc over rect (viewport pixels, the box unturned), its words
    // drawn at pixelsPerPoint device-independent pixels per point, and gives it the focus. Any
    // editing under way ends first.
    void open(CTavolDoc& doc, CDrawableText& object, const QRect& rect, double pixelsPerPoint);
    // Ends editing: the words typed, made fit to hold, replace the box's as one step "Edit text"
    // (none when they are the same, or when the box has left the composition meanwhile). True
    // when a step was made.
    bool finish();
    bool isOpen() const { return m_object != nullptr; }
    const CDrawableText* object() const { return m_object; }
    QTextEdit* editor() const { return m_edit; }

signals:
    // Editing ended; the view repaints, and takes the focus back when the editor had it.
    void finished(bool hadFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* m_edit;
    CTavolDoc* m_doc = nullptr;
    CDrawableText* m_object = nullptr;
};

} // namespace tavol
