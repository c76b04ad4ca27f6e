#include "AppFixture.h"

#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MsgDlg.h"
#include "app/Profile.h"
#include "model/TavolDoc.h"
#include "output/GenerationDlg.h"
#include "output/OutputCommands.h"
#include "output/OutputGeometry.h"
#include "output/PrintingResolutionDlg.h"
#include "platform/CommandIds.h"
#include "support/CliRun.h"
#include "support/Modal.h"
#include "support/Pdf.h"
#include "support/Pictures.h"
#include "view/TavolView.h"

#include <FreeImage.h>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <cmath>

namespace tavol {
namespace {

using testing::AppFixture;

// What the wait window went through, seen from outside: each time it painted, whether it was on
// the screen and whether the output file was there yet.
class WaitWatcher : public QObject {
public:
    explicit WaitWatcher(QString output) : m_output(std::move(output)) { qApp->installEventFilter(this); }
    ~WaitWatcher() override { qApp->removeEventFilter(this); }

    struct Paint {
        QString text;
        bool exposed;
        bool outputExisted;
    };
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto* label = qobject_cast<QLabel*>(watched))
                if (auto* wait = qobject_cast<CMsgDlg*>(label->window()))
                    paints.push_back({label->text(), wait->windowHandle() && wait->windowHandle()->isExposed(),
                                      QFile::exists(m_output)});
        return false;
    }

private:
    QString m_output;
};

class Output : public AppFixture {
protected:
    // The compositions here are small pictures blown up: the question before output about soft
    // pictures is asked only by the tests of it (SoftPicturesOutputTest).
    void SetUp() override
    {
        AppFixture::SetUp();
        CProfile("Ombrelay", "Tavol").WriteProfileInt("Settings", "LowResolutionPpi", 0);
    }

    // Starts the program on a composition of one red picture in the middle of an A4 landscape page.
    CTavolView* startOnOnePicture()
    {
        EXPECT_TRUE(start({writeComposition("one.tavol", {testing::kRed})}));
        EXPECT_TRUE(waitForPictures());
        CTavolView* view = frame()->activeView();
        EXPECT_NE(view, nullptr);
        if (view)
            view->viewport()->grab();
        return view;
    }

    // Answers the generation dialog with a folder and a file name, or cancels it when the name
    // is empty.
    void answerGeneration(const QString& folder, const QString& name)
    {
        testing::answerNextModal([=](QWidget* shown) {
            auto* dialog = qobject_cast<CGenerationDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->resolutionField()->text(), QStringLiteral("200"));
            if (name.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->folderField()->setText(folder);
            dialog->fileNameField()->setText(name);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->reject(); // refused: the test fails on what it expected
        });
    }

