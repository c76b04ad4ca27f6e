#pragma once

#include <QDialog>
#include <QFont>
#include <optional>

class QLabel;

namespace tavol {

// The wait window shown while a page is rendered on the user-interface thread: a captioned
// window with one text and no buttons. It owns its text's font once a text is set.
// User-interface thread only.
class CMsgDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMsgDlg(QWidget* parent);

    // Shows the text in a bold 16-pixel version of the control's font, replacing any earlier
    // text and font.
    void SetMessageText(const QString& text);

    QLabel* textControl() const { return m_text; }
    bool hasOwnFont() const { return m_font.has_value(); }

private:
    QLabel* m_text;
    std::optional<QFont> m_font;
};

} // namespace tavol
