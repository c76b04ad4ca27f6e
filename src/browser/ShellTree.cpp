#include "browser/ShellTree.h"

#include "browser/FolderTreeModel.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace tavol {

CShellTree::CShellTree(QWidget* parent)
    : QTreeView(parent), m_home(QFile::encodeName(QDir::homePath()).toStdString())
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

    revealHome();
    // A branch opened again shows the folders it holds now.
    connect(this, &QTreeView::expanded, m_model, &FolderTreeModel::refresh);
}

std::string CShellTree::GetItemPath(const QModelIndex& item) const
{
    return m_model->filePath(item);
}

void CShellTree::revealHome()
{
    const QModelIndex home = m_model->indexOf(m_home);
    if (!home.isValid())
        return;
    for (QModelIndex above = home.parent(); above.isValid(); above = above.parent())
        expand(above);
    expand(home);
    scrollTo(home, QAbstractItemView::PositionAtTop);
}

} // namespace tavol
