/*
 * Holds the program's menus, key bindings and status-bar prompts as plain data. Menu trees are
 * built from MenuItem values through the command, separator and popup helpers, and MenuBuilder
 * turns them into Qt menus. Labels of page-view commands come from ViewCommands::find, so they
 * match the view's own table; the lambda helpers give an empty text when find returns null, but
 * they keep the id. The View, Arrange, page and Help pieces are shared functions, so the two menu
 * bars and the context menus list them alike. commandPrompt maps ids to status-bar text, and
 * idlePrompt gives the text shown when the pointer is over no command.
 */
#include "app/MenuResources.h"

#include "platform/CommandIds.h"
#include "view/ViewCommands.h"

namespace tavol {

namespace {

using M = MenuItem;

// Five looks, followed by a nested popup with four Office 2007 styles, each command identified by
// its own look id.
M lookMenu()
{
    return M::popup(QStringLiteral("&Application Look"),
                    {M::command(QStringLiteral("Windows &2000"), ID_VIEW_APPLOOK_WIN_2000),
                     M::command(QStringLiteral("Office &XP"), ID_VIEW_APPLOOK_OFF_XP),
                     M::command(QStringLiteral("&Windows XP"), ID_VIEW_APPLOOK_WIN_XP),
                     M::command(QStringLiteral("Office 200&3"), ID_VIEW_APPLOOK_OFF_2003),
                     M::command(QStringLiteral("Visual Studio.NET 200&5"), ID_VIEW_APPLOOK_VS_2005),
                     M::popup(QStringLiteral("Office 200&7"),
                              {M::command(QStringLiteral("&Blue Style"), ID_VIEW_APPLOOK_OFF_2007_BLUE),
                               M::command(QStringLiteral("B&lack Style"), ID_VIEW_APPLOOK_OFF_2007_BLACK),
                               M::command(QStringLiteral("&Silver Style"), ID_VIEW_APPLOOK_OFF_2007_SILVER),
                               M::command(QStringLiteral("&Aqua Style"), ID_VIEW_APPLOOK_OFF_2007_AQUA)})});
}

// menuWithoutDocument passes true and menuWithDocument passes false, so only the bar shown without
// a document offers the caption bar.
M viewMenu(bool withCaptionBar)
{
    // The Toolbars popup must hold exactly this one ID_VIEW_TOOLBAR command: MenuBuilder::fillMenu
    // recognises that shape and replaces it with the bars and panes. With a second item it would
    // build an ordinary popup that shows "<placeholder>".
    std::vector<M> items{
        M::popup(QStringLiteral("&Toolbars and Docking Windows"),
                 {M::command(QStringLiteral("<placeholder>"), ID_VIEW_TOOLBAR)}),
        M::command(QStringLiteral("&Status Bar"), ID_VIEW_STATUS_BAR)};
    if (withCaptionBar)
        items.push_back(M::command(QStringLiteral("&Caption Bar"), ID_VIEW_CAPTION_BAR));
    // The page view's soft proof, answered by the active view; the looks stay last.
    items.push_back(M::separator());
    // The soft-proof commands take their labels from the page view's table; an id that is not
    // found still gets a command, with an empty text.
    for (int id : {ID_VIEW_PROOF_COLOURS, ID_VIEW_GAMUT_WARNING}) {
        const ViewCommand* command = ViewCommands::find(id);
        items.push_back(M::command(command ? QString::fromUtf8(command->text) : QString(), id));
    }
    items.push_back(M::separator());
    // Added after the second separator, so the looks stay at the end of the View menu.
    items.push_back(lookMenu());
    return M::popup(QStringLiteral("&View"), std::move(items));
}

// The arrangements, for the selected pictures or all of them.
M arrangeMenu()
{
    // Unlike the other items, an arrangement with no table entry keeps its id and gets an empty
    // label.
    auto item = [](int id) {
        const ViewCommand* command = ViewCommands::find(id);
        return M::command(command ? QString::fromUtf8(command->text) : QString(), id);
    };
    // Separators split the menu into four groups: the layouts, the six alignments, the two
    // distributions, and captions.
    return M::popup(QStringLiteral("&Arrange"),
                    {item(ID_ARRANGE_GRID), item(ID_ARRANGE_PHOTOSIZE), item(ID_ARRANGE_COLLAGE),
                     item(ID_ARRANGE_SHUFFLE), M::separator(), item(ID_ARRANGE_ALIGN_LEFT),
                     item(ID_ARRANGE_ALIGN_RIGHT), item(ID_ARRANGE_ALIGN_TOP), item(ID_ARRANGE_ALIGN_BOTTOM),
                     item(ID_ARRANGE_ALIGN_HCENTRE), item(ID_ARRANGE_ALIGN_VCENTRE), M::separator(),
                     item(ID_ARRANGE_DISTRIBUTE_H), item(ID_ARRANGE_DISTRIBUTE_V), M::separator(),
                     item(ID_ARRANGE_CAPTIONS)});
}

// The page operations, in the order the page list's context menu shows them too.
std::vector<M> pageItems()
{
    auto item = [](int id) {
        const ViewCommand* command = ViewCommands::find(id);
        return M::command(command ? QString::fromUtf8(command->text) : QString(), id);
    };
    // Both pageMenu and pageListMenu use this list, so the Page menu and the page list's context
    // menu show these five commands in the same order.
    return {item(ID_PAGE_NEW),     item(ID_PAGE_DUPLICATE),   item(ID_PAGE_DELETE), M::separator(),
            item(ID_PAGE_MOVE_UP), item(ID_PAGE_MOVE_DOWN)};
}

// Takes the shared page items and appends next and previous page, then header and footer, each
// group after a separator.
M pageMenu()
{
    std::vector<M> items = pageItems();
    const ViewCommand* next = ViewCommands::find(ID_PAGE_NEXT);
    const ViewCommand* previous = ViewCommands::find(ID_PAGE_PREVIOUS);
    items.push_back(M::separator());
    items.push_back(M::command(QString::fromUtf8(next->text), ID_PAGE_NEXT));
    items.push_back(M::command(QString::fromUtf8(previous->text), ID_PAGE_PREVIOUS));
    items.push_back(M::separator());
    items.push_back(M::command(QString::fromUtf8(ViewCommands::find(ID_PAGE_HEADERFOOTER)->text), ID_PAGE_HEADERFOOTER));
    return M::popup(QStringLiteral("&Page"), std::move(items));
}

// Shared by both menu bars; it holds the single Info command.
M helpMenu()
{
    return M::popup(QStringLiteral("&Help"), {M::command(QStringLiteral("Info"), ID_HELP_INFO)});
}

} // namespace

// Four top-level menus: File, View with the caption bar, Options and Help. There is no Edit,
// Window, Arrange or Page menu.
std::vector<MenuItem> menuWithoutDocument()
{
    // The single "Recent File" entry stands for the four recent-file actions that MenuBuilder
    // creates.
    return {
        M::popup(QStringLiteral("&File"),
                 {M::command(QStringLiteral("&New\tCtrl+N"), ID_FILE_NEW),
                  M::command(QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN),
                  M::command(QStringLiteral("&Close"), ID_FILE_CLOSE), M::separator(),
                  M::command(QStringLiteral("P&rint Setup..."), ID_FILE_PRINT_SETUP), M::separator(),
                  M::command(QStringLiteral("Recent File"), ID_FILE_MRU_FILE1), M::separator(),
                  M::command(QStringLiteral("E&xit"), ID_APP_EXIT)}),
        viewMenu(true),
        M::popup(QStringLiteral("Options"), {M::command(QStringLiteral("Paper size"), ID_OPTIONS_PAPERSIZE)}),
        helpMenu(),
    };
}

// Nine top-level menus. The "&Window" title must stay exactly as written, because buildMenus
// appends "Windows..." only to a menu with that text.
std::vector<MenuItem> menuWithDocument()
{
    // The shortcuts named after "\t" match bindings in acceleratorTable; for example, Ctrl+S sends
    // ID_FILE_SAVE there.
    return {
        M::popup(QStringLiteral("&File"),
                 {M::command(QStringLiteral("&New\tCtrl+N"), ID_FILE_NEW),
                  M::command(QStringLiteral("&Open...\tCtrl+O"), ID_FILE_OPEN),
                  M::command(QStringLiteral("&Close"), ID_FILE_CLOSE),
                  M::command(QStringLiteral("&Save\tCtrl+S"), ID_FILE_SAVE),
                  M::command(QStringLiteral("Save &As..."), ID_FILE_SAVE_AS),
                  M::command(QStringLiteral("&Missing pictures..."), ID_FILE_MISSINGPICTURES), M::separator(),
                  M::command(QStringLiteral("Add pictures..."), ID_FILE_ADD_PICTURES), M::separator(),
                  M::command(QStringLiteral("&Print...\tCtrl+P"), ID_FILE_PRINT),
                  M::command(QStringLiteral("Print Pre&view"), ID_FILE_PRINT_PREVIEW),
                  M::command(QStringLiteral("P&rint Setup..."), ID_FILE_PRINT_SETUP), M::separator(),
                  M::command(QStringLiteral("Recent File"), ID_FILE_MRU_FILE1), M::separator(),
                  M::command(QStringLiteral("E&xit"), ID_APP_EXIT)}),
        M::popup(QStringLiteral("&Edit"),
                 {M::command(QStringLiteral("&Undo\tCtrl+Z"), ID_EDIT_UNDO),
                  M::command(QStringLiteral("&Redo\tCtrl+Y"), ID_EDIT_REDO), M::separator(),
                  M::command(QStringLiteral("Cu&t\tCtrl+X"), ID_EDIT_CUT),
                  M::command(QStringLiteral("&Copy\tCtrl+C"), ID_EDIT_COPY),
                  M::command(QStringLiteral("&Paste\tCtrl+V"), ID_EDIT_PASTE), M::separator(),
                  M::command(QString::fromUtf8(ViewCommands::find(ID_EDIT_INSERT_TEXT)->text), ID_EDIT_INSERT_TEXT),
                  M::command(QString::fromUtf8(ViewCommands::find(ID_CONTEXT_TEXTSTYLE)->text),
                             ID_CONTEXT_TEXTSTYLE)}),
        viewMenu(false),
        M::popup(QStringLiteral("&Window"), {M::command(QStringLiteral("&New Window"), ID_WINDOW_NEW)}),
        M::popup(QStringLiteral("Output"), {M::command(QStringLiteral("Generate image"), ID_OUTPUT_GENERATEIMAGE),
                                            M::command(QStringLiteral("Print"), ID_OUTPUT_PRINT),
                                            M::command(QStringLiteral("Print calibration page"),
                                                       ID_OUTPUT_CALIBRATION)}),
        M::popup(QStringLiteral("Options"), {M::command(QStringLiteral("Backgound color"), ID_OPTIONS_BACKGROUNDCOLOR),
                                             M::command(QStringLiteral("Paper size"), ID_OPTIONS_PAPERSIZE),
                                             M::command(QStringLiteral("Snap to &guides"), ID_OPTIONS_SNAPPING)}),
        arrangeMenu(),
        pageMenu(),
        helpMenu(),
    };
}

// The same list as the first entries of the Page menu: new, duplicate and delete, a separator,
// then move up and down.
std::vector<MenuItem> pageListMenu()
{
    return pageItems();
}

// The page view's right-click menu, built from view-table labels with the same empty-text fallback
// as the other helpers.
std::vector<MenuItem> contextMenu()
{
    // The texts are the page view's own, from its command table.
    auto item = [](int id) {
        const ViewCommand* command = ViewCommands::find(id);
        return M::command(command ? QString::fromUtf8(command->text) : QString(), id);
    };
    // The Arrange popup is nested here as well; MenuBuilder gives it its own prepareMenu pass when
    // it opens.
    return {item(ID_CONTEXT_FITPAGEINSCREEN), item(ID_CONTEXT_ORIGINALRATIO), M::separator(),
            item(ID_CONTEXT_DUPLICATE),       M::separator(),
            item(ID_CONTEXT_GENERATEIMAGE),   M::separator(),
            item(ID_CONTEXT_CROPIMAGE),       item(ID_CONTEXT_UNCROP),           M::separator(),
            item(ID_CONTEXT_ROTATEMODE),      item(ID_CONTEXT_NORMALMODE),       item(ID_CONTEXT_UNROTATEIMAGE),
            item(ID_CONTEXT_ROTATE90),        M::separator(),
            item(ID_CONTEXT_TEXTSTYLE),       M::separator(),
            item(ID_CONTEXT_DELETEOBJECT),    M::separator(),
            arrangeMenu(),                    M::separator(),
            item(ID_CONTEXT_PRINT)};
}

// Several commands have two keys: undo has Ctrl+Z and Alt+Backspace, redo Ctrl+Y and Ctrl+Shift+Z,
// and cut, copy and paste also have their Shift and Ctrl+Insert forms.
std::vector<Accelerator> acceleratorTable()
{
    return {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), ID_EDIT_REDO},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), ID_EDIT_REDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::CTRL | Qt::Key_T), ID_EDIT_INSERT_TEXT},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        // Tabs of compositions go by Ctrl+Tab; pages by Ctrl+Page Down and Up, as sheets of a
        // workbook do.
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), ID_PAGE_NEXT},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), ID_PAGE_PREVIOUS},
    };
}

