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

} // namespace

bool CompositionWriter::storablePath(const std::string& path)
{
    return path.find_first_of("|\r\n") == std::string::npos;
}

std::string CompositionWriter::pathFor(const CDrawableImage& image, const std::string& folder)
{
    const std::string& name = image.m_file_name;
    const std::string& base = image.relativeTo();
    if (name.empty() || FilePath::isAbsolute(name) || base.empty())
        return name;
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
                              : pathFor(image, folder)) +
               "|";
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
    return out;
}

bool CompositionWriter::write(const CTavolDoc& doc, const std::string& path, std::string& error)
{
    return AtomicFile::write(path, text(doc, FilePath::folderOf(FilePath::absolute(path))), error);
}

} // namespace tavol
