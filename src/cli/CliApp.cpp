#include "cli/CliApp.h"

#include "cli/CompositionJson.h"
#include "cli/LayoutOptions.h"
#include "cli/WordsOptions.h"
#include "output/CalibrationPage.h"
#include "output/CompositionThumbnail.h"
#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/NumberText.h"
#include "model/PictureFinder.h"
#include "model/PaperPresets.h"
#include "model/PrintResolution.h"
#include "model/TavolDoc.h"
#include "output/ImageGeneration.h"
#include "output/OutputSharpening.h"
#include "output/PageFiles.h"
#include "output/Printing.h"
#include "platform/AtomicFile.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/ProgramVersion.h"

#include <QFile>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <numeric>
#include <set>
#include <unistd.h>

namespace tavol {

namespace {

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options; // the last value of each
    std::map<std::string, std::vector<std::string>> all; // every value of each, in order
    std::string error;
};

// Options named in `valued` take the next argument as their value; those named in `flags` stand
// alone (held with an empty value).
Arguments parse(const std::vector<std::string>& args, size_t from, const std::set<std::string>& valued,
                const std::set<std::string>& flags = {})
{
    Arguments out;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-') {
            if (flags.count(a)) {
                out.options[a];
                continue;
            }
            if (!valued.count(a)) {
                out.error = "unknown option " + a;
                return out;
            }
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                out.error = "option " + a + " needs a value";
                return out;
            }
            out.options[a] = args[++i];
            out.all[a].push_back(out.options[a]);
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

// The printer's colours that render and print take: --profile FILE.icc, --intent and --no-bpc,
// the last two only with a profile. The error to report, empty when they are right.
std::string readColourOptions(const Arguments& a, OutputOptions& output)
{
    if (a.options.count("--profile"))
        output.printerProfile = a.options.at("--profile");
    if (a.options.count("--intent")) {
        const std::optional<RenderingIntent> intent = intentNamed(a.options.at("--intent"));
        if (!intent)
            return "--intent takes perceptual or relative";
        output.intent = *intent;
    }
    output.blackPointCompensation = !a.options.count("--no-bpc");
    if (output.printerProfile.empty() && (a.options.count("--intent") || a.options.count("--no-bpc")))
        return "--intent and --no-bpc go with --profile";
    return {};
}

// A whole argument read as a number.
bool parseNumber(const std::string& text, double& value)
{
    size_t used = 0;
    return parseLeadingDouble(text, value, nullptr, &used) && used == text.size() && !text.empty();
}

// Opens a composition for a command that needs one; a file that holds none (a photo, any other
// text) is refused like a malformed one. The exit code when it fails, Done when it opened.
int openComposition(CTavolDoc& doc, const std::string& path, MessageService& messages)
{
    doc.setKeepMissing(true); // a composition whose photos moved is still there to be read
    if (!doc.OnOpenDocument(path))
        return openExit(doc.lastOpenResult());
    if (doc.openedFromForeignFile()) {
        messages.showMessage(formatMessage("File %s is not a valid composition", path));
        return CliApp::BadInput;
    }
    return CliApp::Done;
}

// For output: a composition with missing pictures is refused, each named, unless placeholders
// were asked for. Done when it may be drawn.
int refuseMissing(const CTavolDoc& doc, bool allowMissing, MessageService& messages)
{
    const std::vector<int> missing = doc.missingPictures();
    if (missing.empty() || allowMissing)
        return CliApp::Done;
    std::string text;
    for (const int index : missing) {
        const auto& image = static_cast<const CDrawableImage&>(*doc.compositionObject(index));
        text += (text.empty() ? "" : "\n") + formatMessage("Image %s was not found abort loading", image.m_file_name);
        if (!image.missingReason().empty())
            text += "\n" + image.missingReason();
    }
    messages.showMessage(text + "\nNothing was written; --allow-missing draws placeholders for missing pictures.");
    return CliApp::Failed;
}

// Files that may be a missing picture, as relink lists them: path, pixel size and date each.
std::string describeCandidates(const std::vector<PictureFinder::Candidate>& candidates)
{
    std::string text;
    for (const PictureFinder::Candidate& c : candidates) {
        const QString date = QDateTime::fromSecsSinceEpoch(c.modified).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        text += " " + c.path + " (" + std::to_string(c.width) + "x" + std::to_string(c.height) + ", " +
                date.toStdString() + ")";
    }
    return text;
}

} // namespace

CliApp::CliApp(MessageService& messages) : m_messages(messages) {}

