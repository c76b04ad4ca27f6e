/*
 * Turns a picture's path into drag-payload bytes and back, and wraps them in drag data under the
 * FileNameImage format; the drag source builds data with makeFileNameImageData, and the drop side
 * checks offersFileNameImage before fileNameImagePath.
 */
#include "platform/FileNameImage.h"

#include <QMimeData>

namespace tavol {

QByteArray encodeFileNameImage(const std::string& path)
{
    QByteArray payload(path.data(), qsizetype(path.size()));
    payload.append('\0');
    return payload;
}

std::string decodeFileNameImage(const QByteArray& payload)
{
    const qsizetype end = payload.indexOf('\0');
    // A payload with no zero byte, such as one from elsewhere, is read as a path in full.
    return std::string(payload.constData(), size_t(end < 0 ? payload.size() : end));
}

QMimeData* makeFileNameImageData(const std::string& path)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kFileNameImageFormat), encodeFileNameImage(path));
    return data;
}

bool offersFileNameImage(const QMimeData* data)
{
    return data && data->hasFormat(QString::fromLatin1(kFileNameImageFormat));
}

std::optional<std::string> fileNameImagePath(const QMimeData* data)
{
    if (!offersFileNameImage(data))
        return std::nullopt;
    return decodeFileNameImage(data->data(QString::fromLatin1(kFileNameImageFormat)));
}

} // namespace tavol
