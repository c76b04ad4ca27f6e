#pragma once

#include <QByteArray>
#include <optional>
#include <string>

class QMimeData;

namespace tavol {

// The drag payload that carries one picture from the thumbnail strip to a page view: under the
// format "FileNameImage", exactly the bytes of the picture's full path followed by one zero
// byte. Both ends use these functions, so neither knows the other.
inline constexpr char kFileNameImageFormat[] = "FileNameImage";

// The payload's bytes for a path: the path's bytes and one zero byte, nothing else.
QByteArray encodeFileNameImage(const std::string& path);
// The path in a payload: its bytes up to the first zero byte (all of them when there is none).
std::string decodeFileNameImage(const QByteArray& payload);

// Drag data offering the path under "FileNameImage"; the caller (a QDrag) takes ownership.
QMimeData* makeFileNameImageData(const std::string& path);
// Whether dragged data offers "FileNameImage".
bool offersFileNameImage(const QMimeData* data);
// The path offered under "FileNameImage", or nothing when the data does not offer it.
std::optional<std::string> fileNameImagePath(const QMimeData* data);

} // namespace tavol
