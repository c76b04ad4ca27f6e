#pragma once

#include "app/ActionSet.h"
#include "app/FrameSettings.h"
#include "app/FramePanes.h"
#include "app/MenuBuilder.h"
#include "app/MenuResources.h"
#include "app/OutputGuard.h"
#include "app/UserToolbars.h"
#include "app/WaitWindow.h"
#include "platform/ClosingState.h"
#include "platform/CommandTarget.h"
#include "view/ViewHost.h"

#include <QMainWindow>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;

namespace tavol {

class CChildFrame;
class CMsgDlg;
class CDocTemplate;
class CProfile;
class CTavolDoc;
class CTavolView;
class CustomizeDialog;
class MessageService;

// The main window: menu bar, "Standard" toolbar, status bar with key indicators, the tabbed
// document area, visual looks, the Windows dialog, the close confirmation asked once for every
// changed composition, and the last output folder of image generation (loaded when the frame is
// made, saved when it is destroyed). It assembles the parts that live in classes of their own:
// the command actions (ActionSet), the menus built from their data (MenuBuilder), the user
// toolbars and their customisation (UserToolbars), the panes (FramePanes), the wait window
// (WaitWindow) and the refusal of closes while output runs (OutputGuard). Routes every command
// along active view, its document, its child frame, this frame and the application.
// Docking room is left on the left for the navigation pane and at the top and bottom for the
// thumbnail pane. Owns its bars, dialogs and actions; the documents belong to the template.
// User-interface thread only.
class CMainFrame : public QMainWindow, public CommandTarget, public ClosingState, public ViewHost {
    Q_OBJECT
public:
    static constexpr int kDefaultLook = FrameSettings::kDefaultLook;
    static constexpr int kFirstUserToolbar = UserToolbars::kFirst;
    static constexpr int kLastUserToolbar = UserToolbars::kLast;

    CMainFrame(CProfile& profile, MessageService& messages);
    ~CMainFrame() override;

    // Builds bars and panes; false when a required part cannot be made.
    bool LoadFrame();
    void setDocTemplate(CDocTemplate* docTemplate);
    void setApplicationTarget(CommandTarget* app) { m_app = app; }

    // The command route for the current window, first target first.
    std::vector<CommandTarget*> commandChain() const;
    // Context menus by name, as the views ask for them.
    void addContextMenu(const std::string& name, std::vector<MenuItem> items);
    bool routeCommand(int id);
    CmdUI commandUI(int id) const;
    // Refreshes enabled, checked and radio state of every command item.
    void refreshCommandUI();
    // The action that stands for a command in menus and bars (one per id), null if none.
    QAction* commandAction(int id) const;
    // The popup menus of the menu bar now shown.
    QList<QMenu*> menuBarMenus() const;

    CChildFrame* activeChild() const;
    CTavolView* activeView() const;
    CTavolDoc* activeDocument() const;
    QMdiArea* mdiArea() const { return m_mdi; }
    QToolBar* standardToolbar() const { return m_toolbar; }
    // The button at the right of the tabs whose menu lists the open windows.
    QToolButton* documentListButton() const { return m_document_list; }
    QLabel* indicator(int id) const;

    int appLook() const { return m_app_look; }
    void OnApplicationLook(int id);

    // Recent files shown in the File menu, newest first, already shortened.
    void setRecentFileNames(const std::vector<std::string>& names);

    // User toolbars, ids 59432 to 59441: null when all ten exist.
    QToolBar* CreateUserToolbar(const QString& name);
    bool DeleteUserToolbar(QToolBar* toolbar);
    void addCommandToToolbar(QToolBar* toolbar, int id);
    std::vector<QToolBar*> userToolbars() const;
    std::vector<QToolBar*> allToolbars() const;
    CustomizeDialog* customizeDialog() const;

    // ClosingState: true once a close of the program has gone ahead.
    bool isClosingAll() const override { return m_closing; }

