// What the desktop sees of the program: its icon, the name that ties its windows to the menu
// entry, and what happens to a file handed over by "Open With".
#include "AppFixture.h"

#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "support/Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>

namespace tavol {
namespace {

using testing::AppFixture;

class DesktopEntry : public AppFixture {
protected:
    std::vector<CTavolDoc*> documents() const { return app->docTemplate()->documents(); }
};

TEST_F(DesktopEntry, WindowsCarryTheProgramsIconAndTheEntrysName)
{
    ASSERT_TRUE(start());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("tavol"));
    // Drawn from the icon the menu entry uses: a sheet of paper, mostly opaque at 48 pixels.
    const QImage icon = app->mainFrame()->windowIcon().pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull()) << "no icon: is Qt's SVG icon engine (libqt6svg6) installed?";
    ASSERT_EQ(icon.size(), QSize(48, 48));
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            opaque += qAlpha(icon.pixel(x, y)) > 200;
    EXPECT_GT(opaque, 48 * 48 * 2 / 5);
    // The paper is white below the first photograph, the sky of that photograph blue.
    EXPECT_TRUE(testing::near(icon.pixel(15, 34) & 0xffffff, 0xffffff, 30)) << std::hex << icon.pixel(15, 34);
    EXPECT_GT(qBlue(icon.pixel(12, 14)), qRed(icon.pixel(12, 14)) + 60) << std::hex << icon.pixel(12, 14);
}

TEST_F(DesktopEntry, APictureOnTheCommandLineStartsANewCompositionHoldingIt)
{
    struct Case {
        const char* name;
        const char* file;
    };
    for (const Case& c : {Case{"a JPEG by its extension", "photo.jpg"}, Case{"a PNG by its content only", "scan"}}) {
        SCOPED_TRACE(c.name);
        const QString photo = path(c.file);
        if (QString(c.file).endsWith(".jpg")) {
            testing::writeQuadrantPicture(photo.toStdString(), 40, 20);
        } else {
            testing::writeQuadrantPicture(path("scan.png").toStdString(), 40, 20);
            ASSERT_TRUE(QFile::rename(path("scan.png"), photo));
        }
        ASSERT_TRUE(start({photo})) << (messages.texts().empty() ? "" : messages.texts().front());
        ASSERT_EQ(documents().size(), 1u);
        CTavolDoc* doc = documents()[0];
        EXPECT_EQ(doc->GetTitle(), "Ombrelay1");
        EXPECT_TRUE(doc->GetPathName().empty());
        ASSERT_EQ(doc->page().getObjectCount(), 1);
        EXPECT_EQ(static_cast<CDrawableImage*>(doc->page().objectAt(0))->m_file_name, photo.toStdString());
        // Not saved yet: closing asks.
        EXPECT_TRUE(doc->getChanged());
        EXPECT_TRUE(messages.shown().empty());
        stop();
    }
}

TEST_F(DesktopEntry, APictureThatCannotBeReadEndsStartUpAfterItsMessage)
{
    const QString broken = path("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();

    EXPECT_FALSE(start({broken}));
    ASSERT_EQ(messages.texts().size(), 1u);
    const std::string text = messages.texts()[0];
    EXPECT_EQ(text.substr(0, text.find('\n')), "Unable to load image file " + broken.toStdString());
}

} // namespace
} // namespace tavol
