/*
 * Runs each Page command as one call on the view's document and returns whether it went ahead.
 * enabled() uses the current page index and the page count to say whether a command has anything
 * to act on. Only Delete page asks the user first.
 */
#include "view/PageCommands.h"

#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/MessageService.h"
#include "view/TavolView.h"

namespace tavol {

namespace {

// Dereferences the view's document without a check, so the commands need a view that has one;
// enabled() returns false for a view without.
CTavolDoc& documentOf(CTavolView& view)
{
    return *view.GetDocument();
}

} // namespace

bool PageCommands::OnNewPage(CTavolView& view)
{
    documentOf(view).newPage();
    return true;
}

bool PageCommands::OnDuplicatePage(CTavolView& view)
{
    documentOf(view).duplicatePage();
    return true;
}

bool PageCommands::OnDeletePage(CTavolView& view)
{
    CTavolDoc& doc = documentOf(view);
    const int current = doc.currentPage();
    // Pictures are work: the user says yes before they go. An empty page goes at once.
    if (doc.page().getObjectCount() > 0) {
        // Pages are counted from 1 for the user: current index 2 asks about page 3.
        const std::string question =
            "Delete page " + std::to_string(current + 1) + " and the pictures on it?";
        if (doc.messages().showMessage(question, MessageButtons::YesNo) != MessageAnswer::Yes)
            return false;
    }
    return doc.deletePage(current);
}

bool PageCommands::OnMovePageUp(CTavolView& view)
{
    CTavolDoc& doc = documentOf(view);
    const int current = doc.currentPage();
    // The && stops at the first page, so movePage is never asked to move page 0 to -1.
    return current > 0 && doc.movePage(current, current - 1);
}

bool PageCommands::OnMovePageDown(CTavolView& view)
{
    CTavolDoc& doc = documentOf(view);
    const int current = doc.currentPage();
    return current + 1 < doc.pageCount() && doc.movePage(current, current + 1);
}

bool PageCommands::OnNextPage(CTavolView& view)
{
    CTavolDoc& doc = documentOf(view);
    // No bound is checked here; enabled() returns false for Next page on the last page.
    doc.setCurrentPage(doc.currentPage() + 1);
    return true;
}

bool PageCommands::OnPreviousPage(CTavolView& view)
{
    CTavolDoc& doc = documentOf(view);
    doc.setCurrentPage(doc.currentPage() - 1);
    return true;
}

bool PageCommands::enabled(const CTavolView& view, int id)
{
    const CTavolDoc* doc = view.GetDocument();
    if (!doc)
        return false;
    const int current = doc->currentPage(), count = doc->pageCount();
    switch (id) {
    case ID_PAGE_MOVE_UP:
    case ID_PAGE_PREVIOUS: return current > 0;
    case ID_PAGE_MOVE_DOWN:
    case ID_PAGE_NEXT: return current + 1 < count;
    // The only page is emptied by Delete page: there is something to delete while it holds any.
    case ID_PAGE_DELETE: return count > 1 || doc->page().getObjectCount() > 0;
    default: return true;
    }
}

} // namespace tavol
