#pragma once

// The "Captions" dialog: the template of the pictures' captions with its fields, their look and
// place, and whether they go on the selected pictures or on every picture of the composition. It
// holds a caption and gives it back on OK; it must never change the document itself.

#include "model/Caption.h"

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QRadioButton;

namespace tavol {

class MessageService;
class TextStyleBox;

// Owns its fields. The m_ values are shown when the dialog opens and hold what was chosen once
// it was accepted; an empty template takes the captions away. User-interface thread only.
class CCaptionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCaptionsDlg(MessageService& messages, QWidget* parent = nullptr);

    Caption m_caption;
    // Every picture of the composition, or only the selected ones.
    bool m_all = true;
    // Whether there are selected pictures to choose; without them the captions go on all.
    bool m_can_choose_selected = false;

    QPlainTextEdit* templateField() const { return m_template; }
    TextStyleBox* styleBox() const { return m_box; }
    QComboBox* placeField() const { return m_place; }
    QRadioButton* selectedChoice() const { return m_selected; }
    QRadioButton* allChoice() const { return m_every; }

    void accept() override;
    // Empties the template and accepts: the captions of the chosen pictures go.
    void removeCaptions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    MessageService& m_messages;
    QPlainTextEdit* m_template;
    TextStyleBox* m_box;
    QComboBox* m_place;
    QRadioButton* m_selected;
    QRadioButton* m_every;
};

} // namespace tavol
