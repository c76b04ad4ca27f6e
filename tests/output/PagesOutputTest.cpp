// The desktop's output of a composition of several pages: Generate image writes a file per page
// (or the current page alone), Print and Print Preview show and print every page or the print
// dialog's range, Print at a resolution prints a page per page. Each page drawn is the one asked
// for, in order.
#include "model/TavolDoc.h"
#include "output/GenerationDlg.h"
#include "output/OutputCommands.h"
#include "output/Printing.h"
#include "platform/RecordingMessageService.h"
#include "support/Modal.h"
#include "support/Pdf.h"
#include "support/Pictures.h"

#include <QDir>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

// Indexed by zero-based page number, and used both to write each page's picture and to recognise
// it in the output.
const COLORREF kColours[] = {RGB(220, 20, 20), RGB(20, 220, 20), RGB(20, 20, 220)};

// Three pages, each one picture of its own colour filling most of an A4 landscape paper; the
// second page shown.
class PagesOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument());
        // The new document already holds the first page, so newPage runs only from the second pass
        // on. Each picture then goes onto the page just made, as its object 0.
        for (int page = 0; page < 3; ++page) {
            if (page > 0)
                m_doc.newPage();
            const std::string picture =
                writeSolidPicture(path(QStringLiteral("p%1.png").arg(page)).toStdString(), 60, 40, kColours[page]);
            ASSERT_TRUE(m_doc.addImage(picture));
            m_doc.page().objectAt(0)->m_position = {2, 19, 2, 27.7};
        }
        // Zero-based index: the second of the three pages.
        m_doc.setCurrentPage(1);
        // Leaves the setup's steps out of the history.
        m_doc.history().clear();
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Each channel must differ by under 40 to pass, leaving room for JPEG and resampling. For
    // example, 220 against 185 passes, while 220 against 180 fails.
    static bool near(COLORREF a, COLORREF b)
    {
        return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
               std::abs(GetBValue(a) - GetBValue(b)) < 40;
    }
    // The colour in the middle of a page drawn as picture.
    static COLORREF middle(const QImage& picture) { return pixelAt(picture, picture.width() / 2, picture.height() / 2); }
    // Runs Generate image with this file name, every page or the current one alone.
    void generate(const QString& name, bool everyPage)
    {
        answerNextModal([=, this](QWidget* shown) {
            auto* dialog = qobject_cast<CGenerationDlg*>(shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->everyPageButton()->isVisible());
            // This check runs before the buttons are changed below, so it sees the dialog's
            // default.
            EXPECT_TRUE(dialog->everyPageButton()->isChecked()) << "every page unless told otherwise";
            dialog->folderField()->setText(m_dir.path());
            dialog->fileNameField()->setText(name);
            // 20 dpi, typed as the user types it, so that the image size follows.
            dialog->resolutionField()->clear();
            QTest::keyClicks(dialog->resolutionField(), QStringLiteral("20"));
            (everyPage ? dialog->everyPageButton() : dialog->currentPageButton())->setChecked(true);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            // If OK refused, reject ends the dialog so that the command returns and its assertion
            // reports the failure.
            if (dialog->isVisible())
                dialog->reject();
        });
        ASSERT_TRUE(OutputCommands::OnGenerateImage(m_context, m_dir.path(), {}));
    }
    QStringList written(const char* pattern) const
    {
        // Sorted by name, so two-digit numbers such as 01 to 03 come back in page order.
        return QDir(m_dir.path()).entryList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name);
    }

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    CTavolDoc m_doc{m_messages};
    OutputContext m_context{m_doc};
};

TEST_F(PagesOutput, GenerateImageWritesAFilePerPageNamedByItsNumber)
{
    generate(QStringLiteral("trip.jpg"), true);
    ASSERT_EQ(written("trip*"), (QStringList{"trip-01.jpg", "trip-02.jpg", "trip-03.jpg"}));
    for (int page = 0; page < 3; ++page)
        EXPECT_TRUE(near(middle(QImage(path(written("trip*")[page]))), kColours[page])) << page;
    ASSERT_FALSE(m_messages.texts().empty());
    // The last message gives the count and the first and last file paths.
    EXPECT_EQ(m_messages.texts().back(), "3 images have been generated, in files " +
                                             path("trip-01.jpg").toStdString() + " to " +
                                             path("trip-03.jpg").toStdString());
    // Writing every page must not leave the document showing another page.
    EXPECT_EQ(m_doc.currentPage(), 1) << "the page shown stays";
}

TEST_F(PagesOutput, GenerateImageOfTheCurrentPageWritesItAloneUnderTheNameGiven)
{
    generate(QStringLiteral("shown.jpg"), false);
    ASSERT_EQ(written("shown*"), QStringList{"shown.jpg"});
    EXPECT_TRUE(near(middle(QImage(path("shown.jpg"))), kColours[1]));
}

