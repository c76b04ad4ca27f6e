#include "browser/FolderTreeModel.h"

#include "browser/FolderListing.h"

#include <QAbstractFileIconProvider>
#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <set>
#include <sys/stat.h>

namespace tavol {

struct FolderTreeModel::Node {
    Node* parent = nullptr;
    std::string name; // bytes, as the file system spells it
    std::string path; // bytes, absolute
    QString shown;
    bool read = false;
    std::vector<std::unique_ptr<Node>> children;

    int row() const
    {
        if (!parent)
            return 0;
        const auto& siblings = parent->children;
        for (size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == this)
                return int(i);
        return 0;
    }
};

namespace {

std::string childPath(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()),
      m_folder_icon(QAbstractFileIconProvider().icon(QAbstractFileIconProvider::Folder))
{
    // The invisible root holds one entry, the file system's root.
    auto top = std::make_unique<Node>();
    top->parent = m_root.get();
    top->name = "/";
    top->path = "/";
    top->shown = QStringLiteral("/");
    m_root->children.push_back(std::move(top));
    m_root->read = true;
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderTreeModel::indexOfNode(Node* node) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row(), 0, node);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOfNode(nodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->shown;
    case Qt::DecorationRole:
        return m_folder_icon;
    default:
        return {};
    }
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // A folder not read yet may hold folders: it shows a branch to open.
    return !node->read || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return !nodeOf(parent)->read;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    Node* node = nodeOf(parent);
    if (node->read)
        return;
    node->read = true;
    const std::vector<std::string> names = readFolders(node->path);
    if (names.empty())
        return;
    ++m_changing;
    beginInsertRows(parent, 0, int(names.size()) - 1);
    for (const std::string& name : names) {
        auto child = std::make_unique<Node>();
        child->parent = node;
        child->name = name;
        child->path = childPath(node->path, name);
        child->shown = QString::fromUtf8(name);
        node->children.push_back(std::move(child));
    }
    endInsertRows();
    --m_changing;
}

void FolderTreeModel::refresh(const QModelIndex& parent)
{
    Node* node = nodeOf(parent);
    if (!node->read || node == m_root.get())
        return;
    const std::vector<std::string> names = readFolders(node->path);
    const std::set<std::string> now(names.begin(), names.end());
    ++m_changing;
    for (int row = int(node->children.size()) - 1; row >= 0; --row) {
        if (now.count(node->children[size_t(row)]->name))
            continue;
        beginRemoveRows(parent, row, row);
        node->children.erase(node->children.begin() + row);
        endRemoveRows();
    }
    // Both lists are in the same order and the kept entries are among the names read.
    for (size_t row = 0; row < names.size(); ++row) {
        if (row < node->children.size() && node->children[row]->name == names[row])
            continue;
        beginInsertRows(parent, int(row), int(row));
        auto child = std::make_unique<Node>();
        child->parent = node;
        child->name = names[row];
        child->path = childPath(node->path, names[row]);
        child->shown = QString::fromUtf8(names[row]);
        node->children.insert(node->children.begin() + std::ptrdiff_t(row), std::move(child));
        endInsertRows();
    }
    --m_changing;
}

QModelIndex FolderTreeModel::indexOf(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return {};
    Node* node = m_root->children.front().get();
    size_t at = 0;
    while (true) {
        while (at < path.size() && path[at] == '/')
            ++at;
        if (at >= path.size())
            return indexOfNode(node);
        const size_t end = path.find('/', at);
        const std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? path.size() : end;
        fetchMore(indexOfNode(node));
        const auto found = std::find_if(node->children.begin(), node->children.end(),
                                        [&](const std::unique_ptr<Node>& child) { return child->name == name; });
        if (found == node->children.end())
            return {};
        node = found->get();
    }
}

QModelIndex FolderTreeModel::index(const QString& path)
{
    return indexOf(QFile::encodeName(path).toStdString());
}

std::string FolderTreeModel::filePath(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->path : std::string();
}

std::vector<std::string> FolderTreeModel::readFolders(const std::string& path)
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
            isFolder = ::stat(childPath(path, name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder)
            names.push_back(name);
    }
    ::closedir(folder);
    std::sort(names.begin(), names.end(), FolderListing::namesInOrder);
    return names;
}

} // namespace tavol
