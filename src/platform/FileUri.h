#pragma once

#include <QByteArray>
#include <string>
#include <vector>

class QMimeData;

namespace tavol {

// file:// URIs of local paths, as the desktop's programs exchange them in drags ("text/uri-list")
// and name files in the shared thumbnail cache. A path stays the file system's bytes both ways,
// so a file name that is not UTF-8 survives a drag and gets the cache entry other programs give
// it.
//
// The escaping is the desktop's usual one for file URIs: letters, digits and
// - . _ ~ ! $ & ' ( ) * + , / : = @ stand as they are, every other byte (space, %, #, ?, and
// each byte of a non-ASCII name) becomes %XX with upper-case hex digits.
// Pure functions; any thread.
class FileUri {
public:
    // "file://" and the escaped absolute path.
    static std::string fromPath(const std::string& absolutePath);
    // The path of a local file URI (file:///p or file://localhost/p), unescaped to its bytes;
    // empty for any other URI or a malformed escape.
    static std::string toPath(const std::string& uri);

    // A "text/uri-list" payload naming the paths, each line ending with CR LF.
    static QByteArray uriList(const std::vector<std::string>& absolutePaths);
    // The local paths a "text/uri-list" payload names, in order; comments, blank lines and URIs
    // of other kinds are skipped.
    static std::vector<std::string> pathsOf(const QByteArray& uriList);
    // The local files dragged or copied data names under "text/uri-list"; empty without it.
    static std::vector<std::string> pathsOf(const QMimeData* data);

    static constexpr const char* kUriListMime = "text/uri-list";
    // The value of one hexadecimal digit of a %XX escape, either case; -1 for any other character.
    static int hexValue(char c);
};

} // namespace tavol
