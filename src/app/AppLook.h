#pragma once

class QMainWindow;

namespace tavol {

// The nine visual looks, by the id of their View menu command, drawn here with Qt's styles and
// palettes. Applying one sets the application's style and palette and the frame's docking.
// User-interface thread only.
class AppLook {
public:
    // True for the looks whose panes dock with the animated ("smart") docking markers.
    static bool smartDocking(int lookId);
    // The style name used for a look ("Windows" or "Fusion").
    static const char* styleName(int lookId);
    static void apply(int lookId, QMainWindow& frame);
};

} // namespace tavol
