/*
 * Exercises the small dialogs and the desktop message box without starting the program: the info
 * and about dialogs' texts, the hyperlink's colours through hover and visit, the message service's
 * modal box and the answer it returns, and the wait window's text and font. Modal boxes are
 * answered from a zero-delay timer queued before the blocking call; it fires inside the box's own
 * event loop, finds the box as the active modal widget and presses a button.
 */
#include "app/AboutDlg.h"
#include "app/DesktopMessageService.h"
#include "app/InfoDlg.h"
#include "app/MsgDlg.h"
#include "app/MyHyperLink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tavol {
namespace {

TEST(InfoDialog, ShowsTheVersionLineAndTheWebAddressOnOpening)
{
    // The address given to the constructor becomes both the link's text and its target.
    CInfoDlg dialog(QStringLiteral("https://tavol.example.org/"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Info"));
    dialog.show();
    EXPECT_EQ(dialog.versionControl()->text(), QStringLiteral("Version : 1.1 build 008"));
    EXPECT_EQ(dialog.link()->text(), QStringLiteral("https://tavol.example.org/"));
    EXPECT_EQ(dialog.link()->target(), QStringLiteral("https://tavol.example.org/"));
    // versionLine builds the line from major, minor and build numbers.
    EXPECT_EQ(CInfoDlg::versionLine(2, 0, 123), QStringLiteral("Version : 2.0 build 123"));
}

// Receives what a link hands to the desktop for its scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL the desktop hands over, in arrival order.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(HyperLink, HoverAndVisitedColoursWithVisitedWinning)
{
    UrlCatcher catcher;
    // A handler for an invented scheme catches the link's open request, so clicking opens nothing
    // on the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("tavoltest"), &catcher, "open");
    QWidget host;
    host.resize(300, 100);
    auto* link = new CMyHyperLink(&host);
    link->setGeometry(10, 10, 200, 30);
    link->setText(QStringLiteral("tavoltest:site"));
    link->SetTarget(QStringLiteral("tavoltest:site"));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // Neither hovered nor visited: blue text, underlined.
    EXPECT_EQ(link->textColour(), QColor(0, 0, 255));
    EXPECT_TRUE(link->font().underline());
    QTest::mouseMove(link, QPoint(20, 15));
    QTRY_VERIFY_WITH_TIMEOUT(link->isHovering(), 2000);
    // Hovering turns the text red.
    EXPECT_EQ(link->textColour(), QColor(255, 0, 0));

    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(20, 15));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl(QStringLiteral("tavoltest:site")));
    EXPECT_TRUE(link->isVisited());
    EXPECT_TRUE(link->isHovering());
    // After the click the visited colour wins even while the pointer still hovers, and the palette
    // carries it too.
    EXPECT_EQ(link->textColour(), QColor(5, 34, 143));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(5, 34, 143));

    // The host's corner lies outside the link's 200 by 30 rectangle at (10, 10), so this move ends
    // the hover; the visited colour stays.
    QTest::mouseMove(&host, QPoint(280, 90));
    QTRY_VERIFY_WITH_TIMEOUT(!link->isHovering(), 2000);
    EXPECT_EQ(link->textColour(), QColor(5, 34, 143));
    // Removing the handler keeps later tests from routing the scheme to this catcher once it is
    // destroyed.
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
    // Without a visit, leaving brings back the plain blue.
    EXPECT_EQ(link->textColour(), QColor(0, 0, 255));
}

TEST(AboutDialog, NamesTheProgramAndItsVersion)
{
    CAboutDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Tavol"));
    QStringList texts;
    // Every label is collected, since the name line is matched by text rather than by which label
    // holds it.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tavol, Version 1.0")));
}

// One row of the message-box table: the buttons asked for, the caption given, the button the timer
// presses, the answer expected back and the window title expected.
struct Question {
    const char* name;
    MessageButtons buttons;
    std::string caption;
    QMessageBox::StandardButton press;
    MessageAnswer expected;
    const char* title;
};

// Gives each parametrised case its name in the test output.
void PrintTo(const Question& c, std::ostream* os) { *os << c.name; }

class DesktopMessages : public ::testing::TestWithParam<Question> {};

TEST_P(DesktopMessages, ShowAModalBoxWithTheCaptionAndReturnTheAnswer)
{
    const Question& c = GetParam();
    QWidget owner;
    owner.show();
    DesktopMessageService service;
    service.setOwner(&owner);
    QString title, text;
    QWidget* parent = nullptr;
    // Returns without pressing when no message box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        box->button(c.press)->click();
    });
    // The timer has not run yet here; showMessage blocks until the timer's click answers the box.
    EXPECT_EQ(service.showMessage("Unable to load image file /x.png", c.buttons, c.caption), c.expected);
    EXPECT_EQ(title, QString::fromLatin1(c.title));
    EXPECT_EQ(text, QStringLiteral("Unable to load image file /x.png"));
    // The box is parented to the widget passed to setOwner.
    EXPECT_EQ(parent, &owner);
}

// An empty caption falls back to the program's own title; a given caption becomes the title.
const Question kQuestions[] = {
    {"application-wide OK box", MessageButtons::Ok, "", QMessageBox::Ok, MessageAnswer::Ok, "Tavol"},
    {"Yes", MessageButtons::YesNo, "Confirmation", QMessageBox::Yes, MessageAnswer::Yes, "Confirmation"},
    {"No", MessageButtons::YesNo, "Confirmation", QMessageBox::No, MessageAnswer::No, "Confirmation"},
};
INSTANTIATE_TEST_SUITE_P(Table, DesktopMessages, ::testing::ValuesIn(kQuestions));

TEST(WaitWindow, SettingTheTextTwiceReplacesTextAndFont)
{
    QWidget owner;
    CMsgDlg dialog(&owner);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Message"));
    // No font of its own until the first SetMessageText.
    EXPECT_FALSE(dialog.hasOwnFont());
    const QFont original = dialog.textControl()->font();
    dialog.show();
    dialog.SetMessageText(QStringLiteral("Wait a while during bitmap generation !"));
    EXPECT_EQ(dialog.textControl()->text(), QStringLiteral("Wait a while during bitmap generation !"));
    dialog.SetMessageText(QStringLiteral("Second"));
    EXPECT_EQ(dialog.textControl()->text(), QStringLiteral("Second"));
    const QFont font = dialog.textControl()->font();
    // 16-pixel bold, keeping the family the label had before.
    EXPECT_EQ(font.pixelSize(), 16);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.family(), original.family());
    EXPECT_TRUE(dialog.hasOwnFont());
}

} // namespace
} // namespace tavol

#include "DialogsTest.moc"
