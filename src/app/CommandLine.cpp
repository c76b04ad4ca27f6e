#include "app/CommandLine.h"

#include "model/PictureLoader.h"
#include "platform/FilePath.h"
#include "platform/FileUri.h"

#include <FreeImage.h>
#include <QByteArray>
#include <sys/stat.h>

namespace tavol {

namespace {

// A file handed over to be opened that is a picture rather than a composition: its content, or
// failing that its name, gives a format the picture library reads. A composition's extension
// always means a composition.
bool isPictureFile(const std::string& path)
{
    if (QByteArray::fromStdString(path).toLower().endsWith(".tavol"))
        return false;
    return PictureLoader::formatOf(path) != FIF_UNKNOWN;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isUri(const std::string& argument)
{
    // A scheme: a letter, then letters, digits, + - . up to "://". A relative path may look so
    // ("a://b"); the caller takes an existing file by that name as the file.
    const size_t colon = argument.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = argument[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

LayoutRequest requestOf(const char* kind)
{
    std::string error;
    // The command line's own defaults, so the desktop's sheet is the one `tavol-cli new` writes.
    return *LayoutRequest::read({{"--layout", kind}}, error);
}

} // namespace

CommandLine CommandLine::read(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (const std::string& argument : arguments) {
        if (argument == kContactSheetOption) {
            line.photosAs = Photos::ContactSheet;
            continue;
        }
        if (argument == kPrintPhotosOption) {
            line.photosAs = Photos::PrintPhotos;
            continue;
        }
        std::string path = argument;
        if (!exists(argument) && isUri(argument)) {
            path = FileUri::toPath(argument);
            if (path.empty()) {
                line.notLocal.push_back(argument);
                continue;
            }
        }
        if (FilePath::isFolder(path)) {
            if (line.folder.empty())
                line.folder = FilePath::absolute(path);
        } else if (isPictureFile(path)) {
            line.photos.push_back(FilePath::absolute(path));
        } else {
            line.compositions.push_back(path);
        }
    }
    return line;
}

std::optional<LayoutRequest> CommandLine::layout() const
{
    switch (photosAs) {
    case Photos::ContactSheet: return requestOf("contact");
    case Photos::PrintPhotos: return requestOf("photo-size");
    case Photos::Composition: break;
    }
    if (photos.size() < 2)
        return std::nullopt;
    return requestOf("grid");
}

std::vector<std::string> CommandLine::photosInOrder() const
{
    const std::optional<LayoutRequest> request = layout();
    if (request && request->kind == LayoutRequest::Kind::Contact)
        return LayoutRequest::contactOrder(photos, request->byDate);
    return photos;
}

std::string CommandLine::folderToShow() const
{
    if (!folder.empty())
        return folder;
    return photos.empty() ? std::string() : FilePath::folderOf(photos.front());
}

} // namespace tavol
