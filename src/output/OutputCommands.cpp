#include "output/OutputCommands.h"

#include "model/NumberText.h"
#include "model/PrintResolution.h"
#include "model/TavolDoc.h"
#include "output/CalibrationDlg.h"
#include "output/CalibrationPage.h"
#include "output/CupsColour.h"
#include "output/GenerationDlg.h"
#include "output/ImageGeneration.h"
#include "output/OutputOptionsBox.h"
#include "output/PageFiles.h"
#include "output/Printing.h"
#include "output/PrintingResolutionDlg.h"
#include "platform/MessageService.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

namespace tavol {

namespace {

// The core's notice of the rendering, shown as the context's wait window.
WaitNotice waitWindow(const OutputContext& context)
{
    return [&context](bool waiting) {
        if (waiting && context.showWait)
            context.showWait(QString::fromLatin1(OutputCommands::kWaitText));
        else if (!waiting && context.hideWait)
            context.hideWait();
    };
}

// The printer of Print... and Print Preview: Print Setup's when the user set one up, else a
// fresh one of the default printer, made in fresh only then (making one asks the printing
// system); either way named after the composition.
QPrinter& pagePrinter(const OutputContext& context, std::optional<QPrinter>& fresh)
{
    QPrinter& printer = context.setupPrinter ? *context.setupPrinter : fresh.emplace(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(context.doc.GetTitle()));
    return printer;
}

// The output options kept for a printer, or the defaults.
OutputOptions optionsFor(const OutputContext& context, const std::string& printer)
{
    return context.loadOptions ? context.loadOptions(printer) : OutputOptions{};
}

void keepOptions(const OutputContext& context, const std::string& printer, const OutputOptions& options)
{
    if (context.storeOptions)
        context.storeOptions(printer, options);
}

// What a dialog chose, kept for the printer that prints it: the printer's own scale, measured on
// its calibration page, is its own and no dialog's, so options take it from what is kept.
void keepForPrinter(const OutputContext& context, const std::string& printer, OutputOptions& options)
{
    const OutputOptions kept = optionsFor(context, printer);
    options.scaleX = kept.scaleX;
    options.scaleY = kept.scaleY;
    keepOptions(context, printer, options);
}

// The print dialog on printer, owned by parent, offering all pages, a range of the pages when there
// are several (pages > 1), and no selection or current page (printing to a file stays with the
// platform's own dialog); false when cancelled. With options, a tab of the print quality shows
// them, and they are what the user chose there once the dialog is accepted.
bool askPrinter(QPrinter& printer, QWidget* parent, int pages = 1, OutputOptions* options = nullptr,
                MessageService* messages = nullptr)
{
    QPrintDialog dialog(&printer, parent);
    OutputOptionsBox* box = nullptr;
    if (options) {
        box = new OutputOptionsBox(true);
        box->setWindowTitle(box->title());
        box->setOptions(*options);
        dialog.setOptionTabs({box});
    }
    // Before the option: setting the bounds turns the range on.
    dialog.setMinMax(1, std::max(pages, 1));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, pages > 1);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    // A profile that cannot be printed through is refused before anything is drawn, the dialog
    // shown again to mend it.
    while (dialog.exec() == QDialog::Accepted) {
        if (!box)
            return true;
        if (!messages || box->check(*messages)) {
            *options = box->options();
            return true;
        }
    }
    return false;
}

// The pages printer prints, counted from 0: the dialog's range (counted from 1; 0 to 0 means
// every page), kept within the pages there are.
std::vector<int> printedPages(const CTavolDoc& doc, const QPrinter& printer)
{
    const int count = doc.pageCount();
    const bool ranged = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    const int from = ranged ? std::clamp(printer.fromPage(), 1, count) : 1;
    const int to = ranged ? std::clamp(std::max(printer.toPage(), from), from, count) : count;
    std::vector<int> pages;
    for (int page = from; page <= to; ++page)
        pages.push_back(page - 1);
    return pages;
}

// The pictures of these pages that print below threshold, one line each, and question below
// them: whether the user goes on. True at once when there are none.
bool goOnDespiteSoftPictures(const OutputContext& context, const std::vector<int>& pages, int threshold,
                             const char* question)
{
    std::vector<std::string> lines;
    for (const int page : pages)
        for (const SoftPicture& soft : softPictures(context.doc.pageAt(page), threshold))
            lines.push_back(softPictureLine(soft));
    if (lines.empty())
        return true;
    return context.doc.messages().showMessage(fewAndMore(lines, "\n") + "\n\n" + question, MessageButtons::YesNo,
                                              OutputCommands::kSoftCaption) == MessageAnswer::Yes;
}

} // namespace

