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

QWidget* parentOf(CTavolView& view)
{
    QWidget* parent = view.host() ? view.host()->dialogParent() : nullptr;
    return parent ? parent : &view;
}

// The pictures an arrangement acts on: the selection, or all of them.
std::vector<int> arranged(const CTavolView& view)
{
    std::vector<int> indices = view.selection();
    if (indices.empty()) {
        indices.resize(size_t(view.GetDocument()->getObjectCount()));
        std::iota(indices.begin(), indices.end(), 0);
    }
    return indices;
}

bool apply(CTavolView& view, const std::vector<int>& indices, const layout::Result& result)
{
    CTavolDoc& doc = *view.GetDocument();
    if (!result.ok) {
        doc.messages().showMessage(result.message.empty() ? "The pictures cannot be arranged on this paper."
                                                          : result.message);
        return false;
    }
    applyArrangement(doc, indices, result);
    if (!result.message.empty())
        doc.messages().showMessage(result.message); // what was left where it was
    return true;
}

bool collage(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    const std::vector<int> indices = arranged(view);
    if (indices.empty())
        return false;
    layout::CollageOptions options;
    options.seed = view.collageSeed();
    return apply(view, indices,
                 layout::collage(layoutItems(doc, indices), doc.getPaperWidth(), doc.getPaperHeight(), options));
}

bool alignSelection(CTavolView& view, layout::Align how)
{
    CTavolDoc& doc = *view.GetDocument();
    const std::vector<int> indices = view.selection();
    if (indices.size() < 2)
        return false;
    std::vector<PageRect> rects;
    for (int index : indices)
        rects.push_back(doc.objectAt(index)->m_position);
    const std::vector<PageRect> aligned = layout::align(rects, how);
    for (size_t k = 0; k < indices.size() && k < aligned.size(); ++k)
        doc.objectAt(indices[k])->m_position = aligned[k];
    return true;
}

bool distributeSelection(CTavolView& view, bool horizontally)
{
    CTavolDoc& doc = *view.GetDocument();
    const std::vector<int> indices = view.selection();
    if (indices.size() < 3)
        return false;
    std::vector<PageRect> rects;
    for (int index : indices)
        rects.push_back(doc.objectAt(index)->m_position);
    const std::vector<PageRect> spaced = layout::distribute(rects, horizontally);
    for (size_t k = 0; k < indices.size() && k < spaced.size(); ++k)
        doc.objectAt(indices[k])->m_position = spaced[k];
    return true;
}

} // namespace

bool ArrangeCommands::OnGrid(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    const std::vector<int> indices = arranged(view);
    if (indices.empty())
        return false;
    CArrangeDlg dialog(CArrangeDlg::Kind::Grid, parentOf(view));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return apply(view, indices,
                 layout::grid(layoutItems(doc, indices), doc.getPaperWidth(), doc.getPaperHeight(), dialog.gridOptions()));
}

bool ArrangeCommands::OnPhotoSize(CTavolView& view)
{
    CTavolDoc& doc = *view.GetDocument();
    const std::vector<int> indices = arranged(view);
    if (indices.empty())
        return false;
    CArrangeDlg dialog(CArrangeDlg::Kind::PhotoSize, parentOf(view));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return apply(view, indices,
                 layout::photoSize(layoutItems(doc, indices), doc.getPaperWidth(), doc.getPaperHeight(),
                                   dialog.photoSizeOptions()));
}

bool ArrangeCommands::OnCollage(CTavolView& view)
{
    return collage(view);
}

bool ArrangeCommands::OnShuffle(CTavolView& view)
{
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

bool ArrangeCommands::OnToggleSnapping(CTavolView&)
{
    CTavolView::setSnapping(!CTavolView::snapping());
    return true;
}

int ArrangeCommands::selectionNeeded(int id)
{
    switch (id) {
    case ID_ARRANGE_ALIGN_LEFT:
    case ID_ARRANGE_ALIGN_RIGHT:
    case ID_ARRANGE_ALIGN_TOP:
    case ID_ARRANGE_ALIGN_BOTTOM:
    case ID_ARRANGE_ALIGN_HCENTRE:
    case ID_ARRANGE_ALIGN_VCENTRE: return 2;
    case ID_ARRANGE_DISTRIBUTE_H:
    case ID_ARRANGE_DISTRIBUTE_V: return 3;
    default: return 0;
    }
}

} // namespace tavol
