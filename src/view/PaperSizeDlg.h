#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tavol {

class FieldExchange;
class MessageService;
enum class PaperOrientation;

// "Enter paper size": the paper's width and height in centimetres (template 311), with the usual
// papers to choose from and their orientation beside the two fields. Choosing a paper or an
// orientation fills the fields; typing a size shows the paper it is, or "Other size". The fields
// stay the truth: OK takes them only when both hold numbers and make a paper the program can lay
// out (at least CTavolDoc::kMinPaperSide and at most CTavolDoc::kMaxPaperSide a side); otherwise
// it says why and stays open, with the stored values unchanged. "Place pictures anew" asks for
// every picture placed as if just added, instead of the arrangement kept on the new paper.
// Lives on the stack of the command that runs it; user-interface thread only.
class CPaperSizeDlg : public QDialog {
    Q_OBJECT
public:
    CPaperSizeDlg(MessageService& messages, QWidget* parent = nullptr);

    double m_paper_width = 0;
    double m_paper_height = 0;
    bool m_place_anew = false;

    QLineEdit* widthField() const { return m_width_edit; }
    QLineEdit* heightField() const { return m_height_edit; }
    // The papers in the order of paperPresets(), then "Other size".
    QComboBox* paperList() const { return m_paper_list; }
    QRadioButton* portraitButton() const { return m_portrait; }
    QRadioButton* landscapeButton() const { return m_landscape; }
    QCheckBox* placeAnewBox() const { return m_place_anew_box; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void DoDataExchange(FieldExchange& dx, double& width, double& height);
    // The list and the orientation showing what the fields hold (nothing while they hold no size).
    void showPaperOfFields();
    // A paper chosen from the list: its size in the orientation shown goes to the fields.
    void paperChosen(int index);
    // An orientation chosen: the fields' size is turned that way.
    void orientationChosen(PaperOrientation orientation);
    PaperOrientation orientation() const;

    MessageService& m_messages;
    QLineEdit* m_width_edit;
    QLineEdit* m_height_edit;
    QComboBox* m_paper_list;
    QRadioButton* m_portrait;
    QRadioButton* m_landscape;
    QCheckBox* m_place_anew_box;
};

} // namespace tavol
