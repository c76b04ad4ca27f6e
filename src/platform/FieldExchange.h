#pragma once

#include <QString>

class QLineEdit;

namespace tavol {

class MessageService;

// Data exchange between a dialog's edit fields and the values it stores, both ways, in the manner
// of the framework's: a dialog writes one exchange function that names each field with its
// value, and runs it once to fill the fields and once, at OK, to read them back.
//
// Doubles are shown in the shortest form with up to 15 significant digits ("29.7", "21",
// "0.333333333333333"), integers as plain decimals; both are read in that form ('.' as the
// decimal point whatever the user's locale, white space around allowed). A field that does not
// hold such a number (nor one a double or an int can take) is reported through the message
// service, shows the stored value again and takes the focus; the exchange has then failed and
// leaves every later field alone, so the dialog stays open with its values unchanged.
//
// This is a widget helper of the framework layer: it lives beside the other adapters in
// platform/ but is a source of tavol_ui, so that dialogs of view/, crop/ and output/ reach it
// without depending on app/ and the headless core never links Widgets.
// User-interface thread only.
class FieldExchange {
public:
    enum class Direction { ToFields, FromFields };

    FieldExchange(MessageService& messages, Direction direction);

    void field(QLineEdit& edit, double& value);
    void field(QLineEdit& edit, int& value);

    bool reading() const { return m_direction == Direction::FromFields; }
    bool failed() const { return m_failed; }

    // The text forms, for fields that follow each other outside an exchange.
    static QString text(double value);
    static QString text(int value);
    static bool parse(const QString& text, double& value);
    static bool parse(const QString& text, int& value);

private:
    template <typename T>
    void exchange(QLineEdit& edit, T& value, const char* complaint);

    MessageService& m_messages;
    Direction m_direction;
    bool m_failed = false;
};

} // namespace tavol
