/*
 * Sets up the main window in LoadFrame after construction: a tabbed document area with a list
 * button, two menu sets swapped on whether a composition window is active, the Standard toolbar,
 * status panes, context menus, accelerators, the panes and the saved layout. Commands from
 * actions, shortcuts and context menus all go through routeCommand, which walks commandChain from
 * the active view out to the application and does nothing while output runs. A 250 ms timer
 * re-polls command states, lock indicators and titles. Documents are opened, saved and closed only
 * through the template handed to setDocTemplate.
 */
#include "app/MainFrame.h"

#include "app/AppLook.h"
#include "app/ChildFrame.h"
#include "app/CommandRouter.h"
#include "app/DocTemplate.h"
#include "app/FrameSettings.h"
#include "app/InfoDlg.h"
#include "app/KeyLockState.h"
#include "app/MenuResources.h"
#include "app/MsgDlg.h"
#include "app/OutputSettings.h"
#include "app/Profile.h"
#include "app/ProofSettingsStore.h"
#include "app/WindowsDialog.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"
#include "browser/ThumbnailCache.h"
#include "browser/UserPlaces.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "view/TavolView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace tavol {

// m_settings is initialised before m_app_look because it is declared first; the look is read here
// and applied only in LoadFrame. The lambdas give the helpers callbacks into this frame: actions
// route their command, menus get a refresh and the Bars menu filler, and new user toolbars raise
// toolbarCreated.
CMainFrame::CMainFrame(CProfile& profile, MessageService& messages)
    : m_messages(messages),
      m_settings(profile), m_app_look(m_settings.applicationLook()),
      m_actions(*this, [this](int id) { routeCommand(id); }),
      m_menus(*this, m_actions, [this] { refreshCommandUI(); }, [this](QMenu* menu) { fillBarsMenu(menu); }),
      m_user_toolbars(*this, profile, m_actions, [this](QToolBar* toolbar) { emit toolbarCreated(toolbar); }),
      m_wait(*this), m_output(*this)
{
    m_closing = false;
}

CMainFrame::~CMainFrame()
{
    // The folder shown now is what restorePictureFolder finds on the next start.
    m_settings.setPictureFolder(m_panes.shownFolder());
    m_settings.saveOnExit();
    // The windows go while this frame is still whole, and without telling it.
    if (m_template)
        m_template->disconnect(this);
    if (m_mdi) {
        m_mdi->removeEventFilter(this);
        m_mdi->disconnect(this);
        delete m_mdi;
    }
}

void CMainFrame::restorePictureFolder()
{
    // The first start has no folder of its own yet (nor has one whose folder has gone since):
    // the user's pictures are where a new user looks first.
    std::string folder = m_settings.pictureFolder();
    if (!FilePath::isFolder(folder))
        folder = UserPlaces::picturesFolder(PlaceSources::fromEnvironment());
    if (!folder.empty())
        m_panes.showFolder(folder);
}

void CMainFrame::showPictureFolder(const std::string& folder)
{
    m_panes.showFolder(folder);
}

void CMainFrame::addPictureFromStrip(const std::string& path)
{
    // While output runs it holds the composition, as it holds every command.
    if (m_output.running())
        return;
    // With no composition window open, a new empty composition is opened first. If that still
    // leaves no active view (no template, or the open failed), the picture is dropped.
    if (!activeView() && m_template)
        m_template->OpenDocumentFile({});
    if (CTavolView* view = activeView())
        view->addPictures({path});
}

QAction* CMainFrame::commandAction(int id) const
{
    return m_actions.find(id);
}

