#pragma once

#include "layout/Layouts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace tavol {

// The options of one arrangement before it is made: "Grid" (rows and columns, automatic at 0,
// margin, gap, "Fill cells") or "Photo size" (a print size from the list or typed, margin, gap).
class CArrangeDlg : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Grid, PhotoSize };
    explicit CArrangeDlg(Kind kind, QWidget* parent = nullptr);

    layout::GridOptions gridOptions() const;
    layout::PhotoSizeOptions photoSizeOptions() const;

    QSpinBox* rows() const { return m_rows; }
    QSpinBox* columns() const { return m_cols; }
    QDoubleSpinBox* margin() const { return m_margin; }
    QDoubleSpinBox* gap() const { return m_gap; }
    QCheckBox* fill() const { return m_fill; }
    QComboBox* size() const { return m_size; }
    QDoubleSpinBox* sizeWidth() const { return m_width; }
    QDoubleSpinBox* sizeHeight() const { return m_height; }

private:
    Kind m_kind;
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_cols = nullptr;
    QDoubleSpinBox* m_margin = nullptr;
    QDoubleSpinBox* m_gap = nullptr;
    QCheckBox* m_fill = nullptr;
    QComboBox* m_size = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QDoubleSpinBox* m_height = nullptr;
};

} // namespace tavol
