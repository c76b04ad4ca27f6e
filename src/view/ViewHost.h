#pragma once

#include "model/PrintResolution.h"
#include "output/OutputOptions.h"
#include "view/ProofSettings.h"

#include <QPoint>
#include <string>

class QMenu;
class QPrinter;
class QString;
class QWidget;

namespace tavol {

class CTavolView;

// The name the page view's context menu is registered under and asked for by.
inline constexpr const char* kContextMenuName = "Context";
// The name of the page list's context menu.
inline constexpr const char* kPageListMenuName = "Pages";

// What a page view needs of the window that holds it, handed to the view when it is made so
// that the view never looks up or casts its top-level window. The main frame implements it; a
// view without a host (tests, a bare view) simply goes without these services.
// User-interface thread only.
class ViewHost {
public:
    virtual ~ViewHost() = default;

    // Shows the context menu registered under name at a global screen position; its commands
    // go to view (made the active window first, so routing finds it).
    virtual void showContextMenu(const char* name, const QPoint& globalPosition, CTavolView* view) = 0;
    // The folder image generation starts in, and stores back once the user confirms its dialog.
    virtual std::string lastOutputFolder() const = 0;
    virtual void setLastOutputFolder(const std::string& folder) = 0;
    // Shows the "Thumbnail" pane and docks it again; called each time a page view is made.
    virtual void showThumbnailPane() = 0;
    // The window that owns modal dialogs and the wait window started from the view.
    virtual QWidget* dialogParent() = 0;
    // The wait window of a page rendered on this thread: shown with text and painted on the screen
    // before this returns, so that it is seen while nothing else is painted; hidden again by
    // hideWaitWindow. The frame owns it, the view has no way to the application's dialogs.
    virtual void showWaitWindow(const QString& text) = 0;
    virtual void hideWaitWindow() = 0;
    // An output command runs on this thread from its first dialog to its end with the composition
    // borrowed, and the wait window lets events through while it waits to be shown: between
    // outputStarted and outputEnded (which may nest) the host keeps the composition, its windows
    // and itself from closing.
    virtual void outputStarted() = 0;
    virtual void outputEnded() = 0;
    // The printer the user set up with Print Setup, null while it has not been used: the page's
    // Print... and Print Preview start from it.
    virtual QPrinter* setupPrinter() = 0;
    // Progress of work in the background (pictures being loaded) for the status bar; an empty
    // text ends it. A host without a status bar ignores it.
    virtual void showProgress(const QString& text) { (void)text; }
    // Whether drags in the page views snap to guides: one setting for every view of the window,
    // which the host keeps across starts.
    virtual bool snapping() const = 0;
    virtual void setSnapping(bool on) = 0;
    // The folder whose pictures the user browses (the thumbnail strip's), where choosing picture
    // files starts; empty for none.
    virtual std::string pictureFolder() const { return {}; }
    // Pictures printing below this many pixels per inch are marked on the page and named before
    // output; 0 turns that off. The host keeps the setting across starts.
    virtual int lowResolutionPpi() const { return kDefaultLowResolutionPpi; }
    // The pages of view's composition or the page it shows changed: the status bar follows.
    virtual void pagesChanged(CTavolView* view) { (void)view; }
    // What View > Proof colours shows the page through: the output options of the printer a
    // print goes to (Print Setup's, else the default one) and how the paper is shown. A host that
    // keeps no settings chooses no profile.
    virtual ProofSettings proofSettings() const { return {}; }
    // The output options kept for a printer by its name, and their keeping: a host without
    // settings gives the defaults and keeps nothing.
    virtual OutputOptions outputOptions(const std::string& printer) const
    {
        (void)printer;
        return {};
    }
    virtual void setOutputOptions(const std::string& printer, const OutputOptions& options)
    {
        (void)printer;
        (void)options;
    }
};

} // namespace tavol
