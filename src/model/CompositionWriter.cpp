#include "model/CompositionWriter.h"

#include "model/DrawableImage.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "model/WordsSection.h"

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

namespace {

// A page's picture count, its records, its stacking order ("z order" and one entry per line) and,
// when some are cropped, the sizes their crops were made on. background goes between the order
// and the sizes: the paper colour, written with the first page only.
std::string pageText(const Page& page, const std::string& folder, bool absolutePaths, const std::string& background)
{
    // Records are the pictures alone, in the order the words section numbers them.
    std::vector<int> pictures;
    for (const int i : WordsSection::fileOrder(page))
        if (page.objectAt(i)->GetType() == "image")
            pictures.push_back(i);
    std::string out = std::to_string(pictures.size()) + kLineEnd;
    std::vector<int> recordOf(size_t(page.getObjectCount()), -1);
    for (size_t k = 0; k < pictures.size(); ++k)
        recordOf[size_t(pictures[k])] = int(k);
    for (const int i : pictures) {
        const CDrawableObject* object = page.objectAt(i);
        const auto& image = static_cast<const CDrawableImage&>(*object);
        const PageRect& p = image.m_position;
        const IntRect& c = image.m_crop_rect;
        out += "image|" +
               (absolutePaths ? FilePath::absolute(CDrawableImage::locate(image.m_file_name, image.relativeTo()))
                              : CompositionWriter::pathFor(image, folder));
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
    // The pictures' stacking order among themselves; where text boxes lie among them is the
    // words section's.
    out += std::string("z order") + kLineEnd;
    for (int entry : page.getZOrder())
        if (recordOf[size_t(entry)] >= 0)
            out += std::to_string(recordOf[size_t(entry)]) + kLineEnd;
    out += background;
    std::string sizes;
    for (const int i : pictures) {
        int w = 0, h = 0;
        if (storedSizeOf(static_cast<const CDrawableImage&>(*page.objectAt(i)), w, h))
            sizes += std::to_string(recordOf[size_t(i)]) + ";" + std::to_string(w) + ";" + std::to_string(h) + kLineEnd;
    }
    if (!sizes.empty())
        out += std::string("picture sizes") + kLineEnd + sizes;
    return out;
}

} // namespace

std::string CompositionWriter::text(const CTavolDoc& doc, const std::string& folder, bool absolutePaths, int onlyPage)
{
    std::string out;
    out += formatDouble(doc.getPaperWidth()) + kLineEnd;
    out += formatDouble(doc.getPaperHeight()) + kLineEnd;
    // The paper colour only when it is not white, so that white compositions stay as they were.
    std::string background;
    if (const COLORREF colour = doc.getBackgroundColor(); colour != RGB(255, 255, 255))
        background = std::string("background") + kLineEnd + std::to_string(GetRValue(colour)) + ";" +
                     std::to_string(GetGValue(colour)) + ";" + std::to_string(GetBValue(colour)) + kLineEnd;
    const int first = onlyPage >= 0 ? onlyPage : 0;
    const int last = onlyPage >= 0 ? onlyPage : doc.pageCount() - 1;
    for (int p = first; p <= last; ++p) {
        const Page& page = doc.pageAt(p);
        // The first page as a one-page composition always was; the others after it, each opened
        // by a line a one-page reader never gets to.
        if (p != first)
            out += std::string("page") + kLineEnd;
        out += pageText(page, folder, absolutePaths, p == first ? background : std::string());
    }
    out += WordsSection::text(doc, first, last);
    return out;
}

bool CompositionWriter::write(const CTavolDoc& doc, const std::string& path, std::string& error)
{
    return AtomicFile::write(path, text(doc, FilePath::folderOf(FilePath::absolute(path))), error);
}

} // namespace tavol