// Call once after construction, before the frame is shown; the shown code returns true in every
// case. The panes are made before the saved layout is restored, and the idle timer is started
// last.
bool CMainFrame::LoadFrame()
{
    setWindowTitle(QStringLiteral("Ombrelay"));
    setObjectName(QStringLiteral("MainFrame"));
    // Customize... is made before the menus are built, since the Bars menu adds this action.
    m_actions.make(ID_VIEW_CUSTOMIZE, QStringLiteral("Customize..."));

    // The look is applied as the look command applies it, stored value included.
    OnApplicationLook(m_app_look);

    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setDocumentMode(true);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setTabPosition(QTabWidget::North);
    m_mdi->setTabShape(QTabWidget::Rounded);
    setCentralWidget(m_mdi);
    // The list button is a child of the area, not of the tab bar, so arrangeTabs places it by hand
    // at the right edge. It stays hidden until a tab exists.
    m_document_list = new QToolButton(m_mdi);
    m_document_list->setObjectName(QStringLiteral("documentList"));
    m_document_list->setArrowType(Qt::DownArrow);
    m_document_list->setAutoRaise(true);
    m_document_list->setToolTip(QStringLiteral("Active Files"));
    m_document_list->setPopupMode(QToolButton::InstantPopup);
    auto* documentMenu = new QMenu(m_document_list);
    // Rebuilt at every opening, so the entries follow windows opened, closed or renamed. The
    // checked entry is the one activeChild reports, which can be the last active window even while
    // the area reports none.
    connect(documentMenu, &QMenu::aboutToShow, this, [this, documentMenu] {
        documentMenu->clear();
        for (QMdiSubWindow* window : m_mdi->subWindowList()) {
            QAction* item = documentMenu->addAction(window->windowTitle());
            item->setCheckable(true);
            item->setChecked(window == activeChild());
            connect(item, &QAction::triggered, m_mdi, [this, window] { m_mdi->setActiveSubWindow(window); });
        }
    });
    m_document_list->setMenu(documentMenu);
    m_document_list->hide();
    m_mdi->installEventFilter(this);
    // A null window (focus left the area) fails the cast and keeps the last composition in
    // m_current, which activeChild falls back on.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* child = dynamic_cast<CChildFrame*>(window))
            m_current = child;
        arrangeTabs();
        showMenuSet();
        updateTitle();
        updatePagePane();
        refreshCommandUI();
    });

    // Menu bar.
    menuBar()->setObjectName(QString::number(ID_VIEW_MENUBAR));
    // Both sets are built once; showMenuSet swaps which one the bar holds instead of rebuilding
    // menus.
    m_menus_without_document = m_menus.buildMenus(menuWithoutDocument());
    m_menus_with_document = m_menus.buildMenus(menuWithDocument());
    m_showing_document_menus = true; // forces the first showMenuSet to fill the bar
    showMenuSet();

    // "Standard" toolbar.
    m_toolbar = new QToolBar(QStringLiteral("Standard"), this);
    m_toolbar->setObjectName(QString::number(ID_VIEW_TOOLBAR));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setContentsMargins(1, 1, 1, 1);
    m_toolbar->setMovable(true);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    // Save is made here. New, Open, Undo and Redo below are used without a null check, so their
    // actions must already exist from building the menu bar.
    m_actions.make(ID_FILE_SAVE, QStringLiteral("&Save\tCtrl+S"));
    commandAction(ID_FILE_NEW)->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    commandAction(ID_FILE_OPEN)->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    commandAction(ID_FILE_SAVE)->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The theme's arrows where it has them; the style's own otherwise.
    commandAction(ID_EDIT_UNDO)->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), style()->standardIcon(QStyle::SP_ArrowBack)));
    commandAction(ID_EDIT_REDO)->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), style()->standardIcon(QStyle::SP_ArrowForward)));
    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE})
        m_toolbar->addAction(commandAction(id));
    m_toolbar->addSeparator();
    for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO})
        m_toolbar->addAction(commandAction(id));
    // The Standard toolbar gets its customise button here; user toolbars made later get theirs
    // through toolbarCreated.
    m_user_toolbars.addCustomizeButton(m_toolbar);

    connect(this, &CMainFrame::toolbarCreated, this,
            [this](QToolBar* toolbar) { m_user_toolbars.addCustomizeButton(toolbar); });

    // Status bar: message pane, the page shown, then the CAP, NUM and SCRL indicators.
    statusBar()->setObjectName(QString::number(ID_VIEW_STATUS_BAR));
    m_page_pane = new QLabel(this);
    m_page_pane->setObjectName(QStringLiteral("pagePane"));
    m_page_pane->setAlignment(Qt::AlignCenter);
    // Wide enough for three-digit page numbers plus padding, so the pane keeps its width as the
    // text changes.
    m_page_pane->setMinimumWidth(m_page_pane->fontMetrics().horizontalAdvance(QStringLiteral("Page 000 of 000")) + 8);
    statusBar()->addPermanentWidget(m_page_pane);
    const std::pair<int, const char*> indicators[] = {
        {ID_INDICATOR_CAPS, "CAP"}, {ID_INDICATOR_NUM, "NUM"}, {ID_INDICATOR_SCRL, "SCRL"}};
    for (const auto& [id, text] : indicators) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::number(id));
        // The text is kept as a property so refreshIndicators can show it when the lock is on and
        // blank it when off. Every indicator is sized for the widest text, SCRL.
        label->setProperty("indicatorText", QString::fromLatin1(text));
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        label->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(label);
        // Kept by command id for indicator() and refreshIndicators.
        m_indicators[id] = label;
    }
    // When a temporary message ends, or showProgress is given an empty text, the idle prompt is
    // put back.
    connect(statusBar(), &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->showMessage(idlePrompt());
    });
    statusBar()->showMessage(idlePrompt());

    addContextMenu(kContextMenuName, contextMenu());
    addContextMenu(kPageListMenuName, pageListMenu());

    // Accelerators.
    for (const Accelerator& accelerator : acceleratorTable()) {
        // Each accelerator goes through routeCommand like its menu item, so running output blocks
        // it too. WindowShortcut makes it fire only while this window is the active one.
        auto* shortcut = new QShortcut(accelerator.keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        const int id = accelerator.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] { routeCommand(id); });
    }

    // Bars dock on every side; the left side is kept for the navigation pane, the top and
    // bottom for the thumbnail pane.
    setDockNestingEnabled(true);
    // Giving both left corners to the left area lets the navigation pane run the full height,
    // while the top and bottom docks stop at it.
    setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);

    // The panes exist before the saved layout is restored, so their places come back.
    m_panes.createNavigationPane(*this, m_settings.outlookAnimation());
    m_panes.createThumbnailPane(*this, ThumbnailCache::defaultRoot());
    // Connected only when the thumbnail pane was made; a picture activated in its strip is added
    // to a composition.
    if (CThumbBar* pane = m_panes.thumbnailPane())
        connect(pane->strip(), &CThumbWnd::pictureActivated, this, &CMainFrame::addPictureFromStrip);

    // User toolbars are recreated before restoreState, so the saved positions have bars to apply
    // to.
    m_user_toolbars.restore();
    // Stored as Base64 text by closeEvent. An empty string, as on the first start, keeps the
    // default layout.
    const std::string state = m_settings.windowState();
    if (!state.empty())
        restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));

    m_idle = new QTimer(this);
    // Polling keeps command states and the CAP, NUM and SCRL labels current within a quarter
    // second, without hooks on every change.
    m_idle->setInterval(250);
    connect(m_idle, &QTimer::timeout, this, [this] {
        refreshCommandUI();
        refreshIndicators();
        // A change made outside the history (a picture given on the command line) shows too.
        if (m_template && m_template->refreshTitles())
            updateTitle();
    });
    m_idle->start();

    resize(1200, 800);
    updateTitle();
    refreshCommandUI();
    refreshIndicators();
    return true;
}

