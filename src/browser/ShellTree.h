#pragma once

#include <QTreeView>

class QFileSystemModel;

namespace tavol {

// The folder tree of the navigation pane: the file system's folders from its root, read as
// branches are opened, with the user's home folder opened and in view at start. Each change of
// the current folder hands its path on through folderSelected; an entry that is not a folder of
// the file system hands nothing. User-interface thread only.
class CShellTree : public QTreeView {
    Q_OBJECT
public:
    explicit CShellTree(QWidget* parent = nullptr);

    QFileSystemModel* fileSystemModel() const { return m_model; }
    // The file-system path of an entry; empty for none or for an entry that is not a folder.
    QString GetItemPath(const QModelIndex& item) const;

signals:
    void folderSelected(const QString& path);

private:
    void revealHome();

    QFileSystemModel* m_model = nullptr;
    QString m_home;
    QMetaObject::Connection m_reveal;
};

} // namespace tavol
