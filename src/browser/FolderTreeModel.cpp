/*
 * Shows folders as a tree of Node objects that the model owns through unique_ptr, each model index
 * carrying its Node as the internal pointer. An invisible root holds the places and then the file
 * system's root, and fetchMore lists an entry's folders the first time a view opens it. refresh
 * and setPlaces build the rows they want and pass them to syncRows, which removes, moves and
 * inserts rows one at a time, so kept nodes keep their opened branches. m_changing stays above
 * zero for the whole of each such change.
 */
#include "browser/FolderTreeModel.h"

#include "browser/FolderListing.h"
#include "platform/FilePath.h"

#include <QAbstractFileIconProvider>
#include <QFile>
#include <algorithm>
#include <set>

namespace tavol {

struct FolderTreeModel::Node {
    Node* parent = nullptr;
    std::string name; // bytes, as the file system spells it
    std::string path; // bytes, absolute
    QString shown;
    bool place = false;
    Place::Kind kind = Place::Kind::Home;
    bool read = false;
    std::vector<std::unique_ptr<Node>> children;

    // A linear search of the siblings for this node; the invisible root, having no parent, is row
    // 0.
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
    // "/" and "home" give "/home"; "/home" and "a" give "/home/a".
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + '/' + name;
}

// Whether path is folder or lies below it, part by part: "/a/bc" is not below "/a/b".
bool isWithin(const std::string& path, const std::string& folder)
{
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    // "/a/b/c" is within "/a/b" because path[4] is '/'; "/a/bc" is not because it is 'c'; a folder
    // ending in '/', such as "/", holds every path with its prefix.
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>()),
      m_folder_icon(QAbstractFileIconProvider().icon(QAbstractFileIconProvider::Folder)),
      m_home_icon(QIcon::fromTheme(QStringLiteral("user-home"), m_folder_icon)),
      m_drive_icon(QAbstractFileIconProvider().icon(QAbstractFileIconProvider::Drive)),
      m_desktop_icon(QAbstractFileIconProvider().icon(QAbstractFileIconProvider::Desktop))
{
    // The invisible root holds the places (none until they are set) and, last, the file
    // system's root.
    auto top = std::make_unique<Node>();
    top->parent = m_root.get();
    top->name = "/";
    top->path = "/";
    top->shown = QStringLiteral("/");
    m_file_system = top.get();
    m_root->children.push_back(std::move(top));
    // Marked read so canFetchMore is false for it and fetchMore never lists a folder into it: its
    // rows come only from this constructor and setPlaces.
    m_root->read = true;
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const
{
    // The invalid index stands for the invisible root.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderTreeModel::indexOfNode(Node* node) const
{
    // Both the invisible root and null map to the invalid index, Qt's parent of top-level rows.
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
    // Only column 0 has children.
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
        return node->shown;
    case Qt::ToolTipRole:
        // A place is shown by its name; where it leads is told on pointing at it.
        return node->place ? FilePath::display(node->path) : node->shown;
    case Qt::DecorationRole:
        if (!node->place)
            return m_folder_icon;
        switch (node->kind) {
        case Place::Kind::Home:
            return m_home_icon;
        case Place::Kind::Desktop:
            return m_desktop_icon;
        case Place::Kind::Media:
            return m_drive_icon;
        default:
            return m_folder_icon;
        }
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
    // Set before listing, so an unreadable folder, or one without subfolders, is not listed again
    // by fetchMore.
    node->read = true;
    const std::vector<std::string> names = FolderListing::listSubfolders(node->path);
    // With no names there is nothing to insert; beginInsertRows needs last at least first.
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
    // An entry not read yet shows nothing to keep; the invisible root holds places, not a folder's
    // listing.
    if (!node->read || node == m_root.get())
        return;
    std::vector<std::unique_ptr<Node>> wanted;
    for (const std::string& name : FolderListing::listSubfolders(node->path)) {
        auto child = std::make_unique<Node>();
        child->name = name;
        child->path = childPath(node->path, name);
        child->shown = QString::fromUtf8(name);
        wanted.push_back(std::move(child));
    }
    syncRows(node, node->children.size(), std::move(wanted));
}

void FolderTreeModel::setPlaces(const std::vector<Place>& places)
{
    std::vector<std::unique_ptr<Node>> wanted;
    for (const Place& place : places) {
        auto node = std::make_unique<Node>();
        node->name = FilePath::fileNameOf(place.path);
        node->path = place.path;
        node->shown = place.label;
        node->place = true;
        node->kind = place.kind;
        wanted.push_back(std::move(node));
    }
    // Every row but the last, the file system's root.
    syncRows(m_root.get(), m_root->children.size() - 1, std::move(wanted));
}

QModelIndex FolderTreeModel::fileSystemRoot() const
{
    return indexOfNode(m_file_system);
}

bool FolderTreeModel::isPlace(const QModelIndex& index) const
{
    return index.isValid() && nodeOf(index)->place;
}

void FolderTreeModel::syncRows(Node* node, size_t count, std::vector<std::unique_ptr<Node>> wanted)
{
    // A row is the same entry when both its path and its name are: a place renamed is a new one.
    const auto keyOf = [](const Node& n) { return n.path + '\0' + n.shown.toStdString(); };
    std::set<std::string> keys;
    for (const auto& w : wanted)
        keys.insert(keyOf(*w));
    const QModelIndex parent = indexOfNode(node);
    auto& rows = node->children;
    ++m_changing;
    // Rows go from the back, so row numbers still to be visited stay valid after each erase.
    for (size_t row = count; row-- > 0;) {
        if (keys.count(keyOf(*rows[row])))
            continue;
        beginRemoveRows(parent, int(row), int(row));
        rows.erase(rows.begin() + std::ptrdiff_t(row));
        endRemoveRows();
        --count;
    }
    // After removal, rows [0, count) hold only wanted keys in their old order. Rows [A, C] with
    // wanted [A, B, C]: row 0 matches A; B is not found after it, so it is inserted at row 1 and
    // count becomes 3; row 2 then matches C.
    for (size_t row = 0; row < wanted.size(); ++row) {
        const std::string key = keyOf(*wanted[row]);
        if (row < count && keyOf(*rows[row]) == key)
            continue;
        size_t found = row + 1;
        while (found < count && keyOf(*rows[found]) != key)
            ++found;
        if (found < count) {
            // found is always after row, so the row moves up and row is a valid destination for
            // beginMoveRows.
            beginMoveRows(parent, int(found), int(found), parent, int(row));
            // rows[found] lands at row, and rows row to found - 1 shift down by one.
            std::rotate(rows.begin() + std::ptrdiff_t(row), rows.begin() + std::ptrdiff_t(found),
                        rows.begin() + std::ptrdiff_t(found) + 1);
            endMoveRows();
            continue;
        }
        beginInsertRows(parent, int(row), int(row));
        // Wanted nodes get their parent only when they are inserted; kept rows keep their old
        // node.
        wanted[row]->parent = node;
        rows.insert(rows.begin() + std::ptrdiff_t(row), std::move(wanted[row]));
        ++count;
        endInsertRows();
    }
    --m_changing;
}

QModelIndex FolderTreeModel::indexOf(const std::string& path)
{
    if (!FilePath::isAbsolute(path))
        return {};
    // The place nearest the folder, so that a folder in the pictures is found there and not
    // four levels down the file system.
    Node* from = m_file_system;
    // With places "/home/u" and "/home/u/Pictures", the path "/home/u/Pictures/2020" starts from
    // the longer place, and the walk begins after its path's length.
    for (const auto& top : m_root->children)
        if (top->place && isWithin(path, top->path) && (from == m_file_system || top->path.size() > from->path.size()))
            from = top.get();
    return indexBelow(from, path, from == m_file_system ? 0 : from->path.size());
}

QModelIndex FolderTreeModel::indexBelow(Node* node, const std::string& path, size_t at)
{
    while (true) {
        // Repeated slashes are skipped, so "/a//b" walks "a" then "b", and a trailing slash ends
        // the walk.
        while (at < path.size() && path[at] == '/')
            ++at;
        if (at >= path.size())
            return indexOfNode(node);
        const size_t end = path.find('/', at);
        const std::string name = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? path.size() : end;
        // Reads the node's folders only if not read yet; a folder made after that is not found
        // here until refresh.
        fetchMore(indexOfNode(node));
        // Names compare as exact bytes; a hidden, missing or non-folder name was never listed, so
        // the result is invalid.
        const auto found = std::find_if(node->children.begin(), node->children.end(),
                                        [&](const std::unique_ptr<Node>& child) { return child->name == name; });
        if (found == node->children.end())
            return {};
        node = found->get();
    }
}

QModelIndex FolderTreeModel::index(const QString& path)
{
    // QFile::encodeName converts to the file system's byte encoding, the form Node paths hold.
    return indexOf(QFile::encodeName(path).toStdString());
}

std::string FolderTreeModel::filePath(const QModelIndex& index) const
{
    return index.isValid() ? nodeOf(index)->path : std::string();
}

} // namespace tavol