void CMainFrame::arrangeTabs()
{
    // The tab bar is the area's own child and can only be found by searching. Without one, the
    // list button stays hidden and nothing else is arranged.
    auto* tabs = m_mdi ? m_mdi->findChild<QTabBar*>() : nullptr;
    m_document_list->setVisible(tabs && tabs->count() > 0);
    if (!tabs)
        return;
    tabs->setExpanding(false);
    tabs->setElideMode(Qt::ElideRight);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setTabIcon(i, QIcon()); // tabs carry no document icon
        // Close buttons sit on either side depending on the style, so both sides are checked.
        for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = tabs->tabButton(i, side))
                button->setVisible(i == tabs->currentIndex());
    }
    // The tabs end where the document list button begins.
    const int buttonWidth = m_document_list->sizeHint().width();
    // Example: an area 800 wide with a button 24 wide lets the tabs take at most 776, and puts the
    // button at x 776, as tall as the tab bar but at least 16.
    tabs->setMaximumWidth(std::max(0, m_mdi->width() - buttonWidth));
    m_document_list->setGeometry(m_mdi->width() - buttonWidth, 0, buttonWidth, std::max(tabs->height(), 16));
    m_document_list->raise();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Deferred with a zero timer so that arrangeTabs sees the new width after the area has laid
    // itself out. The event itself is passed on unchanged.
    if (watched == m_mdi && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, [this] { arrangeTabs(); });
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::setDocTemplate(CDocTemplate* docTemplate)
{
    m_template = docTemplate;
    if (m_template)
        connect(m_template, &CDocTemplate::frameDestroying, this, [this](CChildFrame* frame) {
            if (m_current == frame)
                m_current = nullptr;
        });
    if (m_template)
        connect(m_template, &CDocTemplate::framesChanged, this, [this] {
            QTimer::singleShot(0, this, [this] { arrangeTabs(); }); // once the tabs follow
            showMenuSet();
            updateTitle();
            updatePagePane();
            refreshCommandUI();
        });
}