    // Answers the resolution dialog with a resolution, or cancels it when empty; whatever prints
    // next goes to pdf (cancelled when empty).
    void answerResolution(const QString& dpi, const QString& pdf)
    {
        testing::answerNextModal([=, this](QWidget* shown) {
            auto* dialog = qobject_cast<CPrintingResolutionDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            ++resolutionsAsked;
            EXPECT_EQ(dialog->resolutionField()->text(), QStringLiteral("200"));
            if (dpi.isEmpty()) {
                dialog->reject();
                return;
            }
            testing::answerPrintDialog(pdf, [this](QPrintDialog* print) {
                ++printsAsked;
                // Asked after the rendering: the wait window is gone by then.
                EXPECT_EQ(frame()->waitWindow(), nullptr);
                EXPECT_FALSE(print->testOption(QAbstractPrintDialog::PrintPageRange));
                EXPECT_FALSE(print->testOption(QAbstractPrintDialog::PrintSelection));
                EXPECT_EQ(print->printRange(), QAbstractPrintDialog::AllPages);
            });
            dialog->resolutionField()->setText(dpi);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
    }

    // Starts on one picture and selects it with a click, as the user does; picture is where
    // the view shows it.
    CTavolView* startSelected(QPoint& picture)
    {
        CTavolView* view = startOnOnePicture();
        if (!view)
            return nullptr;
        picture = centreOf(view, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, picture);
        EXPECT_EQ(view->selectedObject(), 0);
        return view;
    }

    // After output drew the pictures at another scale, the view is as it was: a click on the
    // picture where the view shows it keeps the selected picture (a click beside it would let it
    // go); once Escape let it go, a second click selects it again. The page cache is to be
    // painted anew when output drew, and as it was when it was cancelled.
    static void expectViewResponds(CTavolView* view, QPoint picture, bool cacheDirty = true)
    {
        EXPECT_EQ(view->cacheDirty(), cacheDirty);
        EXPECT_FALSE(view->GetDocument()->getChanged());
        ASSERT_EQ(view->selectedObject(), 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, picture);
        EXPECT_EQ(view->selectedObject(), 0);
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_EQ(view->selectedObject(), -1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, picture);
        EXPECT_EQ(view->selectedObject(), 0);
    }

    int resolutionsAsked = 0;
    int printsAsked = 0;

    static bool dark(COLORREF c) { return GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90; }
};

TEST_F(Output, GenerateImageWritesThePageBehindAPaintedWaitWindowAndTheViewStillResponds)
{
    CTavolView* view = startOnOnePicture();
    ASSERT_NE(view, nullptr);
    frame()->setLastOutputFolder(dir.path().toStdString());
    const QPoint picture = centreOf(view, 0);
    const QString output = path("page.png");

    WaitWatcher watcher(output);
    answerGeneration(dir.path() + "/", "page.png");
    frame()->commandAction(ID_OUTPUT_GENERATEIMAGE)->trigger();

    EXPECT_EQ(messages.texts(), std::vector<std::string>({"Image has been generated in file " + output.toStdString()}));
    FIBITMAP* written = FreeImage_Load(FIF_PNG, output.toUtf8().constData(), 0);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(written), 2339u);
    EXPECT_EQ(FreeImage_GetHeight(written), 1654u);
    RGBQUAD centre{};
    FreeImage_GetPixelColor(written, 2339 / 2, 1654 / 2, &centre);
    EXPECT_EQ(RGB(centre.rgbRed, centre.rgbGreen, centre.rgbBlue), testing::kRed);
    FreeImage_Unload(written);

    // Painted on the screen before the rendering, gone afterwards.
    ASSERT_FALSE(watcher.paints.empty());
    EXPECT_EQ(watcher.paints.front().text, QString::fromLatin1(OutputCommands::kWaitText));
    EXPECT_TRUE(watcher.paints.front().exposed);
    EXPECT_FALSE(watcher.paints.front().outputExisted);
    EXPECT_EQ(frame()->waitWindow(), nullptr);
    EXPECT_TRUE(frame()->findChildren<CMsgDlg*>().isEmpty());

    EXPECT_TRUE(view->cacheDirty());
    EXPECT_FALSE(view->GetDocument()->getChanged());
    EXPECT_EQ(view->selectedObject(), -1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, picture);
    EXPECT_EQ(view->selectedObject(), 0);
}

TEST_F(Output, TheFolderIsStoredOnOkEvenWhenSavingFailsAndKeptOnCancel)
{
    CTavolView* view = startOnOnePicture();
    ASSERT_NE(view, nullptr);
    frame()->setLastOutputFolder("/where/it/was");

    answerGeneration(dir.path(), {});
    frame()->routeCommand(ID_CONTEXT_GENERATEIMAGE);
    EXPECT_EQ(frame()->lastOutputFolder(), "/where/it/was");
    EXPECT_TRUE(messages.shown().empty());

    // No extension names no format: the generation fails, the folder is stored all the same.
    answerGeneration(dir.path(), "page");
    frame()->routeCommand(ID_CONTEXT_GENERATEIMAGE);
    EXPECT_EQ(frame()->lastOutputFolder(), dir.path().toStdString());
    ASSERT_EQ(messages.texts().size(), 1u);
    // Its first line; a reason may follow on the next.
    EXPECT_EQ(QString::fromStdString(messages.texts().front()).section('\n', 0, 0).toStdString(),
              "Generation of file " + path("page").toStdString() + " failed");
    EXPECT_FALSE(QFile::exists(path("page")));
    EXPECT_EQ(frame()->waitWindow(), nullptr);

    // Stored where the program keeps it when it ends.
    stop();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Ombrelay", "Tavol");
    EXPECT_EQ(settings.value("Software/Ombrelay/Settings/FolderGenerated").toString(), dir.path());
}

TEST_F(Output, TheWaitWindowIsOnTheScreenWhenShowReturns)
{
    ASSERT_TRUE(start());
    frame()->showWaitWindow(QString::fromLatin1(OutputCommands::kWaitText));
    CMsgDlg* wait = frame()->waitWindow();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isVisible());
    ASSERT_NE(wait->windowHandle(), nullptr);
    EXPECT_TRUE(wait->windowHandle()->isExposed());
    EXPECT_EQ(wait->textControl()->text(), QString::fromLatin1(OutputCommands::kWaitText));
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::WaitCursor);
    frame()->hideWaitWindow();
    EXPECT_EQ(frame()->waitWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Output, PrintAtAResolutionPrintsTheFramedPageWithoutTheSelectionsHandles)
{
    QPoint picture;
    CTavolView* view = startSelected(picture);
    ASSERT_NE(view, nullptr);
    const QString pdf = path("printed.pdf");
    answerResolution("100", pdf);
    frame()->commandAction(ID_OUTPUT_PRINT)->trigger();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(frame()->waitWindow(), nullptr);

    const testing::PdfFacts printed = testing::readPdf(pdf);
    EXPECT_EQ(printed.pages, 1);
    ASSERT_EQ(printed.images, QList<QSize>{QSize(1169, 827)}); // 29.7 x 21 cm at 100 dpi
    ASSERT_EQ(printed.pictures.size(), 1);
    const QImage& page = printed.pictures.front();
    ASSERT_EQ(page.size(), QSize(1169, 827));
    for (const QPoint& p : {QPoint(0, 0), QPoint(584, 0), QPoint(1168, 826), QPoint(0, 413)})
        EXPECT_TRUE(dark(testing::pixelAt(page, p.x(), p.y()))) << p.x() << "," << p.y();
    EXPECT_TRUE(testing::near(testing::pixelAt(page, 4, 4), testing::kWhite));
    const CTavolDoc& doc = *view->GetDocument();
    const IntRect shown = PageToScreen({0, 0, 1168, 826}, {0, doc.getPaperHeight(), 0, doc.getPaperWidth()},
                                       doc.page().objectAt(0)->m_position);
    // Where the handles are on the screen, beside the picture's corners, the paper shows.
    EXPECT_TRUE(testing::near(testing::pixelAt(page, shown.left - 4, shown.top - 4), testing::kWhite));
    EXPECT_TRUE(testing::near(testing::pixelAt(page, shown.right + 4, shown.bottom + 4), testing::kWhite));
    EXPECT_TRUE(testing::near(testing::pixelAt(page, (shown.left + shown.right) / 2, shown.top + 20), testing::kRed));
    expectViewResponds(view, picture);
}

