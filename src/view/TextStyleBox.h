#pragma once

// The fields of a text's look in a dialog (font family, size in points, colour, bold, italic,
// alignment, the paper's colour behind): one group that the text style dialog, the captions dialog
// and the header and footer dialog share. It only shows and reads a TextStyle; it must never
// change a document.

#include "model/TextStyle.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;

namespace tavol {

class MessageService;

// Owns its fields; the style it was given and the colour chosen. User-interface thread only.
class TextStyleBox : public QWidget {
    Q_OBJECT
public:
    explicit TextStyleBox(MessageService& messages, QWidget* parent = nullptr);

    // Fills the fields from style.
    void setStyle(const TextStyle& style);
    // The style the fields hold. A size that is not a number, or lies outside what a text can
    // have, is refused with a message, the field takes the focus and false is returned. A family
    // left as it was shown stays the one given, also when this computer draws another for it.
    bool readStyle(TextStyle& style);

    QFontComboBox* familyField() const { return m_family; }
    QLineEdit* sizeField() const { return m_size; }
    // Opens a colour dialog starting at the colour shown.
    QPushButton* colourButton() const { return m_colour_button; }
    QCheckBox* boldField() const { return m_bold; }
    QCheckBox* italicField() const { return m_italic; }
    QComboBox* alignField() const { return m_align; }
    QCheckBox* paperBehindField() const { return m_paper_behind; }
    COLORREF colour() const { return m_colour; }

private:
    void chooseColour();
    void showColour();

    MessageService& m_messages;
    QFontComboBox* m_family;
    QLineEdit* m_size;
    QPushButton* m_colour_button;
    QCheckBox* m_bold;
    QCheckBox* m_italic;
    QComboBox* m_align;
    QCheckBox* m_paper_behind;
    COLORREF m_colour = RGB(0, 0, 0);
    // The family as given, kept while the user does not pick another.
    std::string m_given_family;
    bool m_family_picked = false;
};

} // namespace tavol
