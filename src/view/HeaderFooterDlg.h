#pragma once

// The "Header and footer" dialog: the left, centre and right words at the top and at the foot of
// every page, with the fields they can hold and one look for both. It holds a header and a footer
// and gives them back on OK; it must never change the document itself.

#include "model/HeaderFooter.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace tavol {

class MessageService;
class TextStyleBox;

// Owns its fields. The m_ values are shown when the dialog opens and hold what was chosen once it
// was accepted. User-interface thread only.
class CHeaderFooterDlg : public QDialog {
    Q_OBJECT
public:
    // The ready choice of page numbers, put in the footer's centre.
    static constexpr const char* kPageNumbers = "Page {page} of {pages}";

    explicit CHeaderFooterDlg(MessageService& messages, QWidget* parent = nullptr);

    HeaderFooter m_header, m_footer;

    // Part 0 left, 1 centre, 2 right.
    QLineEdit* headerField(int part) const { return m_fields[part]; }
    QLineEdit* footerField(int part) const { return m_fields[3 + part]; }
    QPushButton* pageNumbersButton() const { return m_page_numbers; }
    TextStyleBox* styleBox() const { return m_box; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TextStyleBox* m_box;
    QLineEdit* m_fields[6];
    QPushButton* m_page_numbers;
    // Where a field chosen from the list goes: the text field last in focus.
    QLineEdit* m_last_field = nullptr;
};

} // namespace tavol
