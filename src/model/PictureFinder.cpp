/*
 * Finds files again for pictures whose files are missing and chooses which file is which picture.
 * search walks the folders depth first, in name order, and collects paths by exact file name.
 * describe adds each path's stored size and date. wanted lists what the document knows of each
 * missing picture, and choose filters and picks from describe's result using that list. inFolder
 * and inOneFolder answer for a single folder; choose and inOneFolder touch no file.
 */
#include "model/PictureFinder.h"

#include "model/DrawableImage.h"
#include "model/PictureLoader.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace tavol {

namespace fs = std::filesystem;

namespace {

// Only objects of type "image" are cast; a null object, any other type, or a picture that is not
// missing gives null.
const CDrawableImage* missingAt(const CTavolDoc& doc, int index)
{
    const CDrawableObject* object = doc.compositionObject(index);
    if (!object || object->GetType() != "image")
        return nullptr;
    const auto* image = static_cast<const CDrawableImage*>(object);
    return image->isMissing() ? image : nullptr;
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    // stat follows links, so a link to a regular file counts, while a link to a folder or a broken
    // link does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

PictureFinder::Found PictureFinder::search(const std::vector<std::string>& names, const std::vector<std::string>& roots,
                                           const std::atomic<bool>* cancel,
                                           const std::function<void(int, int)>& progress)
{
    Found found;
    // The set drops repeated names and gives a lookup by name.
    const std::set<std::string> wanted(names.begin(), names.end());
    if (wanted.empty())
        return found;
    // Device and inode identify a folder however it is reached, such as a root given twice or one
    // root inside another.
    std::set<std::pair<dev_t, ino_t>> seen; // folders searched, by identity
    int folders = 0, hits = 0;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    // The roots are reversed so that popping from the back takes them in the order given.
    std::vector<std::string> pending(roots.rbegin(), roots.rend());
    while (!pending.empty() && !cancelled()) {
        const std::string folder = pending.back();
        pending.pop_back();
        struct stat st {};
        // A path that is not a folder, cannot be read, or was seen before is skipped without being
        // counted.
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !seen.insert({st.st_dev, st.st_ino}).second)
            continue;
        ++folders;
        std::error_code error;
        // skip_permission_denied turns an unreadable folder into an empty listing; any other error
        // ends the loop before its first entry.
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        std::vector<std::string> below;
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            if (cancelled())
                break;
            const fs::directory_entry& entry = *it;
            std::error_code typeError;
            // symlink_status does not follow links, so a link to a folder is not a directory here
            // and is never queued.
            const fs::file_status status = entry.symlink_status(typeError);
            if (typeError)
                continue;
            const std::string path = entry.path().string();
            if (fs::is_directory(status)) {
                below.push_back(path);
                continue;
            }
            // Names are compared exactly, so case matters.
            const std::string name = entry.path().filename().string();
            // A link to a picture is a picture; a link to a folder is not followed.
            if (wanted.count(name) && isRegularFile(path)) {
                found[name].push_back(path);
                ++hits;
            }
        }
        // Sorting in descending order and appending puts the smallest name at the back, to be
        // popped first. For example, subfolders a, b, c are queued as c, b, a, and a is searched
        // next, before any later sibling of the current folder.
        std::sort(below.rbegin(), below.rend()); // searched in name order
        pending.insert(pending.end(), below.begin(), below.end());
        // Progress is reported once per folder searched, after all its entries.
        if (progress)
            progress(folders, hits);
    }
    for (auto& [name, paths] : found) {
        std::sort(paths.begin(), paths.end());
        paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    }
    return found;
}

std::vector<std::string> PictureFinder::missingNames(const CTavolDoc& doc)
{
    std::set<std::string> names;
    for (int i = 0; i < doc.compositionObjectCount(); ++i)
        if (const CDrawableImage* image = missingAt(doc, i))
            names.insert(FilePath::fileNameOf(image->m_file_name));
    // A picture whose path gives no file-name part would add an empty name, which names no file to
    // search for.
    names.erase(std::string());
    return {names.begin(), names.end()};
}

std::vector<std::pair<int, std::string>> PictureFinder::inFolder(const CTavolDoc& doc, const std::string& folder)
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < doc.compositionObjectCount(); ++i) {
        const CDrawableImage* image = missingAt(doc, i);
        if (!image)
            continue;
        const std::string name = FilePath::fileNameOf(image->m_file_name);
        const std::string path = FilePath::join(folder, name);
        // An empty name is skipped so the folder itself is never offered as a picture's file.
        if (!name.empty() && isRegularFile(path))
            out.emplace_back(i, path);
    }
    return out;
}

