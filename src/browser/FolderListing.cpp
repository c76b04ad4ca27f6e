#include "browser/FolderListing.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace tavol {

namespace {

char foldCase(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool FolderListing::matchesPatterns(const std::string& fileName)
{
    std::string_view patterns(kPatterns);
    while (!patterns.empty()) {
        const size_t end = std::min(patterns.find(';'), patterns.size());
        const std::string_view pattern = patterns.substr(0, end);
        patterns.remove_prefix(std::min(end + 1, patterns.size()));
        const std::string_view suffix = pattern.substr(1); // after the asterisk
        if (fileName.size() >= suffix.size() &&
            std::string_view(fileName).substr(fileName.size() - suffix.size()) == suffix)
            return true;
    }
    return false;
}

bool FolderListing::namesInOrder(const std::string& a, const std::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto x = (unsigned char)foldCase(a[i]), y = (unsigned char)foldCase(b[i]);
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b; // the same letters apart from case: a fixed order all the same
}

std::vector<std::string> FolderListing::listPictures(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entries(fs::path(folder), fs::directory_options::skip_permission_denied, error);
    // Every step reports through error codes: a folder that vanishes or turns unreadable while it
    // is read ends the listing with what was found so far.
    for (const fs::directory_iterator end; !error && entries != end; entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (!matchesPatterns(name))
            continue;
        std::error_code statusError;
        if (!entries->is_regular_file(statusError) || statusError)
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), namesInOrder);

    const bool endsWithSeparator = !folder.empty() && folder.back() == '/';
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names)
        paths.push_back(endsWithSeparator ? folder + name : folder + '/' + name);
    return paths;
}

} // namespace tavol
