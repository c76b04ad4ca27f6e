#include "platform/FieldExchange.h"

#include "platform/MessageService.h"

#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace tavol {

namespace {

// The field's text without the white space around it, and without a leading '+', which the
// number parsers below do not take; empty when nothing is left.
std::string numberText(const QString& text)
{
    std::string s = text.trimmed().toStdString();
    if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+')
        s.erase(0, 1);
    return s;
}

} // namespace

FieldExchange::FieldExchange(MessageService& messages, Direction direction)
    : m_messages(messages), m_direction(direction)
{
}

QString FieldExchange::text(double value)
{
    char buffer[64];
    // %.15g in the C locale, whatever locale the process runs in.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

QString FieldExchange::text(int value)
{
    return QString::number(value);
}

namespace {

// The whole text read as one number of type T; value is left alone when it does not read.
template <typename T>
bool parseNumber(const QString& text, T& value)
{
    const std::string s = numberText(text);
    T v = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return false;
    // "inf" and "nan" read as doubles but are no numbers anyone means to enter.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v))
            return false;
    value = v;
    return true;
}

} // namespace

bool FieldExchange::parse(const QString& text, double& value)
{
    return parseNumber(text, value);
}

bool FieldExchange::parse(const QString& text, int& value)
{
    return parseNumber(text, value);
}

template <typename T>
void FieldExchange::exchange(QLineEdit& edit, T& value, const char* complaint)
{
    if (m_failed)
        return;
    if (!reading()) {
        edit.setText(text(value));
        return;
    }
    if (parse(edit.text(), value))
        return;
    m_failed = true;
    m_messages.showMessage(complaint);
    edit.setText(text(value));
    edit.setFocus();
    edit.selectAll();
}

void FieldExchange::field(QLineEdit& edit, double& value)
{
    exchange(edit, value, "Please enter a number.");
}

void FieldExchange::field(QLineEdit& edit, int& value)
{
    exchange(edit, value, "Please enter an integer.");
}

} // namespace tavol
