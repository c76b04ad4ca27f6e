#include "app/SettingsRegistry.h"

#include "app/SettingsHive.h"

#include <QStringList>

namespace tavol {

namespace {

// A key's existence is kept by this marker value, so a key made without values still exists.
const QString kKeyMarker = QStringLiteral(".key");
// Values other than plain texts are stored as (kind name, data) so their kind survives the
// INI file; a plain text is stored as itself, so the file reads naturally.
const QString kExpandableTag = QStringLiteral("REG_EXPAND_SZ");
const QString kIntegerTag = QStringLiteral("REG_DWORD");

constexpr long kErrorNotFound = 2;
constexpr long kErrorAccessDenied = 5;
constexpr long kErrorInvalid = 13;

QString groupOf(const std::string& keyPath)
{
    QString path = QString::fromStdString(keyPath);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

bool keyExists(QSettings& hive, const QString& group)
{
    hive.beginGroup(group);
    const bool exists = !hive.childKeys().isEmpty() || !hive.childGroups().isEmpty();
    hive.endGroup();
    return exists;
}

} // namespace

bool CSettingsRegistry::finishWrite(QSettings& hive)
{
    if (!m_lazy_write)
        hive.sync();
    m_last_error = hive.status() == QSettings::NoError ? 0 : kErrorInvalid;
    return m_last_error == 0;
}

bool CSettingsRegistry::UseKey(const std::string& keyPath, bool mayCreate)
{
    if (keyPath.empty()) {
        m_current_key.clear();
        m_last_error = 0;
        return true;
    }
    const QString group = groupOf(keyPath);
    if (group.isEmpty()) {
        m_last_error = kErrorInvalid;
        return false;
    }
    auto hive = openUserHive();
    // A settings file that cannot be read holds no key, and none is made in its place.
    if (!hive) {
        m_last_error = mayCreate ? kErrorAccessDenied : kErrorNotFound;
        return false;
    }
    if (!keyExists(*hive, group)) {
        if (!mayCreate) {
            m_last_error = kErrorNotFound;
            return false;
        }
        hive->setValue(group + QLatin1Char('/') + kKeyMarker, QString());
    }
    if (!finishWrite(*hive))
        return false;
    m_current_key = group.toStdString();
    return true;
}

std::optional<CSettingsRegistry::Value> CSettingsRegistry::ReadValue(const std::string& name) const
{
    if (m_current_key.empty()) {
        m_last_error = kErrorNotFound;
        return std::nullopt;
    }
    auto hive = openUserHive();
    if (!hive) {
        m_last_error = kErrorNotFound;
        return std::nullopt;
    }
    const QVariant stored = hive->value(QString::fromStdString(m_current_key) + QLatin1Char('/') +
                                        QString::fromStdString(name));
    if (!stored.isValid()) {
        m_last_error = kErrorNotFound;
        return std::nullopt;
    }
    m_last_error = 0;
    // Bytes come back as they were stored, whatever text they would decode to.
    if (stored.typeId() == QMetaType::QByteArray)
        return Value{KindBinary, stored.toByteArray().toStdString()};
    if (stored.typeId() == QMetaType::QStringList) {
        const QStringList parts = stored.toStringList();
        if (parts.size() == 2 && parts[0] == kExpandableTag)
            return Value{KindExpandableText, parts[1].toStdString()};
        if (parts.size() == 2 && parts[0] == kIntegerTag)
            return Value{KindInteger, parts[1].toStdString()};
        // A list written by hand: a text with its commas.
        return Value{KindText, parts.join(QStringLiteral(", ")).toStdString()};
    }
    return Value{KindText, stored.toString().toStdString()};
}

bool CSettingsRegistry::WriteValue(const std::string& name, int kind, const std::string& data)
{
    if (m_current_key.empty() || name.empty()) {
        m_last_error = kErrorInvalid;
        return false;
    }
    auto hive = openUserHive();
    if (!hive) {
        m_last_error = kErrorAccessDenied;
        return false;
    }
    const QString at = QString::fromStdString(m_current_key) + QLatin1Char('/') + QString::fromStdString(name);
    const QString text = QString::fromStdString(data);
    switch (kind) {
    case KindBinary:
        // The INI file keeps a byte array as "@ByteArray(...)", every byte escaped as needed.
        hive->setValue(at, QByteArray::fromStdString(data));
        break;
    case KindText:
        hive->setValue(at, text);
        break;
    case KindExpandableText:
        hive->setValue(at, QStringList{kExpandableTag, text});
        break;
    case KindInteger:
        hive->setValue(at, QStringList{kIntegerTag, text});
        break;
    default:
        m_last_error = kErrorInvalid;
        return false;
    }
    return finishWrite(*hive);
}

bool CSettingsRegistry::DeleteValue(const std::string& name)
{
    if (m_current_key.empty())
        return false;
    auto hive = openUserHive();
    if (!hive) {
        m_last_error = kErrorAccessDenied;
        return false;
    }
    hive->remove(QString::fromStdString(m_current_key) + QLatin1Char('/') + QString::fromStdString(name));
    return finishWrite(*hive);
}

int CSettingsRegistry::ValueKind(const std::string& name) const
{
    const auto value = ReadValue(name);
    return value ? value->kind : KindNone;
}

size_t CSettingsRegistry::characterCount(const std::string& text)
{
    // Characters of UTF-8 text; a byte that starts no valid sequence (a file name need not be
    // UTF-8) counts as one character of its own.
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xe  ? 3
                              : (lead >> 3) == 0x1e ? 4
                                                    : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        i += whole ? length : 1;
    }
    return count;
}

std::string CSettingsRegistry::ReadText(const std::string& name, const std::string& defaultText) const
{
    const auto value = ReadValue(name);
    if (!value || (value->kind != KindText && value->kind != KindExpandableText))
        return defaultText;
    // The text and its terminating zero must fit the buffer of 255 characters.
    if (characterCount(value->data) > size_t(kMaxText)) {
        m_last_error = kErrorInvalid;
        return defaultText;
    }
    return value->data;
}

bool CSettingsRegistry::WriteText(const std::string& name, const std::string& text)
{
    if (characterCount(text) > size_t(kMaxText)) {
        m_last_error = kErrorInvalid;
        return false;
    }
    return WriteValue(name, KindText, text);
}

int CSettingsRegistry::ReadInt(const std::string& name, int defaultValue) const
{
    const auto value = ReadValue(name);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = QString::fromStdString(value->data).trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

bool CSettingsRegistry::WriteInt(const std::string& name, int value)
{
    return WriteValue(name, KindInteger, std::to_string(value));
}

} // namespace tavol
