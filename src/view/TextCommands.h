#pragma once

// The commands of words on the page on a page view: a new text box, the style of the selected
// ones, the pictures' captions and the composition's header and footer. Each runs inside the one
// step of the history that the view's command table brackets; none keeps state of its own.

namespace tavol {

class CTavolView;

// User-interface thread only.
class TextCommands {
public:
    // The words a new text box holds.
    static constexpr const char* kNewText = "Text";

    // A text box in the middle of the paper, on top and selected.
    static bool OnInsertText(CTavolView& view);
    // The style dialog for the selected text boxes, starting from the one with handles; every
    // selected text box takes the style chosen. False when cancelled.
    static bool OnTextStyle(CTavolView& view);
    // The captions dialog: its caption goes on the selected pictures or on every picture of the
    // composition (every page); an empty template takes them away. The layouts are not run again.
    static bool OnCaptions(CTavolView& view);
    // The header and footer dialog for the whole composition.
    static bool OnHeaderFooter(CTavolView& view);
};

} // namespace tavol