bool OutputCommands::OnGenerateImage(const OutputContext& context, const QString& lastFolder,
                                     const std::function<void(const QString&)>& storeFolder)
{
    CTavolDoc& doc = context.doc;
    MessageService& messages = doc.messages();
    CGenerationDlg dialog(messages, context.parent);
    dialog.m_paper_width = doc.getPaperWidth();
    dialog.m_paper_height = doc.getPaperHeight();
    dialog.m_resolution = 200;
    dialog.m_folder = lastFolder;
    dialog.m_page_count = doc.pageCount();
    dialog.m_options = optionsFor(context, kPictureFiles);
    dialog.m_profile = QString::fromStdString(dialog.m_options.printerProfile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    keepOptions(context, kPictureFiles, dialog.m_options);
    if (storeFolder)
        storeFolder(dialog.m_folder);
    const std::string path = dialog.m_full_path.toStdString();
    // A composition of one page writes exactly the one file it always did.
    std::vector<PageFile> pages;
    if (doc.pageCount() > 1 && dialog.m_every_page) {
        for (int page = 0; page < doc.pageCount(); ++page)
            pages.push_back({page, PageFiles::numbered(path, page + 1, doc.pageCount())});
    } else {
        pages.push_back({doc.currentPage(), path});
    }
    // An image made at fewer dots per inch than the threshold shows no more than that anyway.
    std::vector<int> indices;
    for (const PageFile& page : pages)
        indices.push_back(page.page);
    const int threshold = int(std::min<double>(context.lowResolutionPpi, std::max(0.0, dialog.m_resolution)));
    if (!goOnDespiteSoftPictures(context, indices, threshold, kGenerateSoftAnyway))
        return false;
    GenerateImages(doc, dialog.m_image_width, dialog.m_image_height, pages, messages, waitWindow(context),
                   dialog.m_options);
    return true;
}

bool OutputCommands::OnPrintAtResolution(const OutputContext& context)
{
    CTavolDoc& doc = context.doc;
    MessageService& messages = doc.messages();
    CPrintingResolutionDlg dialog(messages, doc.getPaperWidth(), doc.getPaperHeight(), context.parent);
    dialog.m_resolution = 200;
    // The printer is chosen after the rendering, from the default one, whose options are shown.
    dialog.m_options = optionsFor(context, QPrinterInfo::defaultPrinterName().toStdString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    std::vector<int> pages(size_t(doc.pageCount()));
    std::iota(pages.begin(), pages.end(), 0);
    if (!goOnDespiteSoftPictures(context, pages, context.lowResolutionPpi, kPrintSoftAnyway))
        return false;
    // Read by the print once the printer is chosen: its own scale correction is set there.
    OutputOptions options = dialog.m_options;
    // The printer is asked for once the page is rendered, so that a page that cannot be made is
    // told before any printer is chosen. The platform's default printer, not the one of Print Setup.
    std::optional<QPrinter> printer;
    bool chosen = false;
    const auto choosePrinter = [&]() -> QPagedPaintDevice* {
        printer.emplace(QPrinter::HighResolution);
        printer->setDocName(QCoreApplication::applicationName());
        // At true size the page fits best on paper turned like it: offered that way, still the
        // user's to change.
        if (dialog.m_true_size)
            printer->setPageOrientation(doc.getPaperWidth() > doc.getPaperHeight() ? QPageLayout::Landscape
                                                                                   : QPageLayout::Portrait);
        chosen = askPrinter(*printer, context.parent);
        if (chosen) {
            // What the dialog chose goes with the printer chosen.
            keepForPrinter(context, printer->printerName().toStdString(), options);
        }
        if (chosen && printer->outputFormat() == QPrinter::PdfFormat) {
            // A file has no border that cannot be printed: the page may use the whole sheet.
            printer->setPageMargins(QMarginsF(0, 0, 0, 0));
            printer->setFullPage(true);
        }
        if (chosen)
            askCupsNotToColourManage(*printer, options); // the page comes in the printer's colours
        return chosen ? &*printer : nullptr;
    };
    PrintScaling scaling;
    scaling.trueSize = dialog.m_true_size;
    // Known only once the printer and its paper are chosen: the user decides there and then.
    scaling.fitInstead = [&messages](const std::string& problem) {
        return messages.showMessage(problem + "\n" + kFitInstead, MessageButtons::YesNo, "True size") ==
               MessageAnswer::Yes;
    };
    // A page too large for true size, not printed fitted either, counts as printed nothing; the
    // dialog was confirmed all the same.
    const PrintOutcome outcome =
        PrintPagesAtResolution(doc, pages, dialog.m_resolution, choosePrinter, messages, waitWindow(context), scaling,
                               options);
    return outcome != PrintOutcome::Cancelled || chosen;
}

bool OutputCommands::OnPrintCalibrationPage(const OutputContext& context)
{
    MessageService& messages = context.doc.messages();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromLatin1(CalibrationPage::kTitle));
    printer.setPageOrientation(QPageLayout::Portrait);
    if (!askPrinter(printer, context.parent))
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // A file has no border that cannot be printed.
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setFullPage(true);
    }
    std::string failure;
    if (!CalibrationPage::print(printer, &failure)) {
        messages.showMessage(std::string(CalibrationPage::kFailed) + "\n" + failure);
        return true;
    }
    const QString name = printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer.printerName();
    CalibrationDlg dialog(messages, name, context.parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Kept with the printer's other output options, which its true-size prints take.
    const std::string printerName = name.isEmpty() ? std::string("PDF file") : name.toStdString();
    if (!context.storeOptions) {
        messages.showMessage(formatMessage("The scale of printer %s could not be kept in the settings.", printerName));
        return true;
    }
    OutputOptions options = context.loadOptions ? context.loadOptions(name.toStdString()) : OutputOptions{};
    options.scaleX = dialog.m_scale_x;
    options.scaleY = dialog.m_scale_y;
    context.storeOptions(name.toStdString(), options);
    messages.showMessage(formatMessage("Printer %s prints ", printerName) + shortestDouble(dialog.m_scale_x * 100) +
                         " % of a length across and " + shortestDouble(dialog.m_scale_y * 100) +
                         " % down; the scale is kept for its true-size prints.");
    return true;
}

bool OutputCommands::OnPrint(const OutputContext& context, QPrinter& printer)
{
    return OnPrint(context, printer, optionsFor(context, printer.printerName().toStdString()));
}

bool OutputCommands::OnPrint(const OutputContext& context, QPrinter& printer, const OutputOptions& options)
{
    std::string failure;
    askCupsNotToColourManage(printer, options); // the pages come in the printer's colours
    if (printFittedPages(context.doc, printedPages(context.doc, printer), printer, &failure, options))
        return true;
    // Why nothing or not all was printed: a picture that cannot be read any more, the printer.
    if (!failure.empty())
        context.doc.messages().showMessage(failure);
    return false;
}

bool OutputCommands::OnFilePrint(const OutputContext& context)
{
    std::optional<QPrinter> fresh;
    QPrinter& printer = pagePrinter(context, fresh);
    OutputOptions options = optionsFor(context, printer.printerName().toStdString());
    if (!askPrinter(printer, context.parent, context.doc.pageCount(), &options, &context.doc.messages()) ||
        !goOnDespiteSoftPictures(context, printedPages(context.doc, printer), context.lowResolutionPpi,
                                 kPrintSoftAnyway))
        return false;
    keepForPrinter(context, printer.printerName().toStdString(), options);
    OnPrint(context, printer, options);
    return true;
}

bool OutputCommands::OnFilePrintPreview(const OutputContext& context)
{
    std::optional<QPrinter> fresh;
    QPrinter& printer = pagePrinter(context, fresh);
    QPrintPreviewDialog preview(&printer, context.parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&context](QPrinter* target) { OnPrint(context, *target); });
    preview.exec();
    return true;
}

} // namespace tavol
