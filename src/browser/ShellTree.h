#pragma once

#include <QTreeView>
#include <string>

namespace tavol {

class FolderTreeModel;

// The folder tree of the navigation pane: the file system's folders from its root, read as
// branches are opened (and read again each time one is opened), with the user's home folder
// opened and in view at start. A folder chosen in it, with the pointer, the keys or
// setCurrentIndex, hands its path on through folderSelected as the file system's bytes; a
// current entry moved because folders came or went hands nothing on, nor does no entry.
// User-interface thread only.
class CShellTree : public QTreeView {
    Q_OBJECT
public:
    explicit CShellTree(QWidget* parent = nullptr);

    FolderTreeModel* folderModel() const { return m_model; }
    // The file-system path of an entry, as bytes; empty for none.
    std::string GetItemPath(const QModelIndex& item) const;

signals:
    void folderSelected(const std::string& path);

private:
    void revealHome();

    FolderTreeModel* m_model = nullptr;
    std::string m_home;
};

} // namespace tavol
