/*
 * Lists the MDI area's subwindows by title, each item carrying its window as a QObject pointer
 * under Qt::UserRole, so activating and closing act on that window and not on a title two windows
 * may share. The constructor builds the list and buttons, then fills the list once with reload.
 * Activate and a double-click activate the current item and accept, OK only accepts, and Close
 * Window(s) closes the selected windows and refills the list while the dialog stays open.
 */
#include "app/WindowsDialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavol {

CWindowsDialog::CWindowsDialog(QMdiArea* area, QWidget* parent)
    : QDialog(parent), m_area(area), m_list(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Windows"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto* activate = new QPushButton(QStringLiteral("&Activate"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* close = new QPushButton(QStringLiteral("&Close Window(s)"), this);
    // As the default button, Activate is what Enter presses: the current item is activated and the
    // dialog accepted.
    activate->setDefault(true);
    connect(activate, &QPushButton::clicked, this, [this] {
        activateSelected();
        accept();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        activateSelected();
        accept();
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &CWindowsDialog::closeSelected);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(activate);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    reload();
}

void CWindowsDialog::reload()
{
    m_list->clear();
    if (!m_area)
        return;
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        auto* item = new QListWidgetItem(window->windowTitle(), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(window));
        // The window already active starts as the current item, so Activate at once keeps it.
        if (window == m_area->currentSubWindow())
            m_list->setCurrentItem(item);
    }
}

void CWindowsDialog::activateSelected()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !m_area)
        return;
    // An item whose stored object is not a QMdiSubWindow gives null here and nothing is activated.
    if (auto* window = qobject_cast<QMdiSubWindow*>(item->data(Qt::UserRole).value<QObject*>()))
        m_area->setActiveSubWindow(window);
}

void CWindowsDialog::closeSelected()
{
    // Pointers are taken before any close, since closing can delete windows; a QPointer turns null
    // when its window is deleted, and the loop below skips it.
    std::vector<QPointer<QMdiSubWindow>> chosen;
    for (QListWidgetItem* item : m_list->selectedItems())
        chosen.emplace_back(qobject_cast<QMdiSubWindow*>(item->data(Qt::UserRole).value<QObject*>()));
    for (const auto& window : chosen)
        if (window)
            window->close();
    // Closed windows are deleted later; list only those still open.
    m_list->clear();
    if (!m_area)
        return;
    for (QMdiSubWindow* window : m_area->subWindowList()) {
        // A chosen window still visible after close() was not closed and stays listed; an unchosen
        // window is always listed.
        const bool gone = std::any_of(chosen.begin(), chosen.end(), [window](const QPointer<QMdiSubWindow>& c) {
            return c == window && !window->isVisible();
        });
        if (gone)
            continue;
        auto* item = new QListWidgetItem(window->windowTitle(), m_list);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(window));
    }
}

} // namespace tavol
