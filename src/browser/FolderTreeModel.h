#pragma once

#include "browser/UserPlaces.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <string>
#include <vector>

namespace tavol {

// The folders of the file system as a tree, for the folder tree of the navigation pane: the
// user's places first (each a folder shown under its place's name), then the root "/", and under
// each entry its folders, read with opendir/readdir the first time the entry is opened. Hidden folders (a name starting with a dot) are left out; entries
// are sorted as the thumbnail strip sorts files (FolderListing::namesInOrder).
//
// A path is the file system's bytes: an entry keeps its name as bytes and hands its path on as
// bytes, so a folder whose name is not UTF-8 is listed and reaches the strip unchanged; only the
// name shown is decoded, with replacement characters where the bytes are not UTF-8.
//
// The file system is not watched: refresh reads an opened entry again (the tree does so each
// time the user opens a branch). User-interface thread only.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Puts these places above the root, in this order: places gone are removed with their
    // branches, new ones inserted, the others kept as they are (opened, current).
    void setPlaces(const std::vector<Place>& places);
    // The top entry of the file system's root, below the places.
    QModelIndex fileSystemRoot() const;
    // Whether an entry is one of the places.
    bool isPlace(const QModelIndex& index) const;

    // The entry of an absolute folder path given as bytes, reading the folders above it as
    // needed: under the place that holds it most closely, else under the root; invalid when it
    // is not a listed folder (hidden, missing, not a folder).
    QModelIndex indexOf(const std::string& path);
    // The same for a path as Qt spells it, encoded to the file system's bytes.
    QModelIndex index(const QString& path);
    // The path of an entry as the file system's bytes; empty for none.
    std::string filePath(const QModelIndex& index) const;

    // Reads an opened entry's folders again: the ones gone are removed, the new ones inserted,
    // the others kept with their branches.
    void refresh(const QModelIndex& parent);
    // True while rows are being removed or inserted: a current entry that moves then was moved
    // by the file system, not chosen.
    bool isChanging() const { return m_changing > 0; }

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(Node* node) const;
    QModelIndex indexBelow(Node* node, const std::string& path, size_t at);
    // Makes rows [0, count) of node the wanted ones, in their order, keeping each row whose path
    // and name are wanted again (with its branch) and moving it where it now belongs.
    void syncRows(Node* node, size_t count, std::vector<std::unique_ptr<Node>> wanted);

    std::unique_ptr<Node> m_root;
    Node* m_file_system = nullptr;
    QIcon m_folder_icon;
    QIcon m_home_icon;
    QIcon m_drive_icon;
    QIcon m_desktop_icon;
    int m_changing = 0;
};

} // namespace tavol