TEST_F(PagesOutput, OneOfThePagesFilesThereAlreadyIsReplacedOnlyWhenTheUserSaysSo)
{
    ASSERT_TRUE(writeFile(path("trip-02.jpg").toStdString(), "keep"));
    // The next question is answered No, refusing the replacement.
    m_messages.scriptAnswer(MessageAnswer::No);
    answerNextModal([=, this](QWidget* shown) {
        auto* dialog = qobject_cast<CGenerationDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->folderField()->setText(m_dir.path());
        dialog->fileNameField()->setText(QStringLiteral("trip.jpg"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible()) << "refused, the dialog stays";
        dialog->reject();
    });
    // The dialog was rejected after the refusal, so the command reports nothing generated.
    EXPECT_FALSE(OutputCommands::OnGenerateImage(m_context, m_dir.path(), {}));
    ASSERT_FALSE(m_messages.texts().empty());
    EXPECT_EQ(m_messages.texts().back(),
              "File " + path("trip-02.jpg").toStdString() + " already exists, do you want to replace it ?");
    EXPECT_EQ(readFile(path("trip-02.jpg").toStdString()), "keep");
}

TEST_F(PagesOutput, PrintPreviewShowsEveryPage)
{
    bool answered = false;
    answerNextModal([&](QWidget* shown) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(shown);
        ASSERT_NE(preview, nullptr);
        answered = true;
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        // All three pages are in the preview, not only the current one.
        EXPECT_EQ(pages->pageCount(), 3);
        preview->reject();
    });
    OutputCommands::OnFilePrintPreview(m_context);
    EXPECT_TRUE(answered);
}

struct PrintRange {
    const char* name;
    // One-based, like the print dialog's range. For example, 2 to 3 prints the zero-based pages 1
    // and 2.
    int from, to; // the dialog's range; 0 to 0: every page
    std::vector<int> printed;
};

// Names each case in the test output by its name field.
void PrintTo(const PrintRange& c, std::ostream* os)
{
    *os << c.name;
}

class PrintedRange : public PagesOutput, public ::testing::WithParamInterface<PrintRange> {};

TEST_P(PrintedRange, PrintsThosePagesInOrder)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(72);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    // A from of 0 leaves the printer at its default range, which must print every page.
    if (GetParam().from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(GetParam().from, GetParam().to);
    }
    // The printer is handed over directly, so no print dialog is shown.
    ASSERT_TRUE(OutputCommands::OnPrint(m_context, printer));
    const PdfFacts pdf = readPdf(path("printed.pdf"));
    ASSERT_EQ(pdf.pages, int(GetParam().printed.size()));
    // Each page's picture is drawn as the picture's own pixels: its colour says which page it is.
    ASSERT_EQ(pdf.pictures.size(), pdf.pages);
    for (int k = 0; k < pdf.pages; ++k)
        EXPECT_TRUE(near(middle(pdf.pictures[k]), kColours[GetParam().printed[size_t(k)]])) << k;
}

INSTANTIATE_TEST_SUITE_P(Ranges, PrintedRange,
                         ::testing::ValuesIn(std::vector<PrintRange>{
                             {"every page", 0, 0, {0, 1, 2}},
                             {"two to three", 2, 3, {1, 2}},
                             {"the first alone", 1, 1, {0}},
                             {"beyond the last", 3, 9, {2}},
                         }));

TEST_F(PagesOutput, PrintAtAResolutionPrintsAPagePerPageInOrder)
{
    {
        // The writer lives only inside this block; the PDF is read only once the block has ended
        // and the writer has been destroyed.
        QPdfWriter writer(path("resolution.pdf"));
        writer.setResolution(300);
        // The pages are asked for out of order, at 30 dpi, with the writer as the device handed
        // back when one is chosen.
        const PrintOutcome outcome = PrintPagesAtResolution(
            m_doc, {2, 0, 1}, 30, [&writer]() -> QPagedPaintDevice* { return &writer; }, m_messages);
        ASSERT_EQ(outcome, PrintOutcome::Printed);
    }
    const PdfFacts pdf = readPdf(path("resolution.pdf"));
    ASSERT_EQ(pdf.pages, 3);
    ASSERT_EQ(pdf.pictures.size(), 3);
    // The output follows the list's order, not the document's: page 2 first, then pages 0 and 1.
    EXPECT_TRUE(near(middle(pdf.pictures[0]), kColours[2]));
    EXPECT_TRUE(near(middle(pdf.pictures[1]), kColours[0]));
    EXPECT_TRUE(near(middle(pdf.pictures[2]), kColours[1]));
}

} // namespace
} // namespace tavol