QList<QMenu*> CMainFrame::menuBarMenus() const
{
    return m_showing_document_menus ? m_menus_with_document : m_menus_without_document;
}

void CMainFrame::showMenuSet()
{
    const bool withDocument = activeChild() != nullptr;
    // The bar is rebuilt only when the presence of an active composition window differs from the
    // set shown, or when the bar is empty.
    if (withDocument == m_showing_document_menus && !menuBar()->actions().isEmpty())
        return;
    m_showing_document_menus = withDocument;
    // clear() only detaches the menus; they stay in the two lists and are added again below.
    menuBar()->clear();
    for (QMenu* menu : menuBarMenus())
        menuBar()->addMenu(menu);
}

void CMainFrame::updateTitle()
{
    // Example: a child titled "Album" gives "Ombrelay - Album"; with no child, only the product
    // name.
    QString title = QStringLiteral("Ombrelay");
    if (CChildFrame* child = activeChild())
        title += QStringLiteral(" - ") + child->windowTitle();
    setWindowTitle(title);
}

void CMainFrame::fillBarsMenu(QMenu* menu)
{
    // Cleared first, so refilling the same menu does not duplicate entries. The order is the
    // Standard toolbar, user toolbars, every dock widget, then Customize...
    menu->clear();
    for (QToolBar* bar : allToolbars())
        menu->addAction(bar->toggleViewAction());
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        menu->addAction(dock->toggleViewAction());
    menu->addSeparator();
    menu->addAction(commandAction(ID_VIEW_CUSTOMIZE));
}

QMenu* CMainFrame::createPopupMenu()
{
    // Replaces Qt's default menu for bars and docks with the same list as the Bars menu; the
    // caller owns the returned menu.
    auto* menu = new QMenu(this);
    fillBarsMenu(menu);
    return menu;
}

QToolBar* CMainFrame::CreateUserToolbar(const QString& name)
{
    return m_user_toolbars.create(name);
}

bool CMainFrame::DeleteUserToolbar(QToolBar* toolbar)
{
    return m_user_toolbars.remove(toolbar);
}

void CMainFrame::addCommandToToolbar(QToolBar* toolbar, int id)
{
    m_user_toolbars.addCommand(toolbar, id);
}

std::vector<QToolBar*> CMainFrame::userToolbars() const
{
    return m_user_toolbars.bars();
}

