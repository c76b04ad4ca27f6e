#include "app/FramePanes.h"

#include "app/OutlookBar.h"
#include "browser/ShellTree.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"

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

void FramePanes::createThumbnailPane(QMainWindow& frame)
{
    m_thumbnails = new CThumbBar(&frame);
    frame.addDockWidget(Qt::TopDockWidgetArea, m_thumbnails);
    if (m_tree)
        QObject::connect(m_tree, &CShellTree::folderSelected, m_thumbnails->strip(), &CThumbWnd::ShowFolder);
}

void FramePanes::showThumbnailPane()
{
    if (m_thumbnails)
        m_thumbnails->showDocked();
}

} // namespace tavol
