#include "app/InfoDlg.h"
#include "app/MsgDlg.h"
#include "app/MyHyperLink.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tavol {
namespace {

TEST(InfoDialog, ShowsTheVersionLineAndTheWebAddressOnOpening)
{
    CInfoDlg dialog(QStringLiteral("https://tavol.example.org/"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Info"));
    dialog.show();
    EXPECT_EQ(dialog.versionControl()->text(), QStringLiteral("Version : 1.1 build 008"));
    EXPECT_EQ(dialog.link()->text(), QStringLiteral("https://tavol.example.org/"));
    EXPECT_EQ(dialog.link()->target(), QStringLiteral("https://tavol.example.org/"));
    EXPECT_EQ(CInfoDlg::versionLine(2, 0, 123), QStringLiteral("Version : 2.0 build 123"));
}

// Receives what a link hands to the desktop for its scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(HyperLink, HoverAndVisitedColoursWithVisitedWinning)
{
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("tavoltest"), &catcher, "open");
    QWidget host;
    host.resize(300, 100);
    auto* link = new CMyHyperLink(&host);
    link->setGeometry(10, 10, 200, 30);
    link->setText(QStringLiteral("tavoltest:site"));
    link->SetTarget(QStringLiteral("tavoltest:site"));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    EXPECT_EQ(link->textColour(), QColor(0, 0, 255));
    EXPECT_TRUE(link->font().underline());
    QTest::mouseMove(link, QPoint(20, 15));
    QTRY_VERIFY_WITH_TIMEOUT(link->isHovering(), 2000);
    EXPECT_EQ(link->textColour(), QColor(255, 0, 0));

    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(20, 15));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QStringLiteral("tavoltest:site")));
    EXPECT_TRUE(link->isVisited());
    EXPECT_TRUE(link->isHovering());
    EXPECT_EQ(link->textColour(), QColor(5, 34, 143));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(5, 34, 143));

    QTest::mouseMove(&host, QPoint(280, 90));
    QTRY_VERIFY_WITH_TIMEOUT(!link->isHovering(), 2000);
    EXPECT_EQ(link->textColour(), QColor(5, 34, 143));
    QDesktopServices::unsetUrlHandler(QStringLiteral("tavoltest"));
}

TEST(HyperLink, LeavingRestoresTheLinkColour)
{
    QWidget host;
    host.resize(300, 100);
    auto* link = new CMyHyperLink(&host);
    link->setGeometry(10, 10, 200, 30);
    link->setText(QStringLiteral("x"));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseMove(link, QPoint(20, 15));
    QTRY_VERIFY_WITH_TIMEOUT(link->isHovering(), 2000);
    QTest::mouseMove(&host, QPoint(280, 90));
    QTRY_VERIFY_WITH_TIMEOUT(!link->isHovering(), 2000);
    EXPECT_EQ(link->textColour(), QColor(0, 0, 255));
}

TEST(WaitWindow, SettingTheTextTwiceReplacesTextAndFont)
{
    QWidget owner;
    CMsgDlg dialog(&owner);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Message"));
    EXPECT_FALSE(dialog.hasOwnFont());
    const QFont original = dialog.textControl()->font();
    dialog.show();
    dialog.SetMessageText(QStringLiteral("Wait a while during bitmap generation !"));
    EXPECT_EQ(dialog.textControl()->text(), QStringLiteral("Wait a while during bitmap generation !"));
    dialog.SetMessageText(QStringLiteral("Second"));
    EXPECT_EQ(dialog.textControl()->text(), QStringLiteral("Second"));
    const QFont font = dialog.textControl()->font();
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.family(), original.family());
    EXPECT_TRUE(dialog.hasOwnFont());
}

} // namespace
} // namespace tavol

#include "DialogsTest.moc"