std::string CliApp::usage()
{
    return "usage:\n"
           "  tavol-cli info FILE.tavol\n"
           "  tavol-cli new -o OUT.tavol [--paper PAPER] [--layout grid|photo-size|collage|contact [--margin CM]\n"
           "                [--gap CM] [--rows N] [--cols N] [--fill] [--size WxH] [--seed N] [--per-page N]\n"
           "                [--order name|date]] [--caption TEMPLATE [--caption-place below|above|over]\n"
           "                [--caption-size PT] [--caption-font FAMILY]] [--header TEXT] [--footer TEXT]\n"
           "                [--header-left TEXT] [--header-right TEXT] [--footer-left TEXT] [--footer-right TEXT]\n"
           "                PICTURE...\n"
           "  tavol-cli save FILE.tavol -o OUT.tavol\n"
           "  tavol-cli relink FILE.tavol --search DIR [--search DIR...] [--first] [-o OUT.tavol]\n"
           "  tavol-cli render FILE.tavol -o OUT.ext [--page N] [--dpi N | --width PX | --height PX]\n"
           "                  [--profile FILE.icc [--intent perceptual|relative] [--no-bpc]]\n"
           "                  [--sharpen low|standard|high [--paper-finish matte|glossy]] [--cut-marks] [--bleed]\n"
           "                  [--allow-missing]\n"
           "  tavol-cli print FILE.tavol -o OUT.pdf [--pages A-B] [--dpi N] [--page PAPER]\n"
           "                  [--true-size [--fit-if-needed] [--scale X[,Y]]]\n"
           "                  [--profile FILE.icc [--intent perceptual|relative] [--no-bpc]]\n"
           "                  [--sharpen low|standard|high [--paper-finish matte|glossy]] [--cut-marks] [--bleed]\n"
           "                  [--allow-missing]\n"
           "  tavol-cli print --calibration -o OUT.pdf [--page PAPER]\n"
           "  tavol-cli thumbnail FILE.tavol OUT.png SIZE\n";
}

