/*
 * Creates, sizes and shows the view, runs its first layout, then grabs the viewport to paint it
 * once.
 */
#include "support/ShownView.h"

#include "view/TavolView.h"

namespace tavol::testing {

std::unique_ptr<CTavolView> shownView(CTavolDoc& doc, int width, int height)
{
    auto view = std::make_unique<CTavolView>(&doc);
    view->resize(width, height);
    view->show();
    view->OnInitialUpdate();
    view->viewport()->grab();
    return view;
}

} // namespace tavol::testing