TEST_F(Output, CancellingEitherPrintingDialogPrintsNothing)
{
    QPoint picture;
    CTavolView* view = startSelected(picture);
    ASSERT_NE(view, nullptr);
    view->viewport()->grab(); // the page cache painted
    ASSERT_FALSE(view->cacheDirty());
    answerResolution({}, {});
    frame()->routeCommand(ID_CONTEXT_PRINT);
    answerResolution("150", {}); // then the print dialog is cancelled
    frame()->routeCommand(ID_CONTEXT_PRINT);
    int asked = 0;
    testing::answerPrintDialog({}, [&](QPrintDialog*) { ++asked; });
    frame()->routeCommand(ID_FILE_PRINT);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(resolutionsAsked, 2);
    EXPECT_EQ(printsAsked, 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(frame()->waitWindow(), nullptr);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
    expectViewResponds(view, picture, false);
}

TEST_F(Output, CtrlPPrintsThePageFittedWithItsProportionsAndNoHandles)
{
    QPoint picture;
    CTavolView* view = startSelected(picture);
    ASSERT_NE(view, nullptr);
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_DIRECT})
        EXPECT_TRUE(frame()->commandUI(id).enabled) << id;
    const QString pdf = path("fitted.pdf");
    QSize area;
    testing::answerPrintDialog(pdf, [&](QPrintDialog* dialog) { area = {dialog->printer()->width(), dialog->printer()->height()}; });
    frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
    QTest::keyClick(frame(), Qt::Key_P, Qt::ControlModifier);

    const testing::PdfFacts printed = testing::readPdf(pdf);
    ASSERT_EQ(printed.pages, 1);
    ASSERT_EQ(printed.images.size(), 1); // the picture, drawn straight onto the page
    // Read back as a viewer shows it, at 50 dpi: the red picture keeps its proportions on paper
    // (turned or not with the page), which stretching the landscape page onto upright paper did
    // not, and the page is as large as the printable area lets it be.
    const testing::CliRun shown = testing::runCli(QStringLiteral("pdftoppm"),
                                                  {"-r", "50", "-png", "-singlefile", pdf, path("fitted")});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.constData();
    const QImage page(path("fitted.png"));
    ASSERT_FALSE(page.isNull());
    QRect red;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (testing::near(testing::pixelAt(page, x, y), testing::kRed, 60))
                red |= QRect(x, y, 1, 1);
    ASSERT_FALSE(red.isEmpty());
    const CTavolDoc& doc = *view->GetDocument();
    const PageRect& at = doc.page().objectAt(0)->m_position;
    const double longer = std::max(at.right - at.left, at.bottom - at.top);
    const double shorter = std::min(at.right - at.left, at.bottom - at.top);
    const double printedRatio = double(std::max(red.width(), red.height())) / std::min(red.width(), red.height());
    EXPECT_NEAR(printedRatio, longer / shorter, 0.05);
    const auto fitted = fitPageOnPrintableArea(area.width(), area.height(), doc.getPaperWidth(), doc.getPaperHeight());
    ASSERT_TRUE(fitted.has_value());
    const double placedLonger = std::max(fitted->place.width, fitted->place.height) * 50.0 / 1200; // at 50 dpi
    const double paperLonger = std::max(doc.getPaperWidth(), doc.getPaperHeight());
    EXPECT_NEAR(std::max(red.width(), red.height()), longer / paperLonger * placedLonger, 3);
    // No handle: no 12 x 12 black square anywhere.
    for (const testing::PdfFacts::Fill& fill : printed.fills)
        EXPECT_FALSE(fill.colour == QColor(Qt::black) && fill.rect.size() == QSizeF(12, 12)) << "a handle was printed";
    expectViewResponds(view, picture);
}