std::vector<QToolBar*> CMainFrame::allToolbars() const
{
    std::vector<QToolBar*> out;
    if (m_toolbar)
        out.push_back(m_toolbar);
    for (QToolBar* bar : userToolbars())
        out.push_back(bar);
    return out;
}

QLabel* CMainFrame::indicator(int id) const
{
    const auto found = m_indicators.find(id);
    // Null for any id that is not one of the three indicators.
    return found == m_indicators.end() ? nullptr : found->second;
}

void CMainFrame::refreshIndicators()
{
    // Each call reads the lock states afresh.
    const std::pair<int, bool> states[] = {{ID_INDICATOR_CAPS, KeyLockState::capsLock()},
                                           {ID_INDICATOR_NUM, KeyLockState::numLock()},
                                           {ID_INDICATOR_SCRL, KeyLockState::scrollLock()}};
    for (const auto& [id, on] : states)
        if (QLabel* label = indicator(id))
            label->setText(on ? label->property("indicatorText").toString() : QString());
}

CChildFrame* CMainFrame::activeChild() const
{
    if (!m_mdi)
        return nullptr;
    if (auto* current = dynamic_cast<CChildFrame*>(m_mdi->currentSubWindow()))
        return current;
    // The area reports no window while the focus is outside every composition window (on a
    // toolbar, in a dialog); the one last activated is still the one the commands are for.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Falls back to m_current first, then to the most recently activated visible composition
    // window; hidden windows are skipped.
    if (m_current && !m_current->isHidden())
        return m_current;
    // ActivationHistoryOrder lists the most recently activated window last, so walking it
    // backwards finds the newest one first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (auto* child = dynamic_cast<CChildFrame*>(*it); child && !child->isHidden())
            return child;
    return nullptr;
}

CTavolView* CMainFrame::activeView() const
{
    CChildFrame* child = activeChild();
    return child ? child->GetActiveView() : nullptr;
}

CTavolDoc* CMainFrame::activeDocument() const
{
    CChildFrame* child = activeChild();
    return child ? child->GetDocument() : nullptr;
}

std::vector<CommandTarget*> CMainFrame::commandChain() const
{
    // Rebuilt on every call, so the route follows the current window. With no composition window,
    // only this frame and the application remain.
    std::vector<CommandTarget*> chain;
    if (CChildFrame* child = activeChild()) {
        if (CTavolView* view = child->GetActiveView())
            chain.push_back(view);
        if (m_template)
            if (CommandTarget* commands = m_template->commandsFor(child->GetDocument()))
                chain.push_back(commands);
        chain.push_back(child);
    }
    // const_cast because the chain holds mutable targets while this accessor is const.
    chain.push_back(const_cast<CMainFrame*>(this));
    if (m_app)
        chain.push_back(m_app);
    return chain;
}

CmdUI CMainFrame::commandUI(int id) const
{
    return CommandRouter::update(commandChain(), id);
}

bool CMainFrame::routeCommand(int id)
{
    // A command now could close the composition the output holds, or start output within output.
    if (m_output.running())
        return false;
    const bool handled = CommandRouter::route(commandChain(), id);
    // Refreshed right after the command, so items reflect its effect without waiting for the idle
    // timer.
    refreshCommandUI();
    return handled;
}

void CMainFrame::refreshCommandUI()
{
    m_actions.refresh(commandChain());
}

void CMainFrame::setRecentFileNames(const std::vector<std::string>& names)
{
    // Four recent-file actions are kept. Names fill the first ones; with no names, the first stays
    // visible as a "Recent File" placeholder. Example: two names give "&1 a" and "&2 b" visible
    // with items 3 and 4 hidden; names beyond four are ignored.
    for (int i = 0; i < 4; ++i) {
        QAction* action = m_actions.make(ID_FILE_MRU_FILE1 + i, QString());
        if (i < int(names.size())) {
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(names[size_t(i)])));
            action->setVisible(true);
        } else if (i == 0) {
            action->setText(QStringLiteral("Recent File"));
            action->setVisible(true);
        } else {
            action->setVisible(false);
        }
    }
    refreshCommandUI();
}