std::string CliApp::help()
{
    // The papers by name, and the photo papers, which are named by their sizes.
    std::string named, photo;
    for (const PaperPreset& preset : paperPresets()) {
        std::string& list = std::isdigit(static_cast<unsigned char>(preset.name[0])) ? photo : named;
        list += (list.empty() ? "" : ", ") + std::string(preset.name);
    }
    return usage() +
           "  tavol-cli --help | --version\n"
           "\n"
           "commands:\n"
           "  info    print the composition as JSON, with each picture's resolution on paper (\"ppi\")\n"
           "  new     write a composition of these pictures on PAPER, A4 (29.7x21) by default; with --layout\n"
           "          arranged on it, a margin (1 cm by default) around and a gap (0.5 cm) between them, on\n"
           "          as many pages as they need:\n"
           "            grid        rows and columns a page (chosen from the count and the paper unless --rows,\n"
           "                        --cols or --per-page N), each picture fitted in its cell, or filling it\n"
           "                        cropped (--fill); further pages of the first page's shape\n"
           "            photo-size  prints of --size cm (10x15 by default), cropped to it, turned where that\n"
           "                        fits better, as many a page as fit\n"
           "            collage     none cropped, sizes balanced; --seed N gives another variant; --per-page N\n"
           "                        spreads them evenly (29 at 10 a page: 10, 10 and 9)\n"
           "            contact     a grid of 20 a page (or --rows, --cols, --per-page), the pictures by name\n"
           "                        in natural order (IMG_2 before IMG_10), or --order date by file time\n"
           "          a layout that cannot place the pictures writes nothing and exits with 1;\n"
           "          --caption gives every picture a caption (below it unless --caption-place; 9 pt\n"
           "          unless --caption-size; DejaVu Sans unless --caption-font) and the layouts make room\n"
           "          for it; --header and --footer put a line at the top and foot of every page (the\n"
           "          centre part; -left and -right the others). In their texts \\n is a line break\n"
           "          (a caption has at most 4 lines), and fields are filled per picture and page:\n"
           "          {name} (the file name without extension), {file}, {page}, {pages} and those of\n"
           "          the photo's own data that tavol-cli(1) lists\n"
           "  save    open a composition and write it again\n"
           "  relink  find missing pictures by file name under the folders and write the composition with\n"
           "          their new paths (in place unless -o); a file smaller than the picture's crop or of\n"
           "          other proportions than its former size is not it; pictures for which several files\n"
           "          remain are listed and left missing, unless --first takes the first of each;\n"
           "          exit 1 while any is still missing\n"
           "  render  render the page to a picture in the format of OUT's extension, 200 dpi by default;\n"
           "          in sRGB, or converted into the RGB colour profile --profile names, which it embeds\n"
           "          (--intent and --no-bpc as for print);\n"
           "          of several pages, page N alone (--page N), or every page when OUT holds the page\n"
           "          number as %d or %0Nd (trip-%02d.jpg writes trip-01.jpg, trip-02.jpg, ...)\n"
           "  print   print the pages to one PDF, a page each (--pages A-B: those alone), 200 dpi and A4\n"
           "          by default, fitted with a margin;\n"
           "          --profile converts the pages into the printer's and paper's RGB profile, relative\n"
           "          colorimetric (or --intent perceptual) with black-point compensation (not with\n"
           "          --no-bpc), as render does;\n"
           "          --true-size prints it at 100 % (on a page of the paper's own size unless --page\n"
           "          says otherwise) and fails when it does not fit, unless --fit-if-needed;\n"
           "          --scale X[,Y] corrects a printer that prints X times what it is asked across\n"
           "          (Y down; X both ways when alone), as its calibration page measured: the length\n"
           "          measured on a ruler divided by the ruler's (0.97 for 97 mm of 100), 0.9 to 1.1;\n"
           "          --calibration prints the calibration page alone (A4 upright unless --page):\n"
           "          rulers of 100 and 150 mm across and down, at their true length\n"
           "  render and print: --cut-marks draws thin black lines at the corners of each picture,\n"
           "          1 mm outside it and 4 mm long, never on a picture, to cut photo-size prints along;\n"
           "          --bleed, for borderless printing, makes the page 2 mm larger on every side and draws\n"
           "          pictures that touch the paper's edge 2 mm past it, enlarged with their proportions\n"
           "          kept (a little more of them cropped on the sides that do not touch), with no frame\n"
           "          (render and print refuse missing pictures unless --allow-missing, which draws\n"
           "          placeholders, and sharpen each picture for paper once resampled to its size with\n"
           "          --sharpen, the same on paper at any resolution, more for --paper-finish matte than\n"
           "          for glossy, the default; once written, they name on stderr each picture printing at\n"
           "          fewer than 150 pixels per inch of paper)\n"
           "  thumbnail  draw the first page as a PNG no larger than SIZE x SIZE pixels (1 to 4096),\n"
           "          missing pictures as placeholders, whatever OUT's extension: the file managers'\n"
           "          thumbnailer of compositions\n"
           "\n"
           "PAPER: " + named + " (landscape), or WIDTHxHEIGHT in centimetres\n"
           "as written (the photo papers " + photo + ") or WIDTHxHEIGHTmm,\n"
           "each side 1 to 1000 cm; -portrait or -landscape after it turns it (A4-portrait).\n"
           "A --page without either turns like the composition's paper.\n"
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
    if (command == "relink")
        return relink(args);
    if (command == "render")
        return render(args);
    if (command == "print")
        return print(args);
    if (command == "thumbnail")
        return thumbnail(args);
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
    doc.setHeadersOnly(true); // sizes and turns are all it tells of the pictures
    if (const int opened = openComposition(doc, a.positional[0], m_messages); opened != Done)
        return opened;
    std::printf("%s\n", compositionJson(doc).c_str());
    return Done;
}