// Each way of output with a picture selected on the page, as the user does it: the selection is
// not part of what is output.
struct SelectedOutputCase {
    const char* name;
    bool generate; // Generate image, else Print at a resolution
};

void PrintTo(const SelectedOutputCase& c, std::ostream* os)
{
    *os << c.name;
}

const SelectedOutputCase kSelectedOutput[] = {{"Generate image", true}, {"Print at a resolution", false}};

class OutputOfASelection : public Output, public ::testing::WithParamInterface<SelectedOutputCase> {};

TEST_P(OutputOfASelection, IsWhatTheCommandLineMakesOfTheSavedComposition)
{
    const SelectedOutputCase& c = GetParam();
    QPoint picture;
    CTavolView* view = startSelected(picture);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->selectedObject(), 0);
    const QString saved = path("one.tavol");
    ASSERT_FALSE(view->GetDocument()->getChanged());
    const QString fromDesktop = path(c.generate ? "desktop.png" : "desktop.pdf");
    const QString fromCli = path(c.generate ? "cli.png" : "cli.pdf");
    if (c.generate) {
        answerGeneration(dir.path() + "/", "desktop.png");
        frame()->commandAction(ID_OUTPUT_GENERATEIMAGE)->trigger();
    } else {
        answerResolution("200", fromDesktop);
        frame()->commandAction(ID_OUTPUT_PRINT)->trigger();
    }
    const testing::CliRun run = testing::runCli(
        QStringLiteral(TAVOL_CLI), {c.generate ? "render" : "print", saved, "-o", fromCli, "--dpi", "200"});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    if (c.generate) {
        QFile desktop(fromDesktop), cli(fromCli);
        ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
        ASSERT_TRUE(cli.open(QIODevice::ReadOnly));
        const QByteArray expected = cli.readAll();
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(desktop.readAll() == expected) << "the desktop's file differs from the command line's";
    } else {
        // The printed page picture, whatever paper each was printed on.
        const testing::PdfFacts desktop = testing::readPdf(fromDesktop), cli = testing::readPdf(fromCli);
        ASSERT_EQ(desktop.pictures.size(), 1);
        ASSERT_EQ(cli.pictures.size(), 1);
        EXPECT_TRUE(desktop.pictures[0] == cli.pictures[0]) << "the desktop's page differs from the command line's";
    }
    EXPECT_EQ(view->selectedObject(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputOfASelection, ::testing::ValuesIn(kSelectedOutput));

TEST_F(Output, PrintGoesToThePrinterOfPrintSetup)
{
    CTavolView* view = startOnOnePicture();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame()->setupPrinter(), nullptr); // the default printer until Print Setup is used
    bool setUp = false;
    testing::answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<QPageSetupDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        setUp = true;
        dialog->accept();
    });
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_PRINT_SETUP));
    ASSERT_TRUE(setUp);
    QPrinter* chosen = frame()->setupPrinter();
    ASSERT_NE(chosen, nullptr);
    chosen->setPageOrientation(QPageLayout::Landscape); // as the user chose in Print Setup

    const QString pdf = path("setup.pdf");
    QPrinter* asked = nullptr;
    testing::answerPrintDialog(pdf, [&](QPrintDialog* dialog) { asked = dialog->printer(); });
    ASSERT_TRUE(frame()->routeCommand(ID_FILE_PRINT));
    EXPECT_EQ(asked, chosen);
    const testing::PdfFacts printed = testing::readPdf(pdf);
    ASSERT_EQ(printed.pages, 1);
    ASSERT_EQ(printed.mediaBoxes.size(), 1);
    EXPECT_GT(printed.mediaBoxes[0].width(), printed.mediaBoxes[0].height()); // landscape, as set up
}

