/*
 * Works on paths as raw byte strings: folderOf, fileNameOf and join split and build them as text
 * alone, absolute adds the working folder and drops empty and "." parts through partsOf, and
 * relativeTo resolves both sides with realpath before counting their shared leading parts.
 * isFolder and sameFile ask stat, and display and fromQt convert for Qt only at the edges.
 */
#include "platform/FilePath.h"

#include <QFile>
#include <QString>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavol {

namespace {

std::vector<std::string> partsOf(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the part after the last slash be read: for "/a/./b/" the parts found are "",
    // "a", ".", "b" and "", and only "a" and "b" are kept.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// The folder with every link resolved, or empty when it does not exist.
std::string realFolder(const std::string& folder)
{
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(folder.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

} // namespace

std::string FilePath::folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FilePath::fileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FilePath::join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || isAbsolute(name))
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FilePath::absolute(const std::string& path)
{
    std::string whole = path;
    if (!isAbsolute(path)) {
        std::vector<char> buffer(PATH_MAX);
        // Without a working folder, the relative path is given back unchanged.
        if (!getcwd(buffer.data(), buffer.size()))
            return path;
        whole = join(buffer.data(), path);
    }
    std::string out;
    for (const std::string& part : partsOf(whole))
        out += "/" + part;
    // A path with no parts left, such as "/" or "/./", is the root.
    return out.empty() ? "/" : out;
}

bool FilePath::isFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FilePath::sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FilePath::relativeTo(const std::string& folder, const std::string& target)
{
    const std::string whole = absolute(target);
    const std::string targetFolder = realFolder(folderOf(whole));
    if (targetFolder.empty())
        return whole;
    const std::string located = join(targetFolder, fileNameOf(whole));
    const std::string from = realFolder(folder);
    struct stat sf {}, st {};
    // Across file systems, or when folder cannot be resolved, the absolute path is given with its
    // folder resolved.
    if (from.empty() || stat(from.c_str(), &sf) != 0 || stat(targetFolder.c_str(), &st) != 0 || sf.st_dev != st.st_dev)
        return located;

    const std::vector<std::string> a = partsOf(from), b = partsOf(located);
    size_t common = 0;
    // common + 1 < b.size() keeps the file name out of the shared part. From "/home/u/docs" to
    // "/home/u/pics/x.jpg", two parts are shared, giving "../pics/x.jpg".
    while (common < a.size() && common + 1 < b.size() && a[common] == b[common])
        ++common;
    std::string out;
    for (size_t i = common; i < a.size(); ++i)
        out += "../";
    for (size_t i = common; i < b.size(); ++i)
        out += b[i] + (i + 1 < b.size() ? "/" : "");
    return out;
}

QString FilePath::display(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string FilePath::fromQt(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace tavol
