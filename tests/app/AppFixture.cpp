/*
 * Helpers of the test fixture that build input and drive the pointer. writeComposition saves a
 * throwaway composition of solid pictures. centreOf turns a picture's last painted rectangle into
 * viewport pixels, so it needs a view that has painted at least once. dragOntoPage presses in the
 * view and releases over a page thumbnail of the list.
 */
#include "AppFixture.h"

#include "model/DrawableObject.h"
#include "model/TavolDoc.h"
#include "support/Pictures.h"
#include "view/PageList.h"
#include "view/TavolView.h"

#include <QFileInfo>

namespace tavol::testing {

QString AppFixture::writeComposition(const QString& name, const std::vector<unsigned>& colours)
{
    // A recording service of its own keeps any message from this throwaway document out of the
    // fixture's record, which tests inspect.
    RecordingMessageService quiet;
    CTavolDoc doc(quiet);
    EXPECT_TRUE(doc.OnNewDocument());
    for (size_t i = 0; i < colours.size(); ++i) {
        // Pictures are named after the composition's base name and their index: "two.tavol" with
        // two colours gives two-0.png and two-1.png, each 120 by 80 pixels.
        const std::string picture = writeSolidPicture(
            path(QString("%1-%2.png").arg(QFileInfo(name).baseName()).arg(i)).toStdString(), 120, 80, colours[i]);
        EXPECT_TRUE(doc.addImage(picture));
    }
    const QString file = path(name);
    EXPECT_TRUE(doc.OnSaveDocument(file.toStdString()));
    return file;
}

QPoint AppFixture::centreOf(CTavolView* view, int index)
{
    const IntRect r = view->GetDocument()->page().objectAt(index)->m_screen_rect;
    const IntPoint scroll = view->scrollPosition();
    // Midpoint of the painted rectangle minus the scroll offset: left 100, right 220, scrolled 40
    // across gives x = 160 - 40 = 120.
    return {(r.left + r.right) / 2 - scroll.x, (r.top + r.bottom) / 2 - scroll.y};
}

void AppFixture::dragOntoPage(CTavolView* view, PageList* list, const QPoint& from, int page)
{
    // Over the thumbnail, in the view's own coordinates: the press holds the pointer.
    const QPoint over =
        view->viewport()->mapFromGlobal(list->viewport()->mapToGlobal(list->visualItemRect(list->item(page)).center()));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    // A short move with the button held comes before the jump to the thumbnail.
    QTest::mouseMove(view->viewport(), from + QPoint(-20, 0));
    QTest::mouseMove(view->viewport(), over);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, over);
}

} // namespace tavol::testing
