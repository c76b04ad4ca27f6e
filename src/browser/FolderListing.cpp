#include "browser/FolderListing.h"

#include "model/PictureLoader.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>

namespace tavol {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

unsigned char foldCase(char c)
{
    return (unsigned char)(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
}

// The result of comparing two names by the natural rules alone: negative, zero or positive.
// leadingZeros collects, at the first run of digits equal in value but not in spelling, which
// side had fewer leading zeros (negative for a), the tie-break before the bytes.
int naturalCompare(std::string_view a, std::string_view b, int& leadingZeros)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && isDigit(a[ie]))
                ++ie;
            while (je < b.size() && isDigit(b[je]))
                ++je;
            // Leading zeros say nothing of the value; any number of digits compares.
            size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0')
                ++is;
            while (js + 1 < je && b[js] == '0')
                ++js;
            const size_t lengthA = ie - is, lengthB = je - js;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            const int digits = a.substr(is, lengthA).compare(b.substr(js, lengthB));
            if (digits != 0)
                return digits;
            if (leadingZeros == 0 && (is - i) != (js - j))
                leadingZeros = (is - i) < (js - j) ? -1 : 1;
            i = ie;
            j = je;
            continue;
        }
        const unsigned char x = foldCase(a[i]), y = foldCase(b[j]);
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    const bool aLeft = i < a.size(), bLeft = j < b.size();
    return aLeft == bLeft ? 0 : (aLeft ? 1 : -1);
}

} // namespace

bool FolderListing::isListed(const std::string& fileName)
{
    return !fileName.empty() && fileName.front() != '.' && PictureLoader::hasReadableExtension(fileName);
}

bool FolderListing::namesInOrder(const std::string& a, const std::string& b)
{
    int leadingZeros = 0;
    const int natural = naturalCompare(a, b, leadingZeros);
    if (natural != 0)
        return natural < 0;
    if (leadingZeros != 0)
        return leadingZeros < 0;
    return a < b; // the same but for letters' case: a fixed order all the same
}

std::vector<FolderListing::Entry> FolderListing::listFolder(const std::string& folder)
{
    std::vector<std::pair<std::string, Entry>> found;
    if (folder.empty())
        return {};
    const std::string prefix = folder.back() == '/' ? folder : folder + '/';
    // A folder that vanishes or turns unreadable while it is read ends the listing with what was
    // found so far.
    DIR* entries = ::opendir(folder.c_str());
    if (!entries)
        return {};
    while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!isListed(name))
            continue;
        Entry listed;
        listed.path = prefix + name;
        // What a link names counts: a link to a photo is listed, one to a folder or a pipe is not.
        struct stat info {};
        if (::stat(listed.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        listed.modified = int64_t(info.st_mtime);
        listed.size = int64_t(info.st_size);
        found.emplace_back(name, std::move(listed));
    }
    ::closedir(entries);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& x, const auto& y) { return namesInOrder(x.first, y.first); });
    std::vector<Entry> listing;
    listing.reserve(found.size());
    for (auto& [name, entry] : found)
        listing.push_back(std::move(entry));
    return listing;
}

std::vector<std::string> FolderListing::listPictures(const std::string& folder)
{
    std::vector<std::string> paths;
    for (Entry& entry : listFolder(folder))
        paths.push_back(std::move(entry.path));
    return paths;
}

std::vector<std::string> FolderListing::listSubfolders(const std::string& path)
{
    std::vector<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue; // ".", ".." and hidden folders
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link to a folder is opened like one; the type is what it points to.
            struct stat info {};
            isFolder = ::stat(FilePath::join(path, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            names.push_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end(), namesInOrder);
    return names;
}

} // namespace tavol
