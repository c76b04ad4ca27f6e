#include "app/RecentFileList.h"

#include "app/Profile.h"
#include "platform/FilePath.h"

#include <QString>
#include <algorithm>

namespace tavol {

RecentFileList::RecentFileList(std::string section, int size, int maxDisplayLength)
    : m_section(std::move(section)), m_size(size), m_max_display(maxDisplayLength)
{
}

void RecentFileList::Add(const std::string& path)
{
    // The file system's bytes: a name that is not UTF-8 must still open from the list.
    const std::string full = FilePath::absolute(path);
    m_paths.erase(std::remove(m_paths.begin(), m_paths.end(), full), m_paths.end());
    m_paths.insert(m_paths.begin(), full);
    if (int(m_paths.size()) > m_size)
        m_paths.resize(size_t(m_size));
}

void RecentFileList::Remove(int index)
{
    if (index >= 0 && index < int(m_paths.size()))
        m_paths.erase(m_paths.begin() + index);
}

std::string RecentFileList::displayName(int index) const
{
    if (index < 0 || index >= int(m_paths.size()))
        return {};
    return abbreviatePath(m_paths[size_t(index)], m_max_display);
}

void RecentFileList::ReadList(const CProfile& profile)
{
    m_paths.clear();
    for (int i = 1; i <= m_size; ++i) {
        const std::string path = profile.GetProfileString(m_section, "File" + std::to_string(i));
        if (!path.empty())
            m_paths.push_back(path);
    }
}

void RecentFileList::WriteList(CProfile& profile) const
{
    for (int i = 1; i <= m_size; ++i) {
        const std::string entry = "File" + std::to_string(i);
        if (i > int(m_paths.size())) {
            profile.DeleteProfileEntry(m_section, entry);
            continue;
        }
        // A UTF-8 name stays readable text in the settings file; any other name is kept as its
        // bytes, since as text its stray bytes would come back as replacement characters and
        // name no file.
        const std::string& path = m_paths[size_t(i - 1)];
        if (QString::fromStdString(path).toStdString() == path)
            profile.WriteProfileString(m_section, entry, path);
        else
            profile.WriteProfileBinary(m_section, entry, path);
    }
}

std::string abbreviatePath(const std::string& path, int maxLength)
{
    if (int(path.size()) <= maxLength)
        return path;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        parts.push_back(path.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // parts[0] is empty for an absolute path; the first folder stays, so keep it with its slash.
    const bool absolute = !parts.empty() && parts[0].empty();
    const size_t firstIndex = absolute ? 1 : 0;
    const std::string& name = parts.back();
    if (parts.size() <= firstIndex + 1)
        return name;
    const std::string head = (absolute ? "/" : "") + parts[firstIndex] + "/...";
    // The longest tail of whole components that fits after the head.
    for (size_t from = firstIndex + 1; from < parts.size(); ++from) {
        std::string tail;
        for (size_t i = from; i < parts.size(); ++i)
            tail += "/" + parts[i];
        const std::string candidate = head + tail;
        if (from > firstIndex + 1 && int(candidate.size()) <= maxLength)
            return candidate;
    }
    return name;
}

} // namespace tavol
