/*
 * Builds the main frame's dock panes: a navigation bar holding the folder tree, and a thumbnail
 * bar. When both exist, the tree's folder selection is connected to the strip. The navigation pane
 * must be made before the thumbnail pane for that connection to be made. showFolder routes a
 * folder through the tree when the tree can select it, keeping both panes on the same folder.
 */
#include "app/FramePanes.h"

#include "app/OutlookBar.h"
#include "browser/ShellTree.h"
#include "browser/ThumbBar.h"
#include "browser/FolderTreeModel.h"
#include "browser/ThumbWnd.h"
#include "browser/ThumbnailCache.h"

#include <QMainWindow>

namespace tavol {

namespace {
constexpr int kNavigationWidth = 250;
}

void FramePanes::createNavigationPane(QMainWindow& frame, bool animated)
{
    m_navigation = new COutlookBar(QStringLiteral("Shortcuts"), &frame);
    m_navigation->setObjectName(QStringLiteral("185"));
    m_navigation->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_navigation->setAnimation(animated);
    m_tree = new CShellTree(m_navigation);
    m_navigation->addPage(m_tree, QStringLiteral("Folders"));
    frame.addDockWidget(Qt::LeftDockWidgetArea, m_navigation);
    frame.resizeDocks({m_navigation}, {kNavigationWidth}, Qt::Horizontal);
}

void FramePanes::createThumbnailPane(QMainWindow& frame, const std::string& cacheRoot)
{
    m_thumbnails = new CThumbBar(&frame);
    if (!cacheRoot.empty())
        m_thumbnails->strip()->setCache(std::make_shared<ThumbnailCache>(cacheRoot));
    frame.addDockWidget(Qt::TopDockWidgetArea, m_thumbnails);
    // The tree is wired only if the navigation pane already exists.
    if (m_tree)
        QObject::connect(m_tree, &CShellTree::folderSelected, m_thumbnails->strip(), &CThumbWnd::ShowFolder);
}

void FramePanes::showFolder(const std::string& folder)
{
    if (!m_thumbnails || folder.empty())
        return;
    if (m_tree) {
        const QModelIndex entry = m_tree->folderModel()->indexOf(folder);
        if (entry.isValid()) {
            // Every ancestor is expanded so the entry can be scrolled into view.
            for (QModelIndex above = entry.parent(); above.isValid(); above = above.parent())
                m_tree->expand(above);
            m_tree->scrollTo(entry);
            // When the entry is already current, setting it again hands the strip nothing, so the
            // strip is shown the folder directly below.
            if (m_tree->currentIndex() != entry) {
                m_tree->setCurrentIndex(entry); // the tree hands it to the strip
                return;
            }
        }
    }
    m_thumbnails->strip()->ShowFolder(folder);
}

std::string FramePanes::shownFolder() const
{
    return m_thumbnails ? m_thumbnails->strip()->currentFolder() : std::string();
}

void FramePanes::showThumbnailPane()
{
    if (m_thumbnails)
        m_thumbnails->showDocked();
}

} // namespace tavol
