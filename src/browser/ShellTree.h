#pragma once

#include "browser/UserPlaces.h"

#include <QTreeView>
#include <string>

class QFileSystemWatcher;

namespace tavol {

class FolderTreeModel;

// The folder tree of the navigation pane: the user's places at the top (home, pictures, desktop,
// mounted media, bookmarks), then the file system's folders from its root, read as branches are
// opened (and read again each time one is opened). It owns a watcher of the folders where media
// are mounted and of the places' configuration, and puts the places right whenever one changes,
// so a medium appears when mounted and goes when unmounted. A folder chosen in it, with the pointer, the keys or
// setCurrentIndex, hands its path on through folderSelected as the file system's bytes; a
// current entry moved because folders came or went hands nothing on, nor does no entry.
// User-interface thread only.
class CShellTree : public QTreeView {
    Q_OBJECT
public:
    // sources: where the places are read from; the user's environment unless a test says.
    explicit CShellTree(QWidget* parent = nullptr, PlaceSources sources = PlaceSources::fromEnvironment());

    FolderTreeModel* folderModel() const { return m_model; }
    // The file-system path of an entry, as bytes; empty for none.
    std::string GetItemPath(const QModelIndex& item) const;

signals:
    void folderSelected(const std::string& path);

private:
    void readPlaces();

    FolderTreeModel* m_model = nullptr;
    PlaceSources m_sources;
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace tavol
