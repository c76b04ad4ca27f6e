#include "cli/CliApp.h"

#include "cli/CompositionJson.h"
#include "model/NumberText.h"
#include "model/TavolDoc.h"
#include "output/ImageGeneration.h"
#include "output/Printing.h"
#include "platform/AtomicFile.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/ProgramVersion.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <set>
#include <unistd.h>

namespace tavol {

namespace {

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;
};

// Options named in `valued` take the next argument as their value.
Arguments parse(const std::vector<std::string>& args, size_t from, const std::set<std::string>& valued)
{
    Arguments out;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (!valued.count(a)) {
                out.error = "unknown option " + a;
                return out;
            }
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                out.error = "option " + a + " needs a value";
                return out;
            }
            out.options[a] = args[++i];
        } else {
            out.positional.push_back(a);
        }
    }
    return out;
}

int openExit(CTavolDoc::OpenResult result)
{
    switch (result) {
    case CTavolDoc::OpenResult::Opened: return CliApp::Done;
    case CTavolDoc::OpenResult::PictureMissing:
    case CTavolDoc::OpenResult::OutOfMemory: return CliApp::Failed;
    case CTavolDoc::OpenResult::CannotOpen:
    case CTavolDoc::OpenResult::Malformed: return CliApp::BadInput;
    }
    return CliApp::Failed;
}

int badArguments(const std::string& error)
{
    std::fprintf(stderr, "tavol-cli: %s\n%s", error.c_str(), CliApp::usage().c_str());
    return CliApp::BadInput;
}

// A whole argument read as a number.
bool parseNumber(const std::string& text, double& value)
{
    size_t used = 0;
    return parseLeadingDouble(text, value, nullptr, &used) && used == text.size() && !text.empty();
}

// "29.7x21": both sizes in centimetres, a paper the program can lay out.
bool parsePaper(const std::string& text, double& width, double& height)
{
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    return parseNumber(text.substr(0, x), width) && parseNumber(text.substr(x + 1), height) &&
           CTavolDoc::isSanePaperSize(width, height);
}

// Opens a composition for a command that needs one; a file that holds none (a photo, any other
// text) is refused like a malformed one. The exit code when it fails, Done when it opened.
int openComposition(CTavolDoc& doc, const std::string& path, MessageService& messages)
{
    if (!doc.OnOpenDocument(path))
        return openExit(doc.lastOpenResult());
    if (doc.openedFromForeignFile()) {
        messages.showMessage(formatMessage("File %s is not a valid composition", path));
        return CliApp::BadInput;
    }
    return CliApp::Done;
}

} // namespace

CliApp::CliApp(MessageService& messages) : m_messages(messages) {}

std::string CliApp::usage()
{
    return "usage:\n"
           "  tavol-cli info FILE.tavol\n"
           "  tavol-cli new -o OUT.tavol [--paper WxH] PICTURE...\n"
           "  tavol-cli save FILE.tavol -o OUT.tavol\n"
           "  tavol-cli render FILE.tavol -o OUT.ext [--dpi N | --width PX | --height PX] [--profile FILE.icc]\n"
           "  tavol-cli print FILE.tavol -o OUT.pdf [--dpi N] [--page A4|A3|Letter|Legal|WxHmm]\n";
}

std::string CliApp::help()
{
    return usage() +
           "  tavol-cli --help | --version\n"
           "\n"
           "commands:\n"
           "  info    print the composition as JSON\n"
           "  new     write a composition of these pictures; --paper in centimetres, 29.7x21 by default\n"
           "  save    open a composition and write it again\n"
           "  render  render the page to a picture in the format of OUT's extension, 200 dpi by default;\n"
           "          in sRGB, or converted into the RGB colour profile --profile names, which it embeds\n"
           "  print   print the page to one PDF page, 200 dpi and A4 by default\n"
           "\n"
           "exit status: 0 done, 1 the work failed, 2 bad arguments or not a valid composition.\n"
           "Messages go to stderr. The manual page tavol-cli(1) says more.\n";
}

int CliApp::run(const std::vector<std::string>& args)
{
    // Every command reports memory that ran out where it can; this is the last resort, so that no
    // command ever ends in an abort.
    try {
        return runCommand(args);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tavol-cli: %s\n", kNotEnoughMemory);
        return Failed;
    }
}

