#pragma once

#include <QDialog>

class QLineEdit;

namespace tavol {

class FieldExchange;
class MessageService;

// "Enter paper size": the paper's width and height in centimetres (template 311). OK takes the
// fields only when both hold numbers and make a paper the program can lay out (at least
// CTavolDoc::kMinPaperSide and at most CTavolDoc::kMaxPaperSide a side); otherwise it says why and stays open, with the stored
// values unchanged. Lives on the stack of the command that runs it; user-interface thread only.
class CPaperSizeDlg : public QDialog {
    Q_OBJECT
public:
    CPaperSizeDlg(MessageService& messages, QWidget* parent = nullptr);

    double m_paper_width = 0;
    double m_paper_height = 0;

    QLineEdit* widthField() const { return m_width_edit; }
    QLineEdit* heightField() const { return m_height_edit; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DoDataExchange(FieldExchange& dx, double& width, double& height);

    MessageService& m_messages;
    QLineEdit* m_width_edit;
    QLineEdit* m_height_edit;
};

} // namespace tavol
