#pragma once

// The Page menu's commands on a page view: a new, duplicated or deleted page, a page moved up or
// down, the next and the previous page. They call the document's page operations and never keep
// state of their own; the pages and the page shown are the document's.

namespace tavol {

class CTavolView;

// The actions of the Page menu (and of the page list's context menu, which names the same
// commands). A changing one runs inside the one step the view's command table brackets; going to
// another page is no step. User-interface thread only.
class PageCommands {
public:
    static bool OnNewPage(CTavolView& view);
    static bool OnDuplicatePage(CTavolView& view);
    // Asks first when the page holds pictures; false when the user keeps it.
    static bool OnDeletePage(CTavolView& view);
    static bool OnMovePageUp(CTavolView& view);
    static bool OnMovePageDown(CTavolView& view);
    static bool OnNextPage(CTavolView& view);
    static bool OnPreviousPage(CTavolView& view);

    // Whether the command can act on the document as it stands (a next page to go to, a page
    // above to move past, ...); always true for the commands that are not the page list's.
    static bool enabled(const CTavolView& view, int id);
};

} // namespace tavol