int CliApp::create(const std::vector<std::string>& args)
{
    std::set<std::string> valued{"-o", "--paper"}, flags;
    valued.insert(LayoutRequest::valuedOptions().begin(), LayoutRequest::valuedOptions().end());
    valued.insert(WordsRequest::valuedOptions().begin(), WordsRequest::valuedOptions().end());
    flags.insert(LayoutRequest::flagOptions().begin(), LayoutRequest::flagOptions().end());
    const Arguments a = parse(args, 1, valued, flags);
    if (!a.error.empty() || !a.options.count("-o"))
        return badArguments(a.error.empty() ? "new needs -o OUT.tavol" : a.error);
    std::string layoutError;
    const std::optional<LayoutRequest> layout = LayoutRequest::read(a.options, layoutError);
    if (!layoutError.empty())
        return badArguments(layoutError);
    if (layout && a.positional.empty())
        return badArguments("--layout needs pictures to arrange");
    std::string wordsError;
    const std::optional<WordsRequest> words = WordsRequest::read(a.options, wordsError);
    if (!words)
        return badArguments(wordsError);
    CTavolDoc doc(m_messages);
    doc.setHeadersOnly(true); // places and layouts need sizes and turns, never pixels
    doc.OnNewDocument();
    if (a.options.count("--paper")) {
        const std::optional<PaperText> paper = parsePaper(a.options.at("--paper"));
        if (!paper) {
            std::fprintf(stderr,
                         "tavol-cli: --paper takes WIDTHxHEIGHT in centimetres, each at least %g and at most %g, or "
                         "a paper name: %s (add -portrait or -landscape to turn it)\n",
                         CTavolDoc::kMinPaperSide, CTavolDoc::kMaxPaperSide, paperNames().c_str());
            return BadInput;
        }
        doc.setPaperSize(paper->width, paper->height);
    }
    const std::vector<std::string> pictures =
        layout && layout->kind == LayoutRequest::Kind::Contact
            ? LayoutRequest::contactOrder(a.positional, layout->byDate)
            : a.positional;
    for (const std::string& picture : pictures) {
        // Like a picture dropped from the browser, the composition names it by its full path.
        if (!doc.addImage(FilePath::absolute(picture)))
            return Failed;
    }
    // Before the layout, which makes room for the words.
    words->apply(doc);
    if (layout) {
        // As the Arrange menu does it: the pictures in the order given, placed by the layout on
        // as many pages as it needs, or nothing written when it cannot place them.
        std::vector<int> all(size_t(doc.page().getObjectCount()));
        std::iota(all.begin(), all.end(), 0);
        const layout::Result result = layout->arrange(doc, all);
        if (!result.message.empty())
            m_messages.showMessage(result.message);
        if (!applyArrangement(doc, all, result))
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
    doc.setHeadersOnly(true); // the records are written again, the pixels are never needed
    if (const int opened = openComposition(doc, a.positional[0], m_messages); opened != Done)
        return opened;
    return doc.OnSaveDocument(a.options.at("-o")) ? Done : Failed;
}

int CliApp::relink(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {"-o", "--search"}, {"--first"});
    if (!a.error.empty() || a.positional.size() != 1 || !a.all.count("--search"))
        return badArguments(a.error.empty() ? "relink takes one composition and --search DIR" : a.error);
    for (const std::string& folder : a.all.at("--search")) {
        if (!std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "tavol-cli: %s is not a folder\n", folder.c_str());
            return BadInput;
        }
    }
    CTavolDoc doc(m_messages);
    if (const int opened = openComposition(doc, a.positional[0], m_messages); opened != Done)
        return opened;
    const std::string out = a.options.count("-o") ? a.options.at("-o") : a.positional[0];
    const PictureFinder::Found found = PictureFinder::search(PictureFinder::missingNames(doc), a.all.at("--search"));
    const PictureFinder::Choice choice = PictureFinder::choose(PictureFinder::wanted(doc), PictureFinder::describe(found));
    std::vector<std::pair<int, std::string>> matches = choice.chosen;
    // Several files may be the picture: none is taken unless asked to take the first of each.
    const bool first = a.options.count("--first") > 0;
    if (first)
        for (const PictureFinder::Open& open : choice.ambiguous)
            matches.emplace_back(open.index, open.candidates.front().path);
    std::sort(matches.begin(), matches.end());
    std::vector<std::string> failures;
    std::vector<std::string> before;
    for (const auto& [index, path] : matches)
        before.push_back(static_cast<const CDrawableImage&>(*doc.compositionObject(index)).m_file_name);
    doc.relinkPictures(matches, QStringLiteral("Relink pictures"), &failures);
    for (size_t k = 0; k < matches.size(); ++k) {
        const auto& image = static_cast<const CDrawableImage&>(*doc.compositionObject(matches[k].first));
        if (!image.isMissing())
            std::printf("relinked %s -> %s\n", before[k].c_str(), matches[k].second.c_str());
    }
    for (const std::string& failure : failures)
        m_messages.showMessage(failure);
    std::map<int, std::string> why;
    for (const PictureFinder::Open& open : choice.ambiguous)
        why[open.index] = " (found " + std::to_string(open.candidates.size()) + " times:" +
                          describeCandidates(open.candidates) + "; --first takes the first)";
    for (const PictureFinder::Open& open : choice.unfit)
        why[open.index] = " (not the picture, smaller than its crop or of other proportions:" +
                          describeCandidates(open.candidates) + ")";
    for (const int index : doc.missingPictures()) {
        const auto& image = static_cast<const CDrawableImage&>(*doc.compositionObject(index));
        const auto at = why.find(index);
        std::printf("missing %s%s\n", image.m_file_name.c_str(), at == why.end() ? "" : at->second.c_str());
    }
    // Written even when nothing was found, when -o names another file: the command's result is there.
    if ((!matches.empty() || out != a.positional[0]) && !doc.OnSaveDocument(out))
        return Failed;
    return doc.missingPictures().empty() ? Done : Failed;
}

