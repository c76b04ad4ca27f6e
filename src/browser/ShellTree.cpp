#include "browser/ShellTree.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace tavol {

CShellTree::CShellTree(QWidget* parent) : QTreeView(parent), m_home(QDir::homePath())
{
    setObjectName(QStringLiteral("1200"));
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setRootPath(QDir::rootPath());
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);

    // The new current entry is the one the user clicked or moved to with the keys.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        const QString path = GetItemPath(current);
        if (!path.isEmpty())
            emit folderSelected(path);
    });

    // The home folder and the folders above it open at once; the rows above it move while their
    // folders are read, so it is brought into view again as each of them arrives.
    revealHome();
    m_reveal = connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString above = loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + QLatin1Char('/');
        if (m_home == loaded || m_home.startsWith(above))
            scrollTo(m_model->index(m_home), QAbstractItemView::PositionAtTop);
        if (loaded == m_home)
            disconnect(m_reveal);
    });
}

QString CShellTree::GetItemPath(const QModelIndex& item) const
{
    if (!item.isValid() || !m_model->isDir(item))
        return {};
    return m_model->filePath(item);
}

void CShellTree::revealHome()
{
    const QModelIndex home = m_model->index(m_home);
    if (!home.isValid())
        return;
    for (QModelIndex above = home.parent(); above.isValid(); above = above.parent())
        expand(above);
    expand(home);
    scrollTo(home, QAbstractItemView::PositionAtTop);
}

} // namespace tavol
