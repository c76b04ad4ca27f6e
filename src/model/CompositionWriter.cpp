#include "model/CompositionWriter.h"

#include "model/DrawableImage.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"

#include "platform/AtomicFile.h"
#include "platform/FilePath.h"

namespace tavol {

namespace {

const char* const kLineEnd = "\r\n";

std::string flag(bool value)
{
    return value ? "true" : "false";
}

// The path of file relative to folder when file lies in folder or below it (both absolute, as
// written: no link is followed, so the folder and what is in it move together), else empty.
std::string belowFolder(const std::string& file, const std::string& folder)
{
    if (!FilePath::isAbsolute(file) || !FilePath::isAbsolute(folder))
        return {};
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0)
        return {};
    const std::string rest = file.substr(prefix.size());
    // ".." would climb out again.
    if (rest == ".." || rest.rfind("../", 0) == 0 || rest.find("/../") != std::string::npos ||
        (rest.size() >= 3 && rest.compare(rest.size() - 3, 3, "/..") == 0))
        return {};
    return rest;
}

// The size the file of a cropped picture stores, when known: what its crop numbers were made on.
bool storedSizeOf(const CDrawableImage& image, int& width, int& height)
{
    if (image.isMissing()) {
        width = image.formerWidth();
        height = image.formerHeight();
    } else if (image.quarterTurns() % 2 != 0) {
        width = image.trueHeight();
        height = image.trueWidth();
    } else {
        width = image.trueWidth();
        height = image.trueHeight();
    }
    return image.m_cropped && width > 0 && height > 0;
}

} // namespace

bool CompositionWriter::storablePath(const std::string& path)
{
    return path.find_first_of("|\r\n") == std::string::npos;
}

std::string CompositionWriter::pathFor(const CDrawableImage& image, const std::string& folder)
{
    const std::string& name = image.m_file_name;
    const std::string& base = image.relativeTo();
    if (name.empty())
        return name;
    if (FilePath::isAbsolute(name) || base.empty()) {
        const std::string below = belowFolder(FilePath::absolute(name), folder);
        return below.empty() ? name : below;
    }
    // Unchanged beside the same composition, so that saving again changes no byte.
    if (base == folder || FilePath::sameFile(base, folder))
        return name;
    return FilePath::relativeTo(folder, FilePath::join(base, name));
}

std::string CompositionWriter::text(const CTavolDoc& doc, const std::string& folder, bool absolutePaths)
{
    std::string out;
    out += formatDouble(doc.getPaperWidth()) + kLineEnd;
    out += formatDouble(doc.getPaperHeight()) + kLineEnd;
    out += std::to_string(doc.page().getObjectCount()) + kLineEnd;
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        const CDrawableObject* object = doc.page().objectAt(i);
        if (object->GetType() != "image")
            continue;
        const auto& image = static_cast<const CDrawableImage&>(*object);
        const PageRect& p = image.m_position;
        const IntRect& c = image.m_crop_rect;
        out += "image|" +
               (absolutePaths ? FilePath::absolute(CDrawableImage::locate(image.m_file_name, image.relativeTo()))
                              : pathFor(image, folder));
        if (const std::string* recorded = image.recordText()) {
            out += *recorded + kLineEnd;
            continue;
        }
        out += "|";
        out += formatDouble(p.top) + ";" + formatDouble(p.bottom) + ";" + formatDouble(p.left) + ";" +
               formatDouble(p.right) + "|";
        out += flag(image.m_cropped) + "|";
        out += std::to_string(c.top) + ";" + std::to_string(c.bottom) + ";" + std::to_string(c.left) + ";" +
               std::to_string(c.right) + "|";
        out += flag(image.m_rotated) + "|" + formatDouble(image.m_angle);
        // Quarter turns only when there are some, so files without them stay as they always were.
        if (image.quarterTurns() != 0)
            out += "|" + std::to_string(image.quarterTurns());
        out += kLineEnd;
    }
    out += std::string("z order") + kLineEnd;
    for (int entry : doc.page().getZOrder())
        out += std::to_string(entry) + kLineEnd;
    // The paper colour only when it is not white, so that white compositions stay as they were.
    const COLORREF background = doc.getBackgroundColor();
    if (background != RGB(255, 255, 255)) {
        out += std::string("background") + kLineEnd;
        out += std::to_string(GetRValue(background)) + ";" + std::to_string(GetGValue(background)) + ";" +
               std::to_string(GetBValue(background)) + kLineEnd;
    }
    std::string sizes;
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        const CDrawableObject* object = doc.page().objectAt(i);
        int w = 0, h = 0;
        if (object->GetType() == "image" && storedSizeOf(static_cast<const CDrawableImage&>(*object), w, h))
            sizes += std::to_string(i) + ";" + std::to_string(w) + ";" + std::to_string(h) + kLineEnd;
    }
    if (!sizes.empty())
        out += std::string("picture sizes") + kLineEnd + sizes;
    return out;
}

bool CompositionWriter::write(const CTavolDoc& doc, const std::string& path, std::string& error)
{
    return AtomicFile::write(path, text(doc, FilePath::folderOf(FilePath::absolute(path))), error);
}

} // namespace tavol
