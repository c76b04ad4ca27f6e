/*
 * Runs the Arrange commands on a page view. Grid, Photo size and Collage pick their pictures
 * through arranged, build a layout result for the document's paper and page reserve, and pass it
 * to apply, which either reports why nothing could be placed or writes the arrangement into the
 * document. Align and Distribute go through moveSelection instead, which reads only the selected
 * rectangles, hands them to a layout function and writes them back by position. Collage and
 * Shuffle share the view's collage seed, which Shuffle raises before laying out. selectionNeeded
 * gives the least selection for the align and distribute command ids.
 */
#include "view/ArrangeCommands.h"

#include "layout/Layouts.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/MessageService.h"
#include "view/ArrangeDlg.h"
#include "view/TavolView.h"
#include "view/ViewHost.h"

#include <numeric>

namespace tavol {

namespace {

// How many selected pictures Align and Distribute need.
constexpr size_t kAlignNeeds = 2, kDistributeNeeds = 3;

// The pictures an arrangement acts on: the selection when it holds several, or all of them (one
// picture arranged alone would only fill the page).
std::vector<int> arranged(const CTavolView& view)
{
    // With two or more selected, those indices are used as they are.
    std::vector<int> indices = view.selection();
    // Fewer than two selected means every picture: resize then iota overwrite every entry, so with
    // one of five selected the result is 0, 1, 2, 3, 4. On an empty page it stays empty and the
    // callers return false.
    if (indices.size() < 2) {
        indices.resize(size_t(view.GetDocument()->page().getObjectCount()));
        std::iota(indices.begin(), indices.end(), 0);
    }
    return indices;
}

bool apply(CTavolView& view, const std::vector<int>& indices, const layout::Result& result)
{
    CTavolDoc& doc = *view.GetDocument();
    // A failed layout changes nothing in the document; its own message is shown when it has one,
    // otherwise the fixed text.
    if (!result.ok) {
        doc.messages().showMessage(result.message.empty() ? "The pictures cannot be arranged on this paper."
                                                          : result.message);
        return false;
    }
    // Only after a successful layout is the document touched.
    applyArrangement(doc, indices, result);
    if (result.pages > 1)
        view.setSelection({}); // the pictures moved to further pages took their indices with them
    // A result can succeed and still carry a message about pictures it did not place.
    if (!result.message.empty()) {
        // What was left where it was, told over the page as it now stands.
        view.invalidateCache();
        // repaint draws at once instead of waiting for the event loop, so the page is redrawn
        // before the message is shown.
        view.viewport()->repaint();
        doc.messages().showMessage(result.message);
    }
    return true;
}

// Shared by Collage and Shuffle; reads the seed as it stands on the view, so the same seed on the
// same pictures and paper is passed to the layout unchanged.
bool collage(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    const std::vector<int> indices = arranged(view);
    if (indices.empty())
        return false;
    layout::CollageOptions options;
    options.seed = view.collageSeed();
    options.reserve = pageReserve(doc);
    return apply(view, indices,
                 layout::collagePages(layoutItems(doc, indices), doc.getPaperWidth(), doc.getPaperHeight(), options, 0));
}

// The selected pictures' rectangles handed to move (align or distribute) and given back to them,
// when at least `least` are selected.
template <typename Move>
bool moveSelection(CTavolView& view, size_t least, Move move)
{
    // Unlike the arrangements, this never falls back to every picture: with fewer than least
    // selected it returns false and nothing moves.
    CTavolDoc& doc = *view.GetDocument();
    const std::vector<int> indices = view.selection();
    if (indices.size() < least)
        return false;
    std::vector<PageRect> rects;
    for (int index : indices)
        rects.push_back(doc.page().objectAt(index)->m_position);
    const std::vector<PageRect> moved = move(rects);
    // moved[k] belongs to indices[k]; the loop stops at the shorter of the two lists.
    for (size_t k = 0; k < indices.size() && k < moved.size(); ++k)
        doc.page().objectAt(indices[k])->m_position = moved[k];
    return true;
}

bool alignSelection(CTavolView& view, layout::Align how)
{
    // Two selected pictures are enough to align, for example two rectangles lined up on their left
    // edges.
    return moveSelection(view, kAlignNeeds, [how](const std::vector<PageRect>& rects) { return layout::align(rects, how); });
}

bool distributeSelection(CTavolView& view, bool horizontally)
{
    // Three is the least that distribute takes, since the pictures between the outer ones are what
    // get spaced.
    return moveSelection(view, kDistributeNeeds, [horizontally](const std::vector<PageRect>& rects) {
        return layout::distribute(rects, horizontally);
    });
}

} // namespace

bool ArrangeCommands::OnGrid(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    // The pictures are chosen before the dialog opens, so an empty page returns false without
    // showing it.
    const std::vector<int> indices = arranged(view);
    if (indices.empty())
        return false;
    CArrangeDlg dialog(CArrangeDlg::Kind::Grid, view.dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    layout::GridOptions options = dialog.gridOptions();
    // The reserve comes from the document and overrides whatever the dialog's options held.
    options.reserve = pageReserve(doc);
    return apply(view, indices,
                 layout::gridPages(layoutItems(doc, indices), doc.getPaperWidth(), doc.getPaperHeight(), options));
}

bool ArrangeCommands::OnPhotoSize(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    // Same path as OnGrid, with the print size options in place of rows and columns.
    const std::vector<int> indices = arranged(view);
    if (indices.empty())
        return false;
    CArrangeDlg dialog(CArrangeDlg::Kind::PhotoSize, view.dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    layout::PhotoSizeOptions options = dialog.photoSizeOptions();
    options.reserve = pageReserve(doc);
    return apply(view, indices,
                 layout::photoSizePages(layoutItems(doc, indices), doc.getPaperWidth(), doc.getPaperHeight(), options));
}

bool ArrangeCommands::OnCollage(CTavolView& view)
{
    return collage(view);
}

bool ArrangeCommands::OnShuffle(CTavolView& view)
{
    // The raised seed stays on the view, so a later Collage repeats this shuffle rather than the
    // earlier one.
    view.setCollageSeed(view.collageSeed() + 1);
    return collage(view);
}

bool ArrangeCommands::OnAlignLeft(CTavolView& view) { return alignSelection(view, layout::Align::Left); }
bool ArrangeCommands::OnAlignRight(CTavolView& view) { return alignSelection(view, layout::Align::Right); }
bool ArrangeCommands::OnAlignTop(CTavolView& view) { return alignSelection(view, layout::Align::Top); }
bool ArrangeCommands::OnAlignBottom(CTavolView& view) { return alignSelection(view, layout::Align::Bottom); }
bool ArrangeCommands::OnAlignCentresHorizontally(CTavolView& view)
{
    return alignSelection(view, layout::Align::CentreHorizontally);
}
bool ArrangeCommands::OnAlignCentresVertically(CTavolView& view)
{
    return alignSelection(view, layout::Align::CentreVertically);
}
bool ArrangeCommands::OnDistributeHorizontally(CTavolView& view) { return distributeSelection(view, true); }
bool ArrangeCommands::OnDistributeVertically(CTavolView& view) { return distributeSelection(view, false); }

// Changes only the view's snapping flag, not the document; always returns true.
bool ArrangeCommands::OnToggleSnapping(CTavolView& view)
{
    view.setSnapping(!view.snapping());
    return true;
}

// For example ID_ARRANGE_DISTRIBUTE_H gives 3 and any id not listed gives 0, meaning no selection
// is needed.
int ArrangeCommands::selectionNeeded(int id)
{
    switch (id) {
    case ID_ARRANGE_ALIGN_LEFT:
    case ID_ARRANGE_ALIGN_RIGHT:
    case ID_ARRANGE_ALIGN_TOP:
    case ID_ARRANGE_ALIGN_BOTTOM:
    case ID_ARRANGE_ALIGN_HCENTRE:
    case ID_ARRANGE_ALIGN_VCENTRE: return int(kAlignNeeds);
    case ID_ARRANGE_DISTRIBUTE_H:
    case ID_ARRANGE_DISTRIBUTE_V: return int(kDistributeNeeds);
    default: return 0;
    }
}

} // namespace tavol
