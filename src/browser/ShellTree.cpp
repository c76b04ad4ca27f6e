#include "browser/ShellTree.h"

#include "browser/FolderTreeModel.h"

#include "platform/FilePath.h"

#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace tavol {

CShellTree::CShellTree(QWidget* parent, PlaceSources sources)
    : QTreeView(parent), m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("1200"));
    m_model = new FolderTreeModel(this);
    setModel(m_model);
    header()->hide();
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);

    // The new current entry is the one the user chose; one that moved while the model removed
    // or inserted rows (a folder renamed or deleted) was not chosen and changes no strip.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_model->isChanging())
            return;
        const std::string path = GetItemPath(current);
        if (!path.empty())
            emit folderSelected(path);
    });

    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &CShellTree::readPlaces);
    readPlaces();
    scrollToTop();
    // A branch opened again shows the folders it holds now.
    connect(this, &QTreeView::expanded, m_model, &FolderTreeModel::refresh);
}

std::string CShellTree::GetItemPath(const QModelIndex& item) const
{
    return m_model->filePath(item);
}

void CShellTree::readPlaces()
{
    m_model->setPlaces(UserPlaces::read(m_sources));
    // A folder that did not exist when watching began (the user's own under /media, made with
    // the first medium) is watched from the time it does; one gone has left the watcher itself.
    QStringList missing;
    const QStringList watched = m_watcher->directories();
    for (const std::string& path : UserPlaces::watchedPaths(m_sources)) {
        const QString name = FilePath::display(path);
        if (FilePath::isFolder(path) && !watched.contains(name))
            missing.push_back(name);
    }
    if (!missing.isEmpty())
        m_watcher->addPaths(missing);
}

} // namespace tavol
