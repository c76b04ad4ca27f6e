/*
 * Escapes a path byte by byte into a file URI and unescapes such URIs back to bytes; uriList and
 * pathsOf build and read whole text/uri-list payloads on top of fromPath and toPath, and hexValue
 * serves the unescaping.
 */
#include "platform/FileUri.h"

#include <QMimeData>
#include <cstring>

namespace tavol {

namespace {

bool standsAsItIs(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // The zero byte is excluded because strchr would find the string's own terminator and report
    // it as listed.
    return c != 0 && std::strchr("-._~!$&'()*+,/:=@", c) != nullptr;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

std::string FileUri::fromPath(const std::string& absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Each byte becomes at most three characters, so one reservation covers the worst case.
    uri.reserve(uri.size() + absolutePath.size() * 3);
    for (const char ch : absolutePath) {
        const auto c = (unsigned char)ch;
        if (standsAsItIs(c)) {
            uri += char(c);
        } else {
            uri += '%';
            // High nibble first: a space, byte 0x20, becomes "%20".
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string FileUri::toPath(const std::string& uri)
{
    std::string rest;
    if (startsWith(uri, "file:///"))
        rest = uri.substr(7);
    else if (startsWith(uri, "file://localhost/"))
        rest = uri.substr(16);
    else
        return {};
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // A '%' needs two more characters after it; a cut-off escape makes the whole URI unusable.
        if (i + 2 >= rest.size())
            return {};
        const int high = hexValue(rest[i + 1]), low = hexValue(rest[i + 2]);
        if (high < 0 || low < 0)
            return {};
        const char decoded = char(high * 16 + low);
        if (decoded == '\0')
            return {}; // no path holds a zero byte
        path += decoded;
        i += 2;
    }
    return path;
}

QByteArray FileUri::uriList(const std::vector<std::string>& absolutePaths)
{
    QByteArray list;
    for (const std::string& path : absolutePaths) {
        list += QByteArray::fromStdString(fromPath(path));
        list += "\r\n";
    }
    return list;
}

std::vector<std::string> FileUri::pathsOf(const QByteArray& uriList)
{
    std::vector<std::string> paths;
    // Splitting on LF alone also reads lists whose lines end with a bare LF.
    for (QByteArray line : uriList.split('\n')) {
        line = line.trimmed(); // the CR of CR LF, and blanks some programs leave
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const std::string path = toPath(line.toStdString());
        if (!path.empty())
            paths.push_back(path);
    }
    return paths;
}

std::vector<std::string> FileUri::pathsOf(const QMimeData* data)
{
    // The payload's own bytes: a name that is not UTF-8 would not survive QUrl.
    if (!data || !data->hasFormat(QString::fromLatin1(kUriListMime)))
        return {};
    return pathsOf(data->data(QString::fromLatin1(kUriListMime)));
}

int FileUri::hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace tavol
