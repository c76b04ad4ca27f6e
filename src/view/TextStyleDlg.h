#pragma once

// The "Text style" dialog of a selected text box: its look in one small dialog. It holds a style
// and gives it back on OK; it must never change the document itself.

#include "model/TextStyle.h"

#include <QDialog>

namespace tavol {

class MessageService;
class TextStyleBox;

// Owns its fields. m_style is shown when the dialog opens and holds what was chosen once it was
// accepted. User-interface thread only.
class CTextStyleDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTextStyleDlg(MessageService& messages, QWidget* parent = nullptr);

    TextStyleBox* styleBox() const { return m_box; }
    TextStyle m_style;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TextStyleBox* m_box;
};

} // namespace tavol