// render and print: image generation and printing at a resolution, headless.
namespace {

constexpr double kDefaultResolution = 200;
// The PDF's own grid: fine enough that placing the picture on it loses nothing visible.
constexpr int kPdfResolution = 1200;
const char* const kWaitText = "Wait a while during bitmap generation !";

// The PDF page for a paper of width x height cm, its longer side across or down as the paper's,
// no margins. A PDF page measures whole points: that size's nearest (not a standard size near
// it), or with `cover` the least that holds the whole paper, for a page printed at its true size.
QPageLayout pageLayout(double width, double height, bool cover)
{
    const double shorter = std::min(width, height), longer = std::max(width, height);
    const auto points = [](double cm) { return std::ceil(cm / 2.54 * 72 - 1e-9); };
    const QPageSize size = cover ? QPageSize(QSizeF(points(shorter), points(longer)), QPageSize::Point, QString(),
                                             QPageSize::ExactMatch)
                                 : QPageSize(QSizeF(shorter * 10, longer * 10), QPageSize::Millimeter, QString(),
                                             QPageSize::ExactMatch);
    return QPageLayout(size, width > height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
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

// --sharpen and --paper-finish into output; what is wrong with them, or empty.
std::string readSharpening(const Arguments& a, OutputOptions& output)
{
    if (a.options.count("--sharpen")) {
        const auto sharpening = sharpeningNamed(a.options.at("--sharpen"));
        if (!sharpening)
            return "--sharpen takes low, standard or high";
        output.sharpening = *sharpening;
    }
    if (a.options.count("--paper-finish")) {
        const auto finish = finishNamed(a.options.at("--paper-finish"));
        if (!finish)
            return "--paper-finish takes matte or glossy";
        output.finish = *finish;
    }
    return {};
}

// Pages counted from 1, first to last.
struct PageRange {
    int first = 1, last = 1;
};

// "N" or "A-B", 1 <= A <= B.
std::optional<PageRange> parsePageRange(const std::string& text)
{
    const auto whole = [](const std::string& part, int& value) {
        long long v = 0;
        size_t used = 0;
        if (part.empty() || !std::isdigit(static_cast<unsigned char>(part[0])) ||
            !parseLeadingInteger(part, v, &used) || used != part.size() || v < 1 || v > 1000000)
            return false;
        value = int(v);
        return true;
    };
    PageRange range;
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        if (!whole(text, range.first))
            return std::nullopt;
        range.last = range.first;
        return range;
    }
    if (!whole(text.substr(0, dash), range.first) || !whole(text.substr(dash + 1), range.last) ||
        range.last < range.first)
        return std::nullopt;
    return range;
}

// Appends the pictures of the page shown of doc that print below the default threshold, as the
// lines the desktop asks about before printing. Asked once the page is drawn: a document opened
// for one render learns its pictures' sizes as it decodes them.
void noteSoft(const CTavolDoc& doc, std::vector<std::string>& lines)
{
    for (const SoftPicture& soft : softPictures(doc.page(), kDefaultLowResolutionPpi))
        lines.push_back(softPictureLine(soft));
}

// Told once the output is written (a failed one has nothing to look soft); the exit status
// stays that of the output.
void warnSoft(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        std::fprintf(stderr, "tavol-cli: warning: %s\n", line.c_str());
}

// Writes a PDF through draw, into a new file beside out that replaces out only once draw has
// drawn every page and the file is complete: a failed print never leaves half a file where a good
// one was, and the PDF is never held in memory whole. False when draw failed (it has said why) or
// the file could not be written (error then says why).
bool writePdf(const std::string& out, const std::function<bool(QPdfWriter&)>& draw, std::string& error)
{
    bool drawn = false;
    const bool written = AtomicFile::write(
        out,
        [&](int fd, std::string& failure) {
            QFile file;
            if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
                failure = file.errorString().toStdString();
                return false;
            }
            {
                QPdfWriter writer(&file);
                writer.setTitle("Tavol");
                writer.setCreator("Tavol");
                writer.setResolution(kPdfResolution);
                drawn = draw(writer);
            }
            if (drawn && !file.flush()) {
                failure = file.errorString().toStdString();
                return false;
            }
            return drawn;
        },
        error);
    if (!drawn)
        error.clear();
    return drawn && written;
}

// "X" or "X,Y": the printer's scale across and down (one number for both), each within the
// calibration page's tolerance of 1.
bool parseScale(const std::string& text, OutputOptions& options)
{
    const size_t comma = text.find(',');
    double x = 0, y = 0;
    if (!parseNumber(text.substr(0, comma), x))
        return false;
    y = x;
    if (comma != std::string::npos && !parseNumber(text.substr(comma + 1), y))
        return false;
    if (!CalibrationPage::scaleFromMeasure(x, 1) || !CalibrationPage::scaleFromMeasure(y, 1))
        return false;
    options.scaleX = x;
    options.scaleY = y;
    return true;
}

// What render and print share of the output options: the printer profile, sharpening, cut marks
// and bleed; what is wrong with them, or empty.
std::string readOutputOptions(const Arguments& a, OutputOptions& output)
{
    if (std::string wrong = readColourOptions(a, output); !wrong.empty())
        return wrong;
    if (std::string wrong = readSharpening(a, output); !wrong.empty())
        return wrong;
    output.cutMarks = a.options.count("--cut-marks") > 0;
    output.bleed = a.options.count("--bleed") > 0;
    return {};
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
    const Arguments a =
        parse(args, 1, {"-o", "--dpi", "--width", "--height", "--profile", "--intent", "--page", "--sharpen",
                        "--paper-finish"},
              {"--allow-missing", "--no-bpc", "--cut-marks", "--bleed"});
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
    std::optional<PageRange> only;
    if (a.options.count("--page") &&
        (!(only = parsePageRange(a.options.at("--page"))) || only->first != only->last))
        return badArguments("--page takes one page number, counted from 1");
    const std::string& out = a.options.at("-o");
    // A name with a page number in it names every page's file. Any other name, "%" or not, is one
    // file's, as it always was: a composition of several pages then asks which page.
    std::string patternError;
    const bool pattern = PageFiles::isPattern(out, patternError);
    const std::string& composition = a.positional[0];

    auto sizeFor = [&option, value](double W, double H) {
        return option == "--width"    ? outputSizeForWidth(W, H, value)
               : option == "--height" ? outputSizeForHeight(W, H, value)
                                      : outputSizeForResolution(W, H, value);
    };
    OutputOptions output;
    if (const std::string wrong = readOutputOptions(a, output); !wrong.empty())
        return badArguments(wrong);

    // One page at a time: opened for it alone, rendered, written and let go before the next.
    const auto renderPage = [&](int index, const std::string& file, int& pages) {
        CTavolDoc doc(m_messages);
        doc.setRenderOnly(renderOnly(sizeFor), index, unsharpMaskFor(output));
        if (const int opened = openComposition(doc, composition, m_messages); opened != Done)
            return opened;
        pages = doc.pageCount();
        if (pages > 1 && !only && !pattern)
            return badArguments(formatMessage("the composition %s has ", composition) + std::to_string(pages) +
                                " pages: render one with --page N, or all with a page number in the name (-o " +
                                "page-%02d.jpg)" + (PageFiles::hasPercent(out) ? "; -o " + out + ": " + patternError : ""));
        if (const int refused = refuseMissing(doc, a.options.count("--allow-missing") > 0, m_messages);
            refused != Done)
            return refused;
        const std::optional<OutputSize> size = sizeFor(doc.getPaperWidth(), doc.getPaperHeight());
        // A size that cannot be made fails like any other generation failure.
        if (!size) {
            m_messages.showMessage(formatMessage("Generation of file %s failed", file) + "\n" + option + " " +
                                   shortestDouble(value) +
                                   " gives no picture that can be made: each side must be from 1 to " +
                                   std::to_string(kMaxOutputSide) + " pixels and the whole at most " +
                                   std::to_string(kMaxOutputPixels) + " pixels.");
            return int(Failed);
        }
        if (!GenerateImage(doc, size->width, size->height, file, m_messages, showWait, output))
            return int(Failed);
        std::vector<std::string> soft;
        noteSoft(doc, soft);
        warnSoft(soft);
        return int(Done);
    };
    const auto fileFor = [&](int index) { return pattern ? *PageFiles::fromPattern(out, index + 1) : out; };
    int pages = 1;
    const int first = only ? only->first - 1 : 0;
    if (const int done = renderPage(first, fileFor(first), pages); done != Done || only)
        return done;
    for (int index = 1; index < pages; ++index)
        if (const int done = renderPage(index, fileFor(index), pages); done != Done)
            return done;
    return Done;
}

void CliApp::noteColour(const std::string& path, const std::string& problem)
{
    std::fprintf(stderr, "tavol-cli: the colour profile of %s cannot be used: %s; its colours are taken as sRGB\n",
                 path.c_str(), problem.c_str());
}

int CliApp::printCalibration(const std::string& out, const std::optional<PaperText>& page)
{
    const std::string failed = CalibrationPage::kFailed;
    if (const std::string problem = outputFolderProblem(out); !problem.empty()) {
        m_messages.showMessage(failed + "\n" + problem);
        return Failed;
    }
    // Upright unless told otherwise: the rulers down need the paper's length.
    const PaperText sheet = page ? *page : *parsePaper("A4");
    double width = std::min(sheet.width, sheet.height), height = std::max(sheet.width, sheet.height);
    if (sheet.orientation && *sheet.orientation == PaperOrientation::Landscape)
        std::swap(width, height);
    std::string reason, error;
    const bool written = writePdf(
        out,
        [&](QPdfWriter& writer) {
            writer.setPageLayout(pageLayout(width, height, false));
            return CalibrationPage::print(writer, &reason);
        },
        error);
    if (!written) {
        m_messages.showMessage(failed + "\n" +
                               (reason.empty() ? formatMessage("The file %s could not be written: ", out) + error + "."
                                               : reason));
        return Failed;
    }
    return Done;
}

int CliApp::print(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1,
                              {"-o", "--dpi", "--page", "--pages", "--scale", "--profile", "--intent", "--sharpen",
                               "--paper-finish"},
                              {"--true-size", "--fit-if-needed", "--allow-missing", "--calibration", "--cut-marks",
                               "--bleed", "--no-bpc"});
    if (!a.error.empty())
        return badArguments(a.error);
    if (a.options.count("--calibration")) {
        // The rulers alone, on the paper --page names: nothing else of print goes with them.
        if (!a.positional.empty() || !a.options.count("-o") || a.options.size() > 2 + a.options.count("--page"))
            return badArguments("print --calibration takes -o OUT.pdf and at most --page PAPER");
        std::optional<PaperText> sheet;
        if (a.options.count("--page") && !(sheet = parsePaper(a.options.at("--page"))))
            return badArguments("--page takes a paper name (" + paperNames() +
                                ") or WIDTHxHEIGHT in centimetres or WIDTHxHEIGHTmm, optionally with -portrait or "
                                "-landscape");
        return printCalibration(a.options.at("-o"), sheet);
    }
    if (a.positional.size() != 1 || !a.options.count("-o"))
        return badArguments("print takes one composition and -o OUT.pdf");
    double dpi = kDefaultResolution;
    if (a.options.count("--dpi") && !parseNumber(a.options.at("--dpi"), dpi))
        return badArguments("--dpi takes a number");
    const bool trueSize = a.options.count("--true-size") > 0;
    if (a.options.count("--fit-if-needed") && !trueSize)
        return badArguments("--fit-if-needed goes with --true-size");
    OutputOptions output;
    if (const std::string wrong = readOutputOptions(a, output); !wrong.empty())
        return badArguments(wrong);
    if (a.options.count("--scale") && !trueSize)
        return badArguments("--scale goes with --true-size");
    if (a.options.count("--scale") && !parseScale(a.options.at("--scale"), output))
        return badArguments("--scale takes the printer's scale as measured on the calibration page, X or X,Y "
                            "(measured mm / ruler mm), each from 0.9 to 1.1");
    std::optional<PaperText> page;
    if (a.options.count("--page") && !(page = parsePaper(a.options.at("--page"))))
        return badArguments("--page takes a paper name (" + paperNames() +
                            ") or WIDTHxHEIGHT in centimetres or WIDTHxHEIGHTmm, optionally with -portrait or "
                            "-landscape");
    std::optional<PageRange> range;
    if (a.options.count("--pages") && !(range = parsePageRange(a.options.at("--pages"))))
        return badArguments("--pages takes a page or a range of pages counted from 1, such as 3 or 2-5");
    const std::string& composition = a.positional[0];
    const std::string& out = a.options.at("-o");
    const std::string failed = formatMessage("Printing at %s dpi failed", shortestDouble(dpi));
    if (const std::string problem = outputFolderProblem(out); !problem.empty()) {
        m_messages.showMessage(failed + "\n" + problem);
        return Failed;
    }

