#pragma once

#include "output/OutputOptions.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace tavol {

class MessageService;

// The output options of one print or file, as the output dialogs show them: the printer profile
// and its intent and black-point compensation, sharpening for the paper's finish, cut marks and
// bleed. It shows what setOptions gave and gives back what the user chose; what it does not show
// (the printer's scale correction, measured on a calibration page) passes through unchanged.
// Owns no setting: its caller loads and stores the options per printer.
// User-interface thread only.
class OutputOptionsBox : public QGroupBox {
    Q_OBJECT
public:
    // withProfile: the profile's own row; Generate image names its profile in its own field.
    explicit OutputOptionsBox(bool withProfile, QWidget* parent = nullptr);

    void setOptions(const OutputOptions& options);
    OutputOptions options() const;

    // Whether the profile named can be printed through; when not, the user is told why and the
    // field takes the focus. An empty profile (sRGB) always can.
    bool check(MessageService& messages);

    QLineEdit* profileField() const { return m_profile; }
    QComboBox* intentBox() const { return m_intent; }
    QCheckBox* blackPointBox() const { return m_black_point; }
    QComboBox* sharpeningBox() const { return m_sharpening; }
    QComboBox* finishBox() const { return m_finish; }
    QCheckBox* cutMarksBox() const { return m_cut_marks; }
    QCheckBox* bleedBox() const { return m_bleed; }

private:
    void chooseProfile();

    OutputOptions m_options; // what is not shown is kept as given
    QLineEdit* m_profile = nullptr;
    QPushButton* m_choose = nullptr;
    QComboBox* m_intent;
    QCheckBox* m_black_point;
    QComboBox* m_sharpening;
    QComboBox* m_finish;
    QCheckBox* m_cut_marks;
    QCheckBox* m_bleed;
};

} // namespace tavol
