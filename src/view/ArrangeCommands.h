#pragma once

namespace tavol {

class CTavolView;

// The Arrange menu's commands on a page view: Grid..., Photo size..., Collage, Shuffle, Align and
// Distribute. Each acts on the selected pictures when several are selected, or else on every
// picture (Align and Distribute need several selected), through the layout functions, as one step of the
// composition's history (the view's command table brackets it). Grid, Photo size and Collage flow:
// pictures that do not fit the current page go on pages added after it, in the same step. A layout
// that cannot place the pictures says why and changes nothing. User-interface thread only.
class ArrangeCommands {
public:
    static bool OnGrid(CTavolView& view);
    static bool OnPhotoSize(CTavolView& view);
    static bool OnCollage(CTavolView& view);
    static bool OnShuffle(CTavolView& view);
    static bool OnAlignLeft(CTavolView& view);
    static bool OnAlignRight(CTavolView& view);
    static bool OnAlignTop(CTavolView& view);
    static bool OnAlignBottom(CTavolView& view);
    static bool OnAlignCentresHorizontally(CTavolView& view);
    static bool OnAlignCentresVertically(CTavolView& view);
    static bool OnDistributeHorizontally(CTavolView& view);
    static bool OnDistributeVertically(CTavolView& view);
    static bool OnToggleSnapping(CTavolView& view);

    // How many selected pictures a command needs (2 to align, 3 to distribute; 0 for any).
    static int selectionNeeded(int id);
};

} // namespace tavol