TEST_F(Output, PrintPreviewDrawsThePageThroughTheSamePrinting)
{
    QPoint picture;
    CTavolView* view = startSelected(picture);
    ASSERT_NE(view, nullptr);
    const QString pdf = path("preview.pdf");
    bool answered = false;
    testing::answerNextModal([&](QWidget* shown) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(shown);
        ASSERT_NE(preview, nullptr);
        answered = true;
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        EXPECT_EQ(pages->pageCount(), 1);
        // What it shows is the page: the red picture on white paper.
        const QImage shownPage = pages->grab().toImage();
        bool red = false;
        for (int y = 0; y < shownPage.height() && !red; y += 2)
            for (int x = 0; x < shownPage.width() && !red; x += 2)
                red = shownPage.pixel(x, y) == qRgb(255, 0, 0);
        EXPECT_TRUE(red);
        // Its own printing goes through the same drawing.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit preview->paintRequested(&printer);
        preview->reject();
    });
    frame()->commandAction(ID_FILE_PRINT_PREVIEW)->trigger();
    EXPECT_TRUE(answered);
    const testing::PdfFacts printed = testing::readPdf(pdf);
    EXPECT_EQ(printed.pages, 1);
    EXPECT_EQ(printed.images.size(), 1);
    expectViewResponds(view, picture);
}

