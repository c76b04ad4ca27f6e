#pragma once

#include "platform/CommandTarget.h"

#include <QString>
#include <span>

namespace tavol {

class CDrawableImage;
struct OutputContext;
class CTavolView;

// One command of the page view, as one row of its table.
struct ViewCommand {
    // The condition without which the command silently does nothing.
    enum class Needs {
        Nothing,
        Selection,    // a picture is selected
        Image,        // the selected picture is an image
        CroppedImage, // ... and it is cropped
        Pixels,       // ... and its file was found: not a missing picture's placeholder
        Text,         // the selected object is a text box
        Turnable,     // a text box, or a picture with pixels, is selected
    };
    // When the command sets a flag: the composition's changed flag or the view's cache flag.
    enum class Mark {
        No,
        Yes,   // whenever the command acts
        OnOk,  // only when the user confirms its dialog (the action returns true)
        AtEnd, // once the action has run, confirmed or not (the print preview)
    };
    // Runs the command on a view that has a document and meets the Needs. Returns true when the
    // user confirmed (always true for commands without a dialog). Commands of other folders (image
    // generation and printing, in output/) give a free function of this type in their row.
    using Action = bool (*)(CTavolView& view);

    int id;           // command number; 0 for a key that stands in no menu
    const char* text; // menu text (UTF-8); empty for a command in no menu
    Needs needs;
    Mark changed;
    Mark cache;
    int key;       // the Qt::Key that runs it while the view has the focus; 0 for none
    Action action; // null: not available in this build, the item shows disabled
    // The view leaves the command to the next target of the route (the main frame, which
    // owns what the command needs).
    bool passedOn = false;
};

// The page view's commands: every menu item, context-menu item, accelerator and key that acts
// on the page goes through this one table, and the view's OnCmdMsg/OnUpdateCmdUI answer from
// it. Every command but one passed on repaints the view when it acts.
// User-interface thread only.
class ViewCommands {
public:
    static std::span<const ViewCommand> table();
    static const ViewCommand* find(int id);
    static const ViewCommand* forKey(int key);

    // Whether the view meets the command's Needs now.
    static bool needsMet(const CTavolView& view, const ViewCommand& command);
    // Runs the command if the view has a document and the Needs are met, then sets the flags
    // its row names and repaints. False when the command is not the view's to run (passed on,
    // or no action in this build).
    static bool execute(CTavolView& view, const ViewCommand& command);
    // The item's state; false when the view does not answer for it.
    static bool update(const CTavolView& view, const ViewCommand& command, CmdUI& ui);

private:
    // Whether the object with handles is a text box.
    static bool selectedIsText(const CTavolView& view);
    // The selected picture ready to edit, as an image; null when there is none.
    static CDrawableImage* selectedImage(CTavolView& view);

    // The actions of the view's own commands.
    static bool OnFitPageInScreen(CTavolView& view);
    static bool OnOriginalRatio(CTavolView& view);
    static bool OnDuplicate(CTavolView& view);
    static bool OnCropImage(CTavolView& view);
    static bool OnUncrop(CTavolView& view);
    static bool OnRotateMode(CTavolView& view);
    static bool OnNormalMode(CTavolView& view);
    static bool OnToggleRotateMode(CTavolView& view);
    static bool OnUnrotateImage(CTavolView& view);
    static bool OnRotate90(CTavolView& view);
    static bool OnDeleteObject(CTavolView& view);
    // The selected pictures and text boxes onto the clipboard: as a Tavol composition of them
    // (pictures named by their absolute paths, text boxes with their words), the pictures' files
    // as URIs, and the picture with handles as an image.
    static bool OnCopy(CTavolView& view);
    static bool OnCut(CTavolView& view);
    // Tavol pictures and text boxes from the clipboard on top of the composition (half a
    // centimetre aside when they would lie exactly on their originals), or the picture files the clipboard
    // names, added as dropped files are (CTavolView::addPictures) but at their initial place.
    static bool OnPaste(CTavolView& view);
    // Picture files chosen in a file dialog (several at once, offered by the types the loader
    // reads, starting in the folder the thumbnail strip shows), added as OnPaste adds files.
    static bool OnAddPictures(CTavolView& view);
    // "Pictures (*.bmp *.jpg ...)" of every extension the picture loader reads, in both cases,
    // then all files.
    static QString pictureFileFilter();
    static bool OnBackgroundColor(CTavolView& view);
    static bool OnPaperSize(CTavolView& view);
    static bool OnRepaint(CTavolView& view);
    // View > Proof colours and Gamut warning: each turns its own on or off (the warning only
    // while proofing).
    static bool OnProofColours(CTavolView& view);
    static bool OnGamutWarning(CTavolView& view);

    // What the output commands need of the view: the document, the overlay, the dialogs' owner
    // and the host's wait window.
    static OutputContext outputContext(CTavolView& view);
    static bool OnGenerateImage(CTavolView& view);
    static bool OnUndo(CTavolView& view);
    static bool OnRedo(CTavolView& view);
    static bool OnPrintAtResolution(CTavolView& view);
    static bool OnPrintCalibrationPage(CTavolView& view);
    static bool OnFilePrint(CTavolView& view);
    static bool OnFilePrintPreview(CTavolView& view);
};

} // namespace tavol