void CMainFrame::OnApplicationLook(int id)
{
    // The wait cursor covers the look change, and the frame repaints at once. The id is stored in
    // the settings, so LoadFrame applies it on the next start.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_app_look = id;
    AppLook::apply(id, *this);
    update();
    repaint();
    m_settings.setApplicationLook(id);
    QApplication::restoreOverrideCursor();
}

// Returns false for any id not handled here, so the router tries the next target.
// ID_VIEW_CAPTION_BAR only re-runs the layout, and ID_WINDOW_NEW opens one more window on the
// active document.
bool CMainFrame::OnCmdMsg(int id)
{
    if (ActionSet::isLook(id)) {
        OnApplicationLook(id);
        return true;
    }
    switch (id) {
    case ID_VIEW_CAPTION_BAR:
        if (layout())
            layout()->activate();
        return true;
    case ID_VIEW_CUSTOMIZE:
        m_user_toolbars.showDialog();
        return true;
    case ID_WINDOW_MANAGER: {
        // Both dialogs are modal and live on the stack only while exec runs; the web address is
        // read from the settings each time.
        CWindowsDialog dialog(m_mdi, this);
        dialog.exec();
        return true;
    }
    case ID_HELP_INFO: {
        const std::string address = m_settings.webAddress();
        CInfoDlg dialog(QString::fromStdString(address), this);
        dialog.exec();
        return true;
    }
    case ID_WINDOW_NEW:
        if (m_template && activeDocument())
            m_template->CreateNewFrame(activeDocument());
        return true;
    case ID_VIEW_STATUS_BAR:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case ID_VIEW_TOOLBAR:
        if (m_toolbar)
            m_toolbar->setVisible(!m_toolbar->isVisible());
        return true;
    default:
        return false;
    }
}

bool CMainFrame::OnUpdateCmdUI(int id, CmdUI& ui)
{
    // Mirrors OnCmdMsg case by case: each id handled there is claimed here with its state, and
    // others return false so later targets decide. Looks are radio items, with the current look
    // checked.
    if (ActionSet::isLook(id)) {
        ui.enabled = true;
        ui.radio = true;
        ui.checked = id == m_app_look;
        return true;
    }
    switch (id) {
    case ID_VIEW_CAPTION_BAR:
    case ID_VIEW_CUSTOMIZE:
    case ID_WINDOW_MANAGER:
    case ID_HELP_INFO:
        ui.enabled = true;
        return true;
    case ID_WINDOW_NEW:
        ui.enabled = activeDocument() != nullptr;
        return true;
    case ID_VIEW_STATUS_BAR:
        ui.enabled = true;
        // isHidden rather than isVisible, so the check follows the bar's own setting even while
        // the frame itself is not shown.
        ui.checked = !statusBar()->isHidden();
        return true;
    case ID_VIEW_TOOLBAR:
        ui.enabled = m_toolbar != nullptr;
        ui.checked = m_toolbar && !m_toolbar->isHidden();
        return true;
    default:
        return false;
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // m_closing becomes true only once the close goes ahead; a refused close leaves it false.
    m_closing = false;
    bool anyChanged = false;
    if (m_template)
        for (CTavolDoc* document : m_template->documents()) {
            // Words still being typed count: they are taken in before the question.
            document->finishPendingEdit();
            anyChanged = anyChanged || document->getChanged();
        }
    if (anyChanged) {
        // Yes quits without saving; Save saves every changed composition first and quits only
        // when all of them were written.
        const MessageAnswer answer =
            m_messages.showMessage("Composition have been changed, quit anyway ?", MessageButtons::YesNoSave, "Confirmation");
        // Save without a template counts as not saved. The first changed document that fails to
        // save stops the loop and keeps the program open.
        bool saved = answer == MessageAnswer::Save && m_template;
        if (saved)
            for (CTavolDoc* document : m_template->documents())
                if (document->getChanged() && !m_template->DoSave(document, false)) {
                    saved = false;
                    break;
                }
        // Example: No, or Save with a failed write, ignores the event; Yes, or Save with every
        // changed document written, goes on.
        if (answer != MessageAnswer::Yes && !saved) {
            event->ignore();
            return;
        }
    }
    // Set before the documents close, so isClosingAll already reports the close while their
    // windows go.
    m_closing = true;
    // Saved as Base64 text for LoadFrame to restore at the next start.
    m_settings.setWindowState(saveState().toBase64().toStdString());
    if (m_template)
        m_template->CloseAllDocuments();
    m_user_toolbars.closeDialog();
    event->accept();
}

} // namespace tavol

