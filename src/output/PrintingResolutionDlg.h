#pragma once

#include "output/OutputOptions.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tavol {

class MessageService;
class OutputOptionsBox;

// The modal dialog that asks for the resolution a page is printed at. It stores one double, set
// by the caller (200 by default) and read after OK. It knows the paper it is asked for, so that
// OK refuses, with a message and the dialog left open, a resolution that is not above 0 or that
// would make the page larger than an output picture can be. "True size" asks for the page printed
// at 100 % instead of fitted to the printer's paper (off by default, as printing always was).
// Below it, the output options (m_options, set by the caller and read after OK): OK also refuses
// a printer profile that cannot be printed through.
// User-interface thread only.
class CPrintingResolutionDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kRefused = "Please enter a resolution above 0 that gives at most 32767 pixels a "
                                            "side and 268435456 pixels in all";

    CPrintingResolutionDlg(MessageService& messages, double paperWidth, double paperHeight, QWidget* parent = nullptr);

    // Shows the stored resolution and runs the dialog.
    int exec() override;

    double m_resolution = 200; // dpi
    bool m_true_size = false;
    OutputOptions m_options;

    QLineEdit* resolutionField() const { return m_resolution_edit; }
    QPushButton* okButton() const { return m_ok; }
    QCheckBox* trueSizeBox() const { return m_true_size_box; }
    OutputOptionsBox* optionsBox() const { return m_options_box; }

public slots:
    void accept() override;

private:
    MessageService& m_messages;
    double m_paper_width;
    double m_paper_height;
    QLineEdit* m_resolution_edit;
    QCheckBox* m_true_size_box;
    OutputOptionsBox* m_options_box;
    QPushButton* m_ok;
};

} // namespace tavol
