#include "model/PictureFinder.h"

#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace tavol {

namespace fs = std::filesystem;

namespace {

const CDrawableImage* missingAt(const CTavolDoc& doc, int index)
{
    const CDrawableObject* object = doc.page().objectAt(index);
    if (object->GetType() != "image")
        return nullptr;
    const auto* image = static_cast<const CDrawableImage*>(object);
    return image->isMissing() ? image : nullptr;
}

bool isRegularFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

PictureFinder::Found PictureFinder::search(const std::vector<std::string>& names, const std::vector<std::string>& roots,
                                           const std::atomic<bool>* cancel,
                                           const std::function<void(int, int)>& progress)
{
    Found found;
    const std::set<std::string> wanted(names.begin(), names.end());
    if (wanted.empty())
        return found;
    std::set<std::pair<dev_t, ino_t>> seen; // folders searched, by identity
    int folders = 0, hits = 0;
    auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    std::vector<std::string> pending(roots.rbegin(), roots.rend());
    while (!pending.empty() && !cancelled()) {
        const std::string folder = pending.back();
        pending.pop_back();
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !seen.insert({st.st_dev, st.st_ino}).second)
            continue;
        ++folders;
        std::error_code error;
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        std::vector<std::string> below;
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            if (cancelled())
                break;
            const fs::directory_entry& entry = *it;
            std::error_code typeError;
            const fs::file_status status = entry.symlink_status(typeError);
            if (typeError)
                continue;
            const std::string path = entry.path().string();
            if (fs::is_directory(status)) {
                below.push_back(path);
                continue;
            }
            const std::string name = entry.path().filename().string();
            // A link to a picture is a picture; a link to a folder is not followed.
            if (wanted.count(name) && isRegularFile(path)) {
                found[name].push_back(path);
                ++hits;
            }
        }
        std::sort(below.rbegin(), below.rend()); // searched in name order
        pending.insert(pending.end(), below.begin(), below.end());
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
    for (int i = 0; i < doc.page().getObjectCount(); ++i)
        if (const CDrawableImage* image = missingAt(doc, i))
            names.insert(FilePath::fileNameOf(image->m_file_name));
    names.erase(std::string());
    return {names.begin(), names.end()};
}

std::vector<std::pair<int, std::string>> PictureFinder::inFolder(const CTavolDoc& doc, const std::string& folder)
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        const CDrawableImage* image = missingAt(doc, i);
        if (!image)
            continue;
        const std::string name = FilePath::fileNameOf(image->m_file_name);
        const std::string path = FilePath::join(folder, name);
        if (!name.empty() && isRegularFile(path))
            out.emplace_back(i, path);
    }
    return out;
}

std::vector<std::pair<int, std::string>> PictureFinder::matches(const CTavolDoc& doc, const Found& found,
                                                                Found* ambiguous)
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        const CDrawableImage* image = missingAt(doc, i);
        if (!image)
            continue;
        const auto at = found.find(FilePath::fileNameOf(image->m_file_name));
        if (at == found.end() || at->second.empty())
            continue;
        if (at->second.size() == 1)
            out.emplace_back(i, at->second.front());
        else if (ambiguous)
            (*ambiguous)[at->first] = at->second;
    }
    return out;
}

} // namespace tavol
