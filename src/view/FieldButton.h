#pragma once

// A button whose menu lists the fields a caption, header or footer template can hold ({name},
// {date}, {page}, ...), each with what it stands for. It only tells which was chosen; it must
// never edit a template itself.

#include <QToolButton>

namespace tavol {

// Owns its menu. User-interface thread only.
class FieldButton : public QToolButton {
    Q_OBJECT
public:
    explicit FieldButton(QWidget* parent = nullptr);

signals:
    // A field was chosen, as written in a template ("{date}").
    void fieldChosen(const QString& field);
};

} // namespace tavol
