/*
 * Builds the dock pane around a single thumbnail strip and brings it back docked on request.
 */
#include "browser/ThumbBar.h"

#include "browser/ThumbWnd.h"

#include <QVBoxLayout>

namespace tavol {

CThumbBar::CThumbBar(QWidget* parent) : QDockWidget(QStringLiteral("Thumbnail"), parent)
{
    setObjectName(QStringLiteral("14500"));
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(5, 5, 5, 5);
    m_strip = new CThumbWnd(client);
    layout->addWidget(m_strip);
    setWidget(client);
}

void CThumbBar::showDocked()
{
    // Docked again before show, so a pane that floats reappears in its dock rather than as a
    // separate window.
    if (isFloating())
        setFloating(false);
    show();
    raise();
}

} // namespace tavol