int CliApp::runCommand(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::fputs(usage().c_str(), stderr);
        return BadInput;
    }
    const std::string& command = args[0];
    if (command == "info")
        return info(args);
    if (command == "new")
        return create(args);
    if (command == "save")
        return save(args);
    if (command == "render")
        return render(args);
    if (command == "print")
        return print(args);
    if (command == "help" || command == "--help" || command == "-h") {
        std::fputs(help().c_str(), stdout);
        return Done;
    }
    if (command == "--version") {
        std::printf("tavol-cli %s\n", versionText().c_str());
        return Done;
    }
    std::fprintf(stderr, "tavol-cli: unknown command %s\n%s", command.c_str(), usage().c_str());
    return BadInput;
}

int CliApp::info(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {});
    if (!a.error.empty() || a.positional.size() != 1)
        return badArguments(a.error.empty() ? "info takes one composition" : a.error);
    CTavolDoc doc(m_messages);
    if (const int opened = openComposition(doc, a.positional[0], m_messages); opened != Done)
        return opened;
    std::printf("%s\n", compositionJson(doc).c_str());
    return Done;
}

int CliApp::create(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {"-o", "--paper"});
    if (!a.error.empty() || !a.options.count("-o"))
        return badArguments(a.error.empty() ? "new needs -o OUT.tavol" : a.error);
    CTavolDoc doc(m_messages);
    doc.OnNewDocument();
    if (a.options.count("--paper")) {
        double w = 0, h = 0;
        if (!parsePaper(a.options.at("--paper"), w, h)) {
            std::fprintf(stderr, "tavol-cli: --paper takes WIDTHxHEIGHT in centimetres, each at least %g and at most %g\n",
                         CTavolDoc::kMinPaperSide, CTavolDoc::kMaxPaperSide);
            return BadInput;
        }
        doc.setPaperSize(w, h);
    }
    for (const std::string& picture : a.positional) {
        // Like a picture dropped from the browser, the composition names it by its full path.
        if (!doc.addImage(FilePath::absolute(picture)))
            return Failed;
    }
    return doc.OnSaveDocument(a.options.at("-o")) ? Done : Failed;
}

int CliApp::save(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {"-o"});
    if (!a.error.empty() || a.positional.size() != 1 || !a.options.count("-o"))
        return badArguments(a.error.empty() ? "save takes one composition and -o OUT.tavol" : a.error);
    CTavolDoc doc(m_messages);
    if (const int opened = openComposition(doc, a.positional[0], m_messages); opened != Done)
        return opened;
    return doc.OnSaveDocument(a.options.at("-o")) ? Done : Failed;
}


// render and print: image generation and printing at a resolution, headless.
namespace {

constexpr double kDefaultResolution = 200;
// The PDF's own grid: fine enough that placing the picture on it loses nothing visible.
constexpr int kPdfResolution = 1200;
const char* const kWaitText = "Wait a while during bitmap generation !";

// A4, A3, Letter, Legal (any case) or WIDTHxHEIGHTmm.
bool parsePage(const std::string& text, QPageSize& page)
{
    const QString name = QString::fromStdString(text).toLower();
    if (name == "a4")
        page = QPageSize(QPageSize::A4);
    else if (name == "a3")
        page = QPageSize(QPageSize::A3);
    else if (name == "letter")
        page = QPageSize(QPageSize::Letter);
    else if (name == "legal")
        page = QPageSize(QPageSize::Legal);
    else {
        if (!name.endsWith("mm"))
            return false;
        const QStringList sides = name.chopped(2).split('x');
        double w = 0, h = 0;
        if (sides.size() != 2 || !parseNumber(sides[0].toStdString(), w) || !parseNumber(sides[1].toStdString(), h) ||
            !std::isfinite(w) || !std::isfinite(h) || w < 10 || h < 10 || w > 10000 || h > 10000)
            return false;
        page = QPageSize(QSizeF(w, h), QPageSize::Millimeter);
    }
    return page.isValid();
}

// One render, no editing: pictures are decoded only as large as the page of this size shows them.
template <typename SizeFor>
CompositionReader::PageSizeFor renderOnly(SizeFor sizeFor)
{
    return [sizeFor](double W, double H, int& w, int& h) {
        const std::optional<OutputSize> size = sizeFor(W, H);
        if (size) {
            w = size->width;
            h = size->height;
        }
        return size.has_value();
    };
}

// Only a person at a terminal is told to wait; a script's log gets the outcome alone.
void showWait(bool waiting)
{
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    if (waiting && terminal)
        std::fprintf(stderr, "%s\n", kWaitText);
}

} // namespace