    // The first page printed is opened here, so that a file that is no composition, a page it does
    // not have or a missing picture stops the print before anything is written.
    const auto sizeFor = renderOnly([dpi](double W, double H) { return printSizeForResolution(W, H, dpi); });
    const bool allowMissing = a.options.count("--allow-missing") > 0;
    int exit = Done;
    const auto openPage = [&](int index) {
        auto doc = std::make_unique<CTavolDoc>(m_messages);
        doc->setRenderOnly(sizeFor, index, unsharpMaskFor(output));
        exit = openComposition(*doc, composition, m_messages);
        if (exit == Done)
            exit = refuseMissing(*doc, allowMissing, m_messages);
        return exit == Done ? std::move(doc) : nullptr;
    };
    std::unique_ptr<CTavolDoc> first = openPage(range ? range->first - 1 : 0);
    if (!first)
        return exit;
    const int pages = first->pageCount();
    if (!range)
        range = PageRange{1, pages};
    if (range->last > pages)
        return badArguments("--pages " + a.options.at("--pages") + ": " +
                            formatMessage("the composition %s has ", composition) + std::to_string(pages) +
                            (pages == 1 ? " page" : " pages"));
    const double W = first->getPaperWidth(), H = first->getPaperHeight();

    // Pages are written one at a time (writePdf keeps the target whole until the print is).
    bool printed = false;
    std::string error;
    std::vector<std::string> soft;
    const bool written = writePdf(
        out,
        [&](QPdfWriter& writer) {
            // Fitted, the page is A4 unless told otherwise; at true size, the paper's own. A
            // page named without an orientation turns like the paper.
            double pageWidth = W, pageHeight = H;
            if (page || !trueSize) {
                const PaperText sheet = page ? *page : *parsePaper("A4");
                pageWidth = std::max(sheet.width, sheet.height);
                pageHeight = std::min(sheet.width, sheet.height);
                const bool across = sheet.orientation ? *sheet.orientation == PaperOrientation::Landscape : W > H;
                if (!across)
                    std::swap(pageWidth, pageHeight);
            }
            // A printer's scale corrected asks for more paper (or less) than the paper's own: the
            // page of the PDF holds what is asked.
            // So does a bleed, on every side.
            if (trueSize && !page) {
                const double bleed = output.bleed ? 2 * OutputOptions::kBleedMm / 10 : 0;
                pageWidth = pageWidth / output.scaleX + bleed;
                pageHeight = pageHeight / output.scaleY + bleed;
            }
            writer.setPageLayout(pageLayout(pageWidth, pageHeight, trueSize && !page));
            PrintScaling scaling;
            scaling.trueSize = trueSize;
            const bool fitIfNeeded = a.options.count("--fit-if-needed") > 0;
            scaling.fitInstead = [this, fitIfNeeded, &failed](const std::string& problem) {
                if (!fitIfNeeded)
                    m_messages.showMessage(failed + "\n" + problem);
                return fitIfNeeded;
            };
            // Each page is lent, not handed over, and kept until the next is opened: once drawn,
            // it knows its pictures' sizes.
            std::unique_ptr<CTavolDoc> lent;
            const PageOpener opener = [&](size_t k, std::unique_ptr<CTavolDoc>&, std::string&) {
                if (lent)
                    noteSoft(*lent, soft);
                lent.reset();
                lent = k == 0 ? std::move(first) : openPage(range->first - 1 + int(k));
                return lent.get();
            };
            printed = PrintPagesAtResolution(opener, size_t(range->last - range->first + 1), W, H, dpi,
                                             [&writer]() -> QPagedPaintDevice* { return &writer; }, m_messages,
                                             showWait, scaling, output) == PrintOutcome::Printed;
            if (lent)
                noteSoft(*lent, soft);
            return printed;
        },
        error);
    if (!printed)
        return exit == Done ? Failed : exit;
    if (!written) {
        m_messages.showMessage(failed + "\n" + formatMessage("The file %s could not be written: ", out) + error + ".");
        return Failed;
    }
    warnSoft(soft);
    return Done;
}


