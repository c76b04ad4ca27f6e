#pragma once

#include "output/OutputOptions.h"

#include <QString>
#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace tavol {

class CTavolDoc;

// What an output command is handed by the window it runs from. The commands know nothing of that
// window: the page view fills this in, so that output depends on nothing above it.
struct OutputContext {
    explicit OutputContext(CTavolDoc& document) : doc(document) {}

    CTavolDoc& doc;
    QWidget* parent = nullptr; // owner of the dialogs
    // The wait window: shown with a text and painted before showWait returns, then hidden.
    // Either may be empty.
    std::function<void(const QString& text)> showWait;
    std::function<void()> hideWait;
    // The printer of Print Setup, if the user set one up; else Print... and Print Preview start
    // from the default printer.
    QPrinter* setupPrinter = nullptr;
    // The output options last used with a printer, by its name (kPictureFiles for Generate image),
    // and their keeping once used; either may be empty (then defaults, and nothing kept).
    std::function<OutputOptions(const std::string& printer)> loadOptions;
    std::function<void(const std::string& printer, const OutputOptions& options)> storeOptions;
};

// The output commands of a composition: "Generate image", "Print" at a resolution, and the
// framework's Print and Print Preview. Each runs its dialogs modally, renders through the core
// (whose messages carry the reason of a failure on their second line) and reports through the
// document's message service. None changes the composition; each that draws draws the pictures at
// another scale, so the caller marks its page cache dirty afterwards, unless a dialog was
// cancelled (false). The caller keeps the document open until the command returns.
// User-interface thread only.
class OutputCommands {
public:
    static constexpr const char* kWaitText = "Wait a while during bitmap generation !";
    // Asked below the reason when a page printed at true size does not fit the printer's paper.
    static constexpr const char* kFitInstead = "Print it fitted to the paper instead?";
    // The name the output options of Generate image are kept under, as a printer's are under its.
    static constexpr const char* kPictureFiles = "Picture files";

    // The generation dialog with the paper size, 200 dpi and lastFolder; once the user confirms,
    // storeFolder gets the dialog's folder, whatever follows; then the page is rendered at the
    // chosen size behind the wait window and saved. Of a composition of several pages, every page
    // to a file of its own (trip.jpg: trip-01.jpg, trip-02.jpg, ...) or the current page alone, as
    // the dialog says. False when the dialog was cancelled.
    static bool OnGenerateImage(const OutputContext& context, const QString& lastFolder,
                                const std::function<void(const QString&)>& storeFolder);

    // The resolution dialog (200 dpi), then the core's PrintPagesAtResolution of every page: each
    // page rendered at that resolution with a frame behind the wait window (the print dialog
    // after the first), then the picture
    // fitted into the printable area of the chosen printer, or at its true size centred on the
    // paper when the dialog asked for it. A page too large for true size is told by how much,
    // with the choice to print it fitted instead (Yes) or not at all (No), unless only paper lies
    // beyond the printable area (then it is printed cut, and the user told so). A printer that
    // writes a PDF file is given no margins: a file has no border it cannot print. False when
    // either dialog was cancelled.
    static bool OnPrintAtResolution(const OutputContext& context);

    // The print dialog, then OnPrint on the chosen printer (Print Setup's when there is one, so
    // that what was set up there is what prints). False when cancelled.
    static bool OnFilePrint(const OutputContext& context);

    // The preview window, which draws its page through OnPrint on the same printer as Print...
    static bool OnFilePrintPreview(const OutputContext& context);

    // Every page, or those of the printer's page range (QPrinter::fromPage to toPage), one sheet
    // each: the composition fitted to the printable area with its proportions kept (turned
    // when that fits better), with the page frame, each picture at most at the resolution it
    // prints at. False when the printer did
    // not start or a picture cannot be read any more (then told through the message service).
    // Printed with the output options kept for the printer, or those given.
    static bool OnPrint(const OutputContext& context, QPrinter& printer);
    static bool OnPrint(const OutputContext& context, QPrinter& printer, const OutputOptions& options);
};

} // namespace tavol
