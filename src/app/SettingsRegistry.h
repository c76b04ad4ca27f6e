#pragma once

#include <optional>
#include <string>

class QSettings;

namespace tavol {

// A small store of named, typed values under one key of the user's settings hive, shaped like a
// registry key: a key exists or not, values carry a kind, texts have a length limit. Made on the
// stack for each load or save; every operation opens and closes the hive itself, so nothing
// stays open between calls. Key paths take '\' or '/' between their parts. When the settings file
// cannot be used (it is not a regular file), no key exists, nothing is written and every read
// gives its default.
// User-interface thread only.
class CSettingsRegistry {
public:
    // Value kinds, numbered like the registry types they stand for; 0 when nothing can be read.
    // A binary value holds bytes that need not be text (a file name that is not UTF-8).
    enum Kind : int { KindNone = 0, KindText = 1, KindExpandableText = 2, KindBinary = 3, KindInteger = 4 };
    // Longest text WriteText stores, in characters (not bytes); ReadText refuses longer ones.
    static constexpr int kMaxText = 254;

    struct Value {
        int kind = KindNone;
        std::string data;
    };

    CSettingsRegistry() = default;

    // An empty path clears the current key and succeeds. Otherwise the key is created when
    // mayCreate is set, or must already exist. On failure the previous key stays current.
    bool UseKey(const std::string& keyPath, bool mayCreate);
    const std::string& currentKey() const { return m_current_key; }

    int ValueKind(const std::string& name) const;
    // The default unless the value is a text or an expandable text (returned unexpanded) of at
    // most kMaxText characters.
    std::string ReadText(const std::string& name, const std::string& defaultText) const;
    // Refuses a text longer than kMaxText characters (nothing is written); stores a plain text.
    bool WriteText(const std::string& name, const std::string& text);

    // Integers, for the profile.
    int ReadInt(const std::string& name, int defaultValue) const;
    bool WriteInt(const std::string& name, int value);

    // Any value as stored, without limits; nothing when the key or value cannot be read. A
    // binary value's data are its bytes.
    std::optional<Value> ReadValue(const std::string& name) const;
    bool WriteValue(const std::string& name, int kind, const std::string& data);
    bool DeleteValue(const std::string& name);

    // Characters of a UTF-8 text, each byte outside a valid sequence counted as one.
    static size_t characterCount(const std::string& text);

    // 0 when the last call on the hive succeeded.
    long lastError() const { return m_last_error; }
    // Lazy write: never force a flush to disk after a change.
    void setLazyWrite(bool lazy) { m_lazy_write = lazy; }

private:
    bool finishWrite(QSettings& hive);

    mutable long m_last_error = 0;
    bool m_lazy_write = false;
    std::string m_current_key;
};

} // namespace tavol