    // ViewHost: what the page views ask of the frame.
    std::string lastOutputFolder() const override { return m_settings.lastOutputFolder(); }
    void setLastOutputFolder(const std::string& folder) override { m_settings.setLastOutputFolder(folder); }
    bool snapping() const override { return m_settings.snapping(); }
    void setSnapping(bool on) override { m_settings.setSnapping(on); }
    int lowResolutionPpi() const override { return m_settings.lowResolutionPpi(); }
    void showContextMenu(const char* name, const QPoint& globalPosition, CTavolView* view) override;
    void showThumbnailPane() override;
    QWidget* dialogParent() override { return this; }
    void showWaitWindow(const QString& text) override;
    void hideWaitWindow() override;
    // While output runs, closing this frame or a composition window is refused and no command is
    // routed: the output holds the document.
    void outputStarted() override { m_output.begin(); }
    void outputEnded() override { m_output.end(); }
    bool outputRunning() const { return m_output.running(); }
    QPrinter* setupPrinter() override { return m_setup_printer ? m_setup_printer() : nullptr; }
    OutputOptions outputOptions(const std::string& printer) const override;
    void setOutputOptions(const std::string& printer, const OutputOptions& options) override;
    void showProgress(const QString& text) override;
    // Where the printer of Print Setup is found; the application owns it.
    void setSetupPrinterSource(std::function<QPrinter*()> source) { m_setup_printer = std::move(source); }
    // The wait window while one is shown, else null.
    CMsgDlg* waitWindow() const { return m_wait.dialog(); }
    // The navigation pane with the folder tree, and the thumbnail pane.
    const FramePanes& panes() const { return m_panes; }
    std::string pictureFolder() const override { return m_panes.shownFolder(); }
    void pagesChanged(CTavolView* view) override;
    // The printer profile and intent the soft proof shows the page through, from the settings.
    ProofSettings proofSettings() const override;
    // The status bar's pane that says which page the active composition shows ("Page 2 of 7").
    QLabel* pagePane() const { return m_page_pane; }
    // Shows the pictures of a folder in the thumbnail pane (and the folder tree).
    void showPictureFolder(const std::string& folder);
    // Shows the folder the thumbnail pane showed when the program last ended, if it still exists;
    // the user's pictures folder when there is none (the first start).
    void restorePictureFolder();
    // A picture handed on by the strip (Enter, double click): added to the active composition
    // as a drop adds it, to a new one when none is open.
    void addPictureFromStrip(const std::string& path);

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(int id, CmdUI& ui) override;

    QMenu* createPopupMenu() override;

signals:
    // A user toolbar has just been made; it is given its customise button.
    void toolbarCreated(QToolBar* toolbar);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showMenuSet();
    // Close button on the active tab only, no icons, tabs as wide as their titles, and the
    // document list button at the right of the tabs.
    void arrangeTabs();
    void updateTitle();
    void fillBarsMenu(QMenu* menu);
    void refreshIndicators();
    void updatePagePane();

    MessageService& m_messages;
    // Every setting the frame reads or writes.
    FrameSettings m_settings;
    CDocTemplate* m_template = nullptr;
    CommandTarget* m_app = nullptr;
    std::function<QPrinter*()> m_setup_printer;

    int m_app_look;
    bool m_closing = false;

    QMdiArea* m_mdi = nullptr;
    QToolBar* m_toolbar = nullptr;
    ActionSet m_actions;
    MenuBuilder m_menus;
    UserToolbars m_user_toolbars;
    WaitWindow m_wait;
    OutputGuard m_output;
    std::map<std::string, std::vector<MenuItem>> m_context_menus;
    QList<QMenu*> m_menus_without_document;
    QList<QMenu*> m_menus_with_document;
    bool m_showing_document_menus = false;
    std::map<int, QLabel*> m_indicators;
    QLabel* m_page_pane = nullptr;
    QTimer* m_idle = nullptr;
    QToolButton* m_document_list = nullptr;
    FramePanes m_panes;
    // The composition window last activated; stays current while the focus is elsewhere.
    // Cleared when the frame is destroyed.
    CChildFrame* m_current = nullptr;
};

} // namespace tavol