// Ids not listed, such as ID_OPTIONS_PAPERSIZE or ID_HELP_INFO, reach the default case and get an
// empty prompt.
QString commandPrompt(int id)
{
    switch (id) {
    case ID_FILE_NEW: return QStringLiteral("Create a new document");
    case ID_FILE_OPEN: return QStringLiteral("Open an existing document");
    case ID_FILE_CLOSE: return QStringLiteral("Close the active document");
    case ID_FILE_SAVE: return QStringLiteral("Save the active document");
    case ID_FILE_SAVE_AS: return QStringLiteral("Save the active document with a new name");
    case ID_FILE_MISSINGPICTURES: return QStringLiteral("Find the pictures of the composition whose files moved");
    case ID_ARRANGE_GRID: return QStringLiteral("Arrange the selected pictures, or all, in a grid");
    case ID_ARRANGE_PHOTOSIZE: return QStringLiteral("Arrange the pictures as prints of one size");
    case ID_ARRANGE_COLLAGE: return QStringLiteral("Arrange the pictures as a collage covering the paper");
    case ID_ARRANGE_SHUFFLE: return QStringLiteral("Another collage of the same pictures");
    // The six alignment ids fall through to one shared prompt.
    case ID_ARRANGE_ALIGN_LEFT:
    case ID_ARRANGE_ALIGN_RIGHT:
    case ID_ARRANGE_ALIGN_TOP:
    case ID_ARRANGE_ALIGN_BOTTOM:
    case ID_ARRANGE_ALIGN_HCENTRE:
    case ID_ARRANGE_ALIGN_VCENTRE: return QStringLiteral("Line up the selected pictures");
    // Both distribution directions share one prompt.
    case ID_ARRANGE_DISTRIBUTE_H:
    case ID_ARRANGE_DISTRIBUTE_V: return QStringLiteral("Space the selected pictures evenly");
    case ID_PAGE_NEW: return QStringLiteral("Add an empty page after this one");
    case ID_PAGE_DUPLICATE: return QStringLiteral("Add a copy of this page after it");
    case ID_PAGE_DELETE: return QStringLiteral("Delete this page and the pictures on it");
    // Moving up and moving down share one prompt.
    case ID_PAGE_MOVE_UP:
    case ID_PAGE_MOVE_DOWN: return QStringLiteral("Move this page in the order of the pages");
    case ID_EDIT_INSERT_TEXT: return QStringLiteral("Put a text box in the middle of the page");
    case ID_CONTEXT_TEXTSTYLE: return QStringLiteral("Change the font, size, colour and alignment of the selected text");
    case ID_ARRANGE_CAPTIONS: return QStringLiteral("Put words from each picture's file under the pictures");
    case ID_PAGE_HEADERFOOTER: return QStringLiteral("Put words, such as page numbers, at the top and foot of every page");
    case ID_PAGE_NEXT: return QStringLiteral("Show the next page");
    case ID_PAGE_PREVIOUS: return QStringLiteral("Show the previous page");
    case ID_OPTIONS_SNAPPING: return QStringLiteral("Snap pictures to the paper and to each other while dragging");
    case ID_FILE_PRINT: return QStringLiteral("Print the active document");
    case ID_FILE_PRINT_PREVIEW: return QStringLiteral("Display full pages");
    case ID_FILE_PRINT_SETUP: return QStringLiteral("Change the printer and printing options");
    // These are the four consecutive recent-file ids that MenuBuilder creates. Two case labels
    // with the same value would not compile, so the ids here must stay distinct.
    case ID_FILE_MRU_FILE1:
    case ID_FILE_MRU_FILE1 + 1:
    case ID_FILE_MRU_FILE1 + 2:
    case ID_FILE_MRU_FILE1 + 3: return QStringLiteral("Open this document");
    case ID_APP_EXIT: return QStringLiteral("Quit the application; prompts to save documents");
    case ID_APP_ABOUT: return QStringLiteral("Display program information, version number and copyright");
    case ID_EDIT_UNDO: return QStringLiteral("Undo the last action");
    case ID_EDIT_REDO: return QStringLiteral("Redo the previously undone action");
    case ID_EDIT_CUT: return QStringLiteral("Cut the selection and put it on the Clipboard");
    case ID_EDIT_COPY: return QStringLiteral("Copy the selection and put it on the Clipboard");
    case ID_EDIT_PASTE: return QStringLiteral("Insert Clipboard contents");
    case ID_WINDOW_NEW: return QStringLiteral("Open another window for the active document");
    case ID_VIEW_TOOLBAR: return QStringLiteral("Show or hide the toolbar");
    case ID_VIEW_STATUS_BAR: return QStringLiteral("Show or hide the status bar");
    case ID_VIEW_PROOF_COLOURS: return QStringLiteral("Show the page as the printer's profile will print it");
    case ID_VIEW_GAMUT_WARNING: return QStringLiteral("Mark the colours the printer cannot print");
    // An empty QString means there is no prompt for this id.
    default: return {};
    }
}

// A fixed text, independent of any command.
QString idlePrompt()
{
    return QStringLiteral("Ready");
}

} // namespace tavol