TEST_F(Output, APrintAtAResolutionThatFailsSaysWhyOnTheNextLine)
{
    CTavolView* view = startOnOnePicture();
    ASSERT_NE(view, nullptr);
    // The printer writes into a folder that is there when the printer is chosen and gone when
    // the page is printed, so the printer cannot take the page.
    const QString folder = path("gone");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pdf = folder + "/printed.pdf";
    bool chosen = false;
    testing::answerNextModal([&](QWidget* shown) {
        auto* dialog = qobject_cast<CPrintingResolutionDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        testing::answerPrintDialog(pdf, [&](QPrintDialog* print) {
            QObject::connect(print, &QDialog::accepted, [&] {
                chosen = true;
                QDir(folder).removeRecursively();
            });
        });
        dialog->resolutionField()->setText("100");
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    frame()->commandAction(ID_OUTPUT_PRINT)->trigger();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Printing at 100 dpi failed\nThe printer did not take the page."});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(frame()->waitWindow(), nullptr);
}

// Output > Print at true size: the page at 100 %, or when the printer's paper is too small for it,
// the user told by how much and asked whether to print it fitted instead.
class TrueSizePrint : public Output {
protected:
    // Answers the resolution dialog with 100 dpi and "True size", and the print dialog with pdf;
    // the printer's paper as the print dialog offers it is kept in offered.
    void answerTrueSize(const QString& pdf)
    {
        testing::answerNextModal([=, this](QWidget* shown) {
            auto* dialog = qobject_cast<CPrintingResolutionDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_FALSE(dialog->trueSizeBox()->isChecked());
            testing::answerPrintDialog(pdf, [this](QPrintDialog* print) {
                offered = print->printer()->pageLayout();
            });
            dialog->resolutionField()->setText("100");
            QTest::mouseClick(dialog->trueSizeBox(), Qt::LeftButton, {}, QPoint(5, dialog->trueSizeBox()->height() / 2));
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
    }

    QPageLayout offered;
};

// Pages that fit the paper of the PDF printer, which has no margins: each at its own centimetres,
// the one as large as the paper on the whole sheet, nothing of it cut.
struct FittingPage {
    const char* name;
    double width, height; // cm
    QSize pixels;         // rendered at 100 dpi
    bool wholeSheet;
};

void PrintTo(const FittingPage& c, std::ostream* os)
{
    *os << c.name;
}

const FittingPage kFittingPages[] = {
    {"a photo", 10, 15, {394, 591}, false},
    {"as large as the paper", 21, 29.7, {827, 1169}, true},
};

class TrueSizeFits : public TrueSizePrint, public ::testing::WithParamInterface<FittingPage> {};

TEST_P(TrueSizeFits, APageThatFitsPrintsAtItsOwnCentimetres)
{
    const FittingPage& c = GetParam();
    CTavolView* view = startOnOnePicture();
    ASSERT_NE(view, nullptr);
    view->GetDocument()->changePaperSize(c.width, c.height, false);
    const QString pdf = path("true.pdf");
    answerTrueSize(pdf);
    frame()->commandAction(ID_OUTPUT_PRINT)->trigger();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(offered.orientation(), QPageLayout::Portrait); // offered turned like the page

    const testing::PdfFacts printed = testing::readPdf(pdf);
    ASSERT_EQ(printed.images, QList<QSize>{c.pixels});
    ASSERT_EQ(printed.placements.size(), 1);
    // Qt's PDF printer draws at 1200 dpi: 72 / 1200 points a device pixel.
    const QRectF placed = printed.placements[0];
    EXPECT_NEAR(placed.width() * 72 / 1200, c.width / 2.54 * 72, 0.1);
    EXPECT_NEAR(placed.height() * 72 / 1200, c.height / 2.54 * 72, 0.1);
    if (c.wholeSheet) {
        EXPECT_NEAR(placed.x(), 0, 3);
        EXPECT_NEAR(placed.y(), 0, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, TrueSizeFits, ::testing::ValuesIn(kFittingPages));

TEST_F(TrueSizePrint, APageTooLargeIsToldByHowMuchAndPrintedFittedOnlyOnYes)
{
    CTavolView* view = startOnOnePicture();
    ASSERT_NE(view, nullptr);
    view->GetDocument()->changePaperSize(50, 30, false); // larger than any A4
    const QString pdf = path("large.pdf");
    answerTrueSize(pdf);
    messages.scriptAnswer(MessageAnswer::No);
    frame()->commandAction(ID_OUTPUT_PRINT)->trigger();
    ASSERT_EQ(messages.shown().size(), 1u);
    const auto& question = messages.shown()[0];
    EXPECT_EQ(question.buttons, MessageButtons::YesNo);
    EXPECT_EQ(question.caption, "True size");
    // A4 turned landscape, all of it: a PDF file has no margins.
    const QRectF printable = offered.fullRect(QPageLayout::Millimeter);
    ASSERT_EQ(offered.orientation(), QPageLayout::Landscape);
    const auto tenths = [](double cm) { return QString::number(std::round(cm * 10) / 10, 'f', 1).toStdString(); };
    EXPECT_EQ(question.text, "The page is " + tenths(50 - printable.width() / 10) + " cm wider and " +
                                 tenths(30 - printable.height() / 10) +
                                 " cm taller than the printable area of the paper.\n" + OutputCommands::kFitInstead);
    EXPECT_FALSE(QFile::exists(pdf));

    answerTrueSize(pdf);
    messages.clear();
    messages.scriptAnswer(MessageAnswer::Yes);
    frame()->commandAction(ID_OUTPUT_PRINT)->trigger();
    EXPECT_EQ(messages.shown().size(), 1u);
    const testing::PdfFacts printed = testing::readPdf(pdf);
    ASSERT_EQ(printed.placements.size(), 1);
    EXPECT_LT(printed.placements[0].width() * 2.54 / 1200, printable.width() / 10); // fitted inside
}

// Closes tried while output runs: of the frame, of the composition's window, and by the File menu's
// Close; each result is recorded.
struct CloseTries {
    bool frameClosed = false;
    bool windowClosed = false;
    bool closeCommandRouted = false;
    int tries = 0;
};

void tryClosing(CMainFrame* frame, CloseTries& tries)
{
    ++tries.tries;
    CChildFrame* child = frame->activeChild();
    ASSERT_NE(child, nullptr);
    tries.windowClosed = tries.windowClosed || child->close();
    tries.closeCommandRouted = tries.closeCommandRouted || frame->routeCommand(ID_FILE_CLOSE);
    tries.frameClosed = tries.frameClosed || frame->close();
}

// Tries closing each time the wait window shows.
class CloseOnWait : public QObject {
public:
    CloseOnWait(CMainFrame* frame, CloseTries& tries) : m_frame(frame), m_tries(tries) { qApp->installEventFilter(this); }
    ~CloseOnWait() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<CMsgDlg*>(watched))
            tryClosing(m_frame, m_tries);
        return false;
    }

private:
    CMainFrame* m_frame;
    CloseTries& m_tries;
};

TEST_F(Output, ClosingIsRefusedWhileOutputHoldsTheCompositionAndWorksAfterwards)
{
    CTavolView* view = startOnOnePicture();
    ASSERT_NE(view, nullptr);
    CTavolDoc* document = view->GetDocument();
    const QString output = path("page.png");
    CloseTries tries;
    {
        CloseOnWait onWait(frame(), tries);
        testing::answerNextModal([&](QWidget* shown) {
            tryClosing(frame(), tries); // while the dialog asks
            auto* dialog = qobject_cast<CGenerationDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            dialog->folderField()->setText(dir.path() + "/");
            dialog->fileNameField()->setText("page.png");
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        frame()->commandAction(ID_OUTPUT_GENERATEIMAGE)->trigger();
    }
    flushDeletes();
    EXPECT_EQ(tries.tries, 2);
    EXPECT_FALSE(tries.windowClosed);
    EXPECT_FALSE(tries.closeCommandRouted);
    EXPECT_FALSE(tries.frameClosed);
    EXPECT_EQ(messages.texts(), std::vector<std::string>({"Image has been generated in file " + output.toStdString()}));
    // Nothing was lost: the composition and its window are still there.
    ASSERT_EQ(app->docTemplate()->documents(), std::vector<CTavolDoc*>{document});
    ASSERT_NE(frame()->activeChild(), nullptr);
    EXPECT_EQ(frame()->activeView(), view);
    EXPECT_TRUE(frame()->isVisible());

    // Once output is over, closing works again.
    EXPECT_TRUE(frame()->activeChild()->close());
    flushDeletes();
    EXPECT_TRUE(app->docTemplate()->documents().empty());
    EXPECT_TRUE(frame()->close());
}

// A cancelled output dialog draws nothing, so the page cache stays as it was.
struct CancelledOutput {
    const char* name;
    int command;
    enum class Cancel { Generation, Resolution, PrinterAfterResolution, Printer } cancel;
};

void PrintTo(const CancelledOutput& c, std::ostream* os) { *os << c.name; }

const CancelledOutput kCancelled[] = {
    {"Output > Generate image", ID_OUTPUT_GENERATEIMAGE, CancelledOutput::Cancel::Generation},
    {"the page's Generate image", ID_CONTEXT_GENERATEIMAGE, CancelledOutput::Cancel::Generation},
    {"Output > Print, its resolution", ID_OUTPUT_PRINT, CancelledOutput::Cancel::Resolution},
    {"the page's Print, its printer", ID_CONTEXT_PRINT, CancelledOutput::Cancel::PrinterAfterResolution},
    {"File > Print...", ID_FILE_PRINT, CancelledOutput::Cancel::Printer},
    {"quick print", ID_FILE_PRINT_DIRECT, CancelledOutput::Cancel::Printer},
};

class Cancelling : public Output, public ::testing::WithParamInterface<CancelledOutput> {};

TEST_P(Cancelling, LeavesThePageCacheAsItWas)
{
    const CancelledOutput& c = GetParam();
    QPoint picture;
    CTavolView* view = startSelected(picture);
    ASSERT_NE(view, nullptr);
    frame()->setLastOutputFolder(dir.path().toStdString());
    view->viewport()->grab(); // the page cache painted
    ASSERT_FALSE(view->cacheDirty());
    int asked = 0;
    switch (c.cancel) {
    case CancelledOutput::Cancel::Generation:
        testing::answerNextModal([&](QWidget* shown) {
            ASSERT_NE(qobject_cast<CGenerationDlg*>(shown), nullptr);
            ++asked;
            static_cast<QDialog*>(shown)->reject();
        });
        break;
    case CancelledOutput::Cancel::Resolution:
        answerResolution({}, {});
        break;
    case CancelledOutput::Cancel::PrinterAfterResolution:
        answerResolution("150", {});
        break;
    case CancelledOutput::Cancel::Printer:
        testing::answerPrintDialog({}, [&](QPrintDialog*) { ++asked; });
        break;
    }
    EXPECT_TRUE(frame()->routeCommand(c.command));
    // Every dialog up to the cancelled one was asked.
    EXPECT_EQ(asked + resolutionsAsked + printsAsked, c.cancel == CancelledOutput::Cancel::PrinterAfterResolution ? 2 : 1);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(frame()->waitWindow(), nullptr);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf", "*.jpg"}, QDir::Files).isEmpty());
    expectViewResponds(view, picture, false);
}

INSTANTIATE_TEST_SUITE_P(Table, Cancelling, ::testing::ValuesIn(kCancelled));

} // namespace
} // namespace tavol