namespace tavol {

CustomizeDialog* CMainFrame::customizeDialog() const
{
    return m_user_toolbars.dialog();
}

void CMainFrame::addContextMenu(const std::string& name, std::vector<MenuItem> items)
{
    // The items' actions exist from now on, like those of the menu bar.
    m_menus.makeActions(items);
    // A second menu with the same name replaces the first.
    m_context_menus[name] = std::move(items);
}

void CMainFrame::showContextMenu(const char* name, const QPoint& globalPosition, CTavolView* view)
{
    // A null name is looked up as the empty name. Nothing is shown without a view or a document
    // area.
    const auto found = m_context_menus.find(name ? name : "");
    if (found == m_context_menus.end() || !view || !m_mdi)
        return;
    // The clicked window becomes the active one, so that the route of the menu's commands
    // starts at its view.
    for (QMdiSubWindow* window : m_mdi->subWindowList())
        if (auto* child = dynamic_cast<CChildFrame*>(window); child && child->GetActiveView() == view)
            m_mdi->setActiveSubWindow(child);
    // Stops when no window holds that view or its activation did not take, so the menu's commands
    // cannot reach another composition.
    if (activeView() != view)
        return;
    // Built on the stack from the stored items each time. refreshCommandUI runs first so the items
    // show the newly active window's state, and exec blocks until the menu closes.
    QMenu menu(this);
    menu.setObjectName(QString::fromUtf8(name));
    m_menus.fillMenu(&menu, found->second);
    refreshCommandUI();
    menu.exec(globalPosition);
}

ProofSettings CMainFrame::proofSettings() const
{
    // The printer Print... starts from.
    QPrinter* printer = m_setup_printer ? m_setup_printer() : nullptr;
    // Uses the system default printer's name when no setup printer is given; the stored settings
    // are looked up by that name.
    return storedProofSettings(printer ? printer->printerName().toStdString()
                                       : QPrinterInfo::defaultPrinterName().toStdString());
}

void CMainFrame::pagesChanged(CTavolView* view)
{
    // Views that are not active are ignored; their pages show when they become active, through
    // subWindowActivated.
    if (view && view == activeView())
        updatePagePane();
}

void CMainFrame::updatePagePane()
{
    if (!m_page_pane)
        return;
    const CTavolDoc* document = activeDocument();
    // The page index is zero-based, so index 1 of 7 reads "Page 2 of 7". The pane is emptied when
    // no document is active.
    m_page_pane->setText(document ? QStringLiteral("Page %1 of %2").arg(document->currentPage() + 1).arg(document->pageCount())
                                  : QString());
}

void CMainFrame::showThumbnailPane()
{
    m_panes.showThumbnailPane();
}

void CMainFrame::showWaitWindow(const QString& text)
{
    m_wait.show(text);
}

void CMainFrame::hideWaitWindow()
{
    m_wait.hide();
}

void CMainFrame::showProgress(const QString& text)
{
    // An empty message brings the idle prompt back.
    statusBar()->showMessage(text);
}

} // namespace tavol

namespace tavol {

OutputOptions CMainFrame::outputOptions(const std::string& printer) const
{
    // Options are kept per printer name and go straight to OutputSettings, not through m_settings.
    return OutputSettings::load(printer);
}

void CMainFrame::setOutputOptions(const std::string& printer, const OutputOptions& options)
{
    OutputSettings::store(printer, options);
}

} // namespace tavol