namespace {

// Whether candidate can be the wanted picture's file (see PictureFinder::choose).
bool canBe(const PictureFinder::Wanted& w, const PictureFinder::Candidate& c)
{
    // A header that could not be read (0 x 0) never fits.
    if (c.width <= 0 || c.height <= 0)
        return false;
    if (w.formerWidth > 0 && w.formerHeight > 0) {
        // The same proportions to within the rounding of a reduced copy's sides.
        const long long cross = (long long)c.width * w.formerHeight - (long long)c.height * w.formerWidth;
        return std::llabs(cross) <= (long long)c.width + w.formerWidth;
    }
    // When the former size is known the crop is not checked; the proportions alone decide.
    if (!w.cropped)
        return true;
    const bool across = w.quarterTurns % 2 != 0;
    // The crop is in turned pixels, so an odd number of quarter turns swaps the candidate's sides
    // first.
    const int trueW = across ? c.height : c.width, trueH = across ? c.width : c.height;
    const IntRect& r = w.crop;
    // The larger of each pair of edges is used, so a crop stored with swapped edges is still
    // bounded.
    return std::max(r.left, r.right) <= trueW && std::max(r.top, r.bottom) <= trueH;
}

} // namespace

PictureFinder::Choice PictureFinder::choose(const std::vector<Wanted>& wanted, const Candidates& candidates)
{
    Choice choice;
    std::vector<Open> open;
    // Sizes of the files chosen, by folder.
    std::map<std::string, std::set<std::pair<int, int>>> chosenSizes;
    // take records the choice together with its folder and size, which the second pass matches
    // against.
    auto take = [&](const Wanted& w, const Candidate& c) {
        choice.chosen.emplace_back(w.index, c.path);
        chosenSizes[FilePath::folderOf(c.path)].insert({c.width, c.height});
    };
    // byIndex points into wanted, which outlives this call, and finds the Wanted for an Open in
    // the second pass; if two share an index, the later one wins.
    std::map<int, const Wanted*> byIndex;
    for (const Wanted& w : wanted) {
        byIndex[w.index] = &w;
        const auto at = candidates.find(w.name);
        // With no file of its name found, a picture appears in none of chosen, ambiguous or unfit.
        if (at == candidates.end() || at->second.empty())
            continue;
        Open o{w.index, w.name, {}};
        for (const Candidate& c : at->second)
            if (canBe(w, c))
                o.candidates.push_back(c);
        if (o.candidates.empty()) {
            // unfit keeps every file of the name, unfiltered, so that all of them can be shown.
            choice.unfit.push_back({w.index, w.name, at->second});
            continue;
        }
        // If two or more files have exactly the former size, all fitting candidates stay open.
        if (o.candidates.size() > 1 && w.formerWidth > 0) {
            std::vector<Candidate> exact;
            for (const Candidate& c : o.candidates)
                if (c.width == w.formerWidth && c.height == w.formerHeight)
                    exact.push_back(c);
            if (exact.size() == 1)
                o.candidates = exact;
        }
        if (o.candidates.size() == 1)
            take(w, o.candidates.front());
        else
            open.push_back(std::move(o));
    }
    // Files of the size of those taken from the same folder: cards and exports hold pictures of
    // one size. Such a choice adds no folder and size not known already: one pass.
    const auto sizesTaken = chosenSizes;
    std::erase_if(open, [&](const Open& o) {
        const Candidate* only = nullptr;
        int matching = 0;
        for (const Candidate& c : o.candidates) {
            const auto folder = sizesTaken.find(FilePath::folderOf(c.path));
            // Exactly one candidate must match a folder and size already taken; two such
            // candidates leave the picture open.
            if (folder != sizesTaken.end() && folder->second.count({c.width, c.height})) {
                only = &c;
                ++matching;
            }
        }
        if (matching != 1)
            return false;
        take(*byIndex.at(o.index), *only);
        return true;
    });
    // Pairs sort by index first, then by path.
    std::sort(choice.chosen.begin(), choice.chosen.end());
    // Pictures still open keep the order of wanted.
    choice.ambiguous = std::move(open);
    return choice;
}

std::vector<PictureFinder::Wanted> PictureFinder::wanted(const CTavolDoc& doc)
{
    std::vector<Wanted> out;
    for (int i = 0; i < doc.compositionObjectCount(); ++i)
        if (const CDrawableImage* image = missingAt(doc, i))
            out.push_back({i, FilePath::fileNameOf(image->m_file_name), image->quarterTurns(), image->m_cropped,
                           image->m_crop_rect, image->formerWidth(), image->formerHeight()});
    return out;
}

PictureFinder::Candidates PictureFinder::describe(const Found& found)
{
    Candidates out;
    for (const auto& [name, paths] : found) {
        for (const std::string& path : paths) {
            Candidate c{path};
            // A failed header read leaves 0 x 0, which canBe refuses.
            if (!PictureLoader::readSize(path, c.width, c.height, PictureLoader::Orientation::AsStored))
                c.width = c.height = 0;
            struct stat st {};
            // modified stays 0 when stat fails.
            if (::stat(path.c_str(), &st) == 0)
                c.modified = (long long)st.st_mtime;
            out[name].push_back(std::move(c));
        }
    }
    return out;
}

std::vector<std::pair<int, std::string>> PictureFinder::inOneFolder(const std::vector<Open>& open,
                                                                    const std::string& folder)
{
    std::vector<std::pair<int, std::string>> out;
    for (const Open& o : open)
        for (const Candidate& c : o.candidates)
            if (FilePath::folderOf(c.path) == folder) {
                out.emplace_back(o.index, c.path);
                break;
            }
    return out;
}

} // namespace tavol