int CliApp::render(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {"-o", "--dpi", "--width", "--height", "--profile"});
    if (!a.error.empty())
        return badArguments(a.error);
    if (a.positional.size() != 1 || !a.options.count("-o"))
        return badArguments("render takes one composition and -o OUT.ext");
    const int sizeOptions = int(a.options.count("--dpi") + a.options.count("--width") + a.options.count("--height"));
    if (sizeOptions > 1)
        return badArguments("give one of --dpi, --width and --height");
    double value = kDefaultResolution;
    std::string option = "--dpi";
    for (const char* name : {"--dpi", "--width", "--height"}) {
        if (a.options.count(name)) {
            option = name;
            if (!parseNumber(a.options.at(name), value))
                return badArguments(option + " takes a number");
        }
    }
    const std::string& out = a.options.at("-o");

    auto sizeFor = [&option, value](double W, double H) {
        return option == "--width"    ? outputSizeForWidth(W, H, value)
               : option == "--height" ? outputSizeForHeight(W, H, value)
                                      : outputSizeForResolution(W, H, value);
    };

    CTavolDoc doc(m_messages);
    doc.setRenderOnly(renderOnly(sizeFor));
    if (const int opened = openComposition(doc, a.positional[0], m_messages); opened != Done)
        return opened;
    const std::optional<OutputSize> size = sizeFor(doc.getPaperWidth(), doc.getPaperHeight());
    // A size that cannot be made fails like any other generation failure.
    if (!size) {
        m_messages.showMessage(formatMessage("Generation of file %s failed", out) + "\n" + option + " " +
                               shortestDouble(value) + " gives no picture that can be made: each side must be from 1 to " +
                               std::to_string(kMaxOutputSide) + " pixels and the whole at most " +
                               std::to_string(kMaxOutputPixels) + " pixels.");
        return Failed;
    }
    const std::string profile = a.options.count("--profile") ? a.options.at("--profile") : std::string();
    return GenerateImage(doc, size->width, size->height, out, RenderOverlay{}, m_messages, showWait, nullptr, profile)
               ? Done
               : Failed;
}

void CliApp::noteColour(const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "tavol-cli: the colour profile of %s cannot be used: %s; its colours are taken as sRGB\n",
                 path.c_str(), problem.c_str());
}

int CliApp::print(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {"-o", "--dpi", "--page"});
    if (!a.error.empty())
        return badArguments(a.error);
    if (a.positional.size() != 1 || !a.options.count("-o"))
        return badArguments("print takes one composition and -o OUT.pdf");
    double dpi = kDefaultResolution;
    if (a.options.count("--dpi") && !parseNumber(a.options.at("--dpi"), dpi))
        return badArguments("--dpi takes a number");
    QPageSize page(QPageSize::A4);
    if (a.options.count("--page") && !parsePage(a.options.at("--page"), page))
        return badArguments("--page takes A4, A3, Letter, Legal or WIDTHxHEIGHTmm");
    const std::string& out = a.options.at("-o");
    const std::string failed = formatMessage("Printing at %s dpi failed", shortestDouble(dpi));
    if (const std::string problem = outputFolderProblem(out); !problem.empty()) {
        m_messages.showMessage(failed + "\n" + problem);
        return Failed;
    }

    CTavolDoc doc(m_messages);
    doc.setRenderOnly(renderOnly([dpi](double W, double H) { return printSizeForResolution(W, H, dpi); }));
    if (const int opened = openComposition(doc, a.positional[0], m_messages); opened != Done)
        return opened;

    // The whole PDF is made in memory and written only when complete: a failed print never
    // leaves half a file where a good one was.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    bool printed = false;
    {
        QPdfWriter writer(&pdf);
        writer.setTitle("Tavol");
        writer.setCreator("Tavol");
        writer.setResolution(kPdfResolution);
        const auto orientation =
            doc.getPaperWidth() > doc.getPaperHeight() ? QPageLayout::Landscape : QPageLayout::Portrait;
        writer.setPageLayout(QPageLayout(page, orientation, QMarginsF(0, 0, 0, 0)));
        printed = PrintAtResolution(doc, dpi, writer, RenderOverlay{}, m_messages, showWait);
    }
    if (!printed)
        return Failed;
    std::string error;
    if (!AtomicFile::write(out, pdf.data().constData(), size_t(pdf.data().size()), error)) {
        m_messages.showMessage(failed + "\n" + formatMessage("The file %s could not be written: ", out) + error + ".");
        return Failed;
    }
    return Done;
}

} // namespace tavol
