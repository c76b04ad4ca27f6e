#pragma once

// The dialog that asks what the user measured on the calibration page just printed: the lengths
// of the rulers across and down, in millimetres, on the 100 mm or the 150 mm rulers. It owns its
// fields and the two factors they give; it never prints and never stores the factors (the output
// command keeps them for the printer).

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace tavol {

class MessageService;

// Modal. The caller sets m_ruler (100 by default), m_across and m_down before exec and reads
// m_scale_x and m_scale_y after OK, which refuses with a message, the dialog left open, a length
// further than the calibration page's tolerance from the ruler's. User-interface thread only.
class CalibrationDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Printer calibration";
    static constexpr const char* kPrompt =
        "Measure the rulers of the calibration page just printed, from 0 to their last number, and type "
        "what you measured.";

    CalibrationDlg(MessageService& messages, const QString& printer, QWidget* parent = nullptr);

    int exec() override;

    double m_ruler = 100; // mm: the rulers measured, 100 or 150
    double m_across = 100; // mm measured on the ruler across
    double m_down = 100;   // ... and down
    // measured / ruler, after OK.
    double m_scale_x = 1;
    double m_scale_y = 1;

    QComboBox* rulerBox() const { return m_ruler_box; }
    QLineEdit* acrossField() const { return m_across_edit; }
    QLineEdit* downField() const { return m_down_edit; }
    QPushButton* okButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    MessageService& m_messages;
    QComboBox* m_ruler_box;
    QLineEdit* m_across_edit;
    QLineEdit* m_down_edit;
    QPushButton* m_ok;
};

} // namespace tavol
