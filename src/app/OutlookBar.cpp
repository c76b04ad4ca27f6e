/*
 * Builds a dock pane whose client stacks the pages above a column of checkable buttons. An
 * exclusive button group files each button under its page's index, so a click reaches
 * setCurrentPage with that index. setCurrentPage switches the stack and checks the matching
 * button. When animation is on, it also starts a slide of the new page, held in m_slide until the
 * slide stops.
 */
#include "app/OutlookBar.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QButtonGroup>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavol {

namespace {
constexpr int kSlideMs = 150;
}

COutlookBar::COutlookBar(const QString& caption, QWidget* parent) : QDockWidget(caption, parent)
{
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(client);
    layout->addWidget(m_pages, 1);
    m_buttons = new QVBoxLayout;
    m_buttons->setSpacing(0);
    layout->addLayout(m_buttons);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // idClicked carries the id given in addPage, which is the page's index in the stack.
    connect(m_group, &QButtonGroup::idClicked, this, &COutlookBar::setCurrentPage);
    setWidget(client);
    // Its name among the bars and panes is not its caption.
    toggleViewAction()->setText(QStringLiteral("Outlook Bar"));
}

int COutlookBar::addPage(QWidget* widget, const QString& name)
{
    const int index = m_pages->addWidget(widget);
    auto* button = new QToolButton(this);
    button->setText(name);
    button->setCheckable(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_group->addButton(button, index);
    m_buttons->addWidget(button);
    // The stack makes its first added widget current, so only the first button starts checked.
    button->setChecked(index == m_pages->currentIndex());
    return index;
}

int COutlookBar::pageCount() const
{
    return m_pages->count();
}

int COutlookBar::currentPage() const
{
    return m_pages->currentIndex();
}

QToolButton* COutlookBar::pageButton(int index) const
{
    // Each page's button is in the group under the page's index.
    return qobject_cast<QToolButton*>(m_group->button(index));
}

void COutlookBar::setCurrentPage(int index)
{
    // Out-of-range and already-current indexes do nothing, so a click on the checked button starts
    // no slide.
    if (index < 0 || index >= pageCount() || index == currentPage())
        return;
    // A slide still running is stopped first; because it was started DeleteWhenStopped it deletes
    // itself, and the QPointer turns null.
    if (m_slide)
        m_slide->stop();
    m_pages->setCurrentIndex(index);
    if (QToolButton* button = pageButton(index))
        button->setChecked(true);
    QWidget* page = m_pages->currentWidget();
    // A hidden page is not animated; the stack alone places it.
    if (m_animated && page->isVisible()) {
        // The new page slides up from the page buttons into its place.
        m_slide = new QPropertyAnimation(page, "pos", this);
        m_slide->setDuration(kSlideMs);
        // Example: in a stack 300 pixels high the page starts at (0, 300), just below the stack's
        // bottom, and reaches (0, 0) in 150 ms.
        m_slide->setStartValue(QPoint(0, m_pages->height()));
        m_slide->setEndValue(QPoint(0, 0));
        m_slide->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

bool COutlookBar::isAnimating() const
{
    return m_slide && m_slide->state() == QAbstractAnimation::Running;
}

} // namespace tavol
