#pragma once

// A page view of a composition shown on the test's screen, laid out and painted once, as the
// tests of the view start from. It must never answer dialogs or change the composition.

#include <memory>

namespace tavol {
class CTavolDoc;
class CTavolView;
} // namespace tavol

namespace tavol::testing {

// A view of doc of width x height pixels, shown, given its first layout and painted (so that every
// object knows where the view shows it). User-interface thread.
std::unique_ptr<CTavolView> shownView(CTavolDoc& doc, int width = 800, int height = 600);

} // namespace tavol::testing