int CliApp::thumbnail(const std::vector<std::string>& args)
{
    const Arguments a = parse(args, 1, {});
    if (!a.error.empty())
        return badArguments(a.error);
    if (a.positional.size() != 3)
        return badArguments("thumbnail takes one composition, the PNG to write and its size");
    long long side = 0;
    size_t used = 0;
    const std::string& sizeText = a.positional[2];
    if (sizeText.empty() || !std::isdigit(static_cast<unsigned char>(sizeText[0])) ||
        !parseLeadingInteger(sizeText, side, &used) || used != sizeText.size() || side < 1 ||
        side > CompositionThumbnail::kMaxSide)
        return badArguments("thumbnail takes a size in pixels from 1 to " +
                            std::to_string(CompositionThumbnail::kMaxSide));
    const std::string& composition = a.positional[0];
    const std::string& out = a.positional[1];
    // Opened as render opens it, for page 1 at the thumbnail's size: the pictures are decoded no
    // larger than they are shown there.
    CTavolDoc doc(m_messages);
    doc.setRenderOnly(CompositionThumbnail::pageSize(int(side)), 0);
    if (const int opened = openComposition(doc, composition, m_messages); opened != Done)
        return opened;
    // A picture moved away leaves a placeholder: the file manager still shows the page.
    std::string failure;
    if (CompositionThumbnail::write(doc, int(side), out, failure) != CompositionThumbnail::Result::Written) {
        m_messages.showMessage(formatMessage("Generation of file %s failed", out) + "\n" + failure);
        return Failed;
    }
    return Done;
}

} // namespace tavol
