#include "model/CompositionReader.h"

#include "model/DrawableText.h"
#include "model/WordsSection.h"

#include "model/DeferredPictures.h"
#include "model/DrawableImage.h"
#include "model/JobRunner.h"
#include "model/NumberText.h"
#include "model/PictureCover.h"
#include "model/PictureLoader.h"
#include "model/PictureRecord.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <string_view>
#include <system_error>

namespace tavol {

namespace {

// A stream-like cursor over the file for the values that stand between white space: once a value
// cannot be read, every later one fails too, as with a C++ stream.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool failed() const { return m_failed; }

    // False on failure; outOfRange tells a number too large from no number at all.
    bool readDouble(double& value, bool& outOfRange)
    {
        outOfRange = false;
        if (m_failed)
            return false;
        size_t used = 0;
        double v = 0;
        if (!parseLeadingDouble(m_text.substr(m_pos), v, &outOfRange, &used)) {
            m_failed = true;
            return false;
        }
        m_pos += used;
        value = v;
        return true;
    }

    bool readInteger(long long& value, bool* outOfRange = nullptr)
    {
        if (m_failed)
            return false;
        size_t used = 0;
        if (!parseLeadingInteger(m_text.substr(m_pos), value, &used, outOfRange)) {
            m_failed = true;
            return false;
        }
        m_pos += used;
        return true;
    }

    void skipLine()
    {
        if (m_failed)
            return;
        const size_t end = m_text.find('\n', m_pos);
        m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
    }

    // One line without its CR LF or LF; false at the end of the text.
    bool readLine(std::string_view& line)
    {
        if (m_failed || m_pos >= m_text.size()) {
            m_failed = true;
            return false;
        }
        size_t end = m_text.find('\n', m_pos);
        const size_t next = end == std::string_view::npos ? m_text.size() : end + 1;
        if (end == std::string_view::npos)
            end = m_text.size();
        line = m_text.substr(m_pos, end - m_pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        m_pos = next;
        return true;
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Three integers separated by ";" and nothing else.
bool parseIntegers(std::string_view text, long long (&values)[3])
{
    const auto parts = splitFields(text, ';');
    if (parts.size() != 3 || text.front() == ';' || text.back() == ';' || text.find(";;") != std::string_view::npos)
        return false;
    for (size_t i = 0; i < 3; ++i) {
        size_t used = 0;
        if (!parseLeadingInteger(parts[i], values[i], &used) || used != parts[i].size())
            return false;
    }
    return true;
}

// The paper colour as the writer puts it: R;G;B, three decimal numbers of 0 to 255.
bool parseColour(std::string_view text, COLORREF& colour)
{
    long long channel[3];
    if (!parseIntegers(text, channel))
        return false;
    for (const long long v : channel)
        if (v < 0 || v > 255)
            return false;
    colour = RGB(int(channel[0]), int(channel[1]), int(channel[2]));
    return true;
}

// The message of a record whose picture cannot be had: why, on a line of its own, when the
// loader knows (too large, not enough memory, not a regular file, ...).
std::string notFound(const std::string& path, const std::string& why)
{
    std::string message = formatMessage("Image %s was not found abort loading", path);
    if (!why.empty())
        message += "\n" + why;
    return message;
}

// An object that knows everything its record says (name, place, crop as written, turn) and holds
// no pixels; the quarter turns are for the caller to give, as the object's pictures require.
std::unique_ptr<CDrawableImage> recordObject(const PictureRecord& r, const std::string& folder)
{
    auto image = std::make_unique<CDrawableImage>();
    image->Rename(r.path, folder);
    image->m_position = r.position;
    image->m_cropped = r.cropped;
    image->m_crop_rect = r.crop;
    image->m_rotated = r.rotated;
    image->m_angle = r.angle;
    return image;
}

// The object of a record whose picture cannot be read: everything the record says, no pixels.
std::unique_ptr<CDrawableImage> missingObject(const PictureRecord& r, const std::string& folder, const std::string& why)
{
    auto image = recordObject(r, folder);
    std::string reason = why;
    if (reason.empty()) {
        std::error_code error;
        reason = std::filesystem::exists(CDrawableImage::locate(r.path, folder), error) ? "The picture cannot be read."
                                                                                      : "There is no such file.";
    }
    image->setMissing(r.quarterTurns, reason);
    image->keepRecordText(r.tail);
    return image;
}

// Decodes the picture of every record on up to `threads` threads (0: one per core) and finishes
// each whose record is whole. Each object is touched by exactly one job until all have ended.
std::vector<std::unique_ptr<CDrawableImage>> loadPictures(const std::vector<PictureRecord>& records, const std::string& folder,
                                                          int threads, std::vector<PictureOutcome>& outcome,
                                                          std::vector<std::string>& failure)
{
    const size_t count = records.size();
    std::vector<std::unique_ptr<CDrawableImage>> objects(count);
    outcome.assign(count, PictureOutcome::Unreadable);
    failure.assign(count, std::string());
    // Headers first: the size each picture will be decoded at. The largest go first, so that no
    // thread is left with a big picture while the others have finished.
    std::vector<PicturePlan> plans(count);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        plans[i] = planPicture(records[i], folder, nullptr);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return plans[a].pixels > plans[b].pixels; });
    for (size_t i = 0; i < count; ++i)
        objects[i] = std::make_unique<CDrawableImage>();
    auto decode = [&](size_t i) {
        try {
            outcome[i] = loadPicture(*objects[i], records[i], plans[i], folder, nullptr) ? PictureOutcome::Loaded
                                                                                        : PictureOutcome::Unreadable;
            if (outcome[i] == PictureOutcome::Unreadable)
                failure[i] = objects[i]->loadFailure();
        } catch (const std::bad_alloc&) {
            objects[i]->ReleasePictures();
            outcome[i] = PictureOutcome::OutOfMemory;
        }
    };
    JobRunner runner(threads);
    for (size_t k = 0; k < count; ++k) {
        const size_t i = order[k];
        // No thread to be had: this one takes the job, the jobs are done all the same.
        if (!runner.add([&decode, i](const std::atomic<bool>&) { decode(i); }))
            decode(i);
    }
    runner.waitAll();
    return objects;
}

// A page of the file as text: its records (up to the first malformed one), its stacking order
// and the sizes its pictures had when saved.
struct PageText {
    std::vector<PictureRecord> records;
    PictureRecord::Parse firstBad = PictureRecord::Parse::Ok;
    // Something after the records is malformed (order, sizes, the page's own lines).
    bool malformed = false;
    std::vector<int> zorder;
    std::vector<std::pair<int, int>> formerSize;
};

// Takes entry as the next of page's stacking order when it names a picture of the page not named
// yet; the order is then a permutation once it has an entry per picture.
bool takeOrderEntry(PageText& page, std::vector<char>& seen, long long entry)
{
    if (entry < 0 || entry >= (long long)page.records.size() || seen[size_t(entry)])
        return false;
    seen[size_t(entry)] = 1;
    page.zorder.push_back(int(entry));
    return true;
}

// A whole line that is a non-negative integer and nothing else.
bool wholeCount(std::string_view line, long long& value)
{
    size_t used = 0;
    bool outOfRange = false;
    return !line.empty() && parseLeadingInteger(line, value, &used, &outOfRange) && !outOfRange &&
           used == line.size() && value >= 0 && line.front() != '+' && line.front() != '-';
}

// Records: parsed until the first malformed one; nothing is reserved from the count itself.
void readRecords(Cursor& in, long long count, PageText& page)
{
    for (long long i = 0; i < count; ++i) {
        std::string_view line;
        PictureRecord record;
        const auto parsed = in.readLine(line) ? PictureRecord::parse(line, record) : PictureRecord::Parse::BadBeforePicture;
        if (parsed == PictureRecord::Parse::BadBeforePicture) {
            page.firstBad = parsed;
            return;
        }
        page.records.push_back(std::move(record));
        if (parsed == PictureRecord::Parse::BadAfterPicture) {
            page.firstBad = parsed;
            return;
        }
    }
}

// One "index;width;height" entry of a page's picture sizes: 1 taken, 0 not of that form, -1 of
// that form but naming no picture of the page or no size.
int readSize(std::string_view entry, PageText& page)
{
    long long size[3];
    if (!parseIntegers(entry, size))
        return 0;
    if (size[0] < 0 || size[0] >= (long long)page.records.size() || size[1] <= 0 || size[2] <= 0 ||
        size[1] > INT32_MAX || size[2] > INT32_MAX || double(size[1]) * double(size[2]) > PictureLoader::kMaxPixels)
        return -1;
    page.formerSize[size_t(size[0])] = {int(size[1]), int(size[2])};
    return 1;
}

// A further page, after its "page" line: the count, the records, "z order" and one entry per
// line, then its picture sizes if any. keyword is left holding the line after the page (more
// false at the end of the file). Stricter than the first page, which older files wrote loosely:
// only this program writes these lines.
void readFurtherPage(Cursor& in, PageText& page, std::string_view& keyword, bool& more)
{
    more = false;
    std::string_view line;
    long long count = 0;
    if (!in.readLine(line) || !wholeCount(line, count)) {
        page.malformed = true;
        return;
    }
    readRecords(in, count, page);
    if (page.firstBad != PictureRecord::Parse::Ok)
        return;
    if (!in.readLine(line) || line != "z order") {
        page.malformed = true;
        return;
    }
    std::vector<char> seen(page.records.size(), 0);
    for (size_t i = 0; i < page.records.size(); ++i) {
        long long entry = 0;
        if (!in.readLine(line) || !wholeCount(line, entry) || !takeOrderEntry(page, seen, entry)) {
            page.malformed = true;
            return;
        }
    }
    page.formerSize.assign(page.records.size(), {0, 0});
    more = in.readLine(keyword);
    if (!more || keyword != "picture sizes")
        return;
    while ((more = in.readLine(keyword))) {
        const int taken = readSize(keyword, page);
        if (taken < 0) {
            page.malformed = true;
            return;
        }
        if (taken == 0)
            return; // the line after the sizes
    }
}

// The words of page index (its text boxes, its pictures' captions, where the boxes lie in its
// stacking order) put on the page as read. A caption naming no picture of the page, or an order
// that is not one of every object of the page, is left out with a note; boxes without an order
// lie on top of the pictures.
void placeWords(WordsSection::Read& words, int index, CompositionReader::ReadPage& page, double width, double height,
                std::vector<std::string>& notes)
{
    const std::string pageNumber = std::to_string(index + 1);
    const size_t pictures = page.objects.size();
    for (const WordsSection::PictureCaption& c : words.captions) {
        if (c.page != index)
            continue;
        if (size_t(c.picture) >= pictures) {
            notes.push_back(formatMessage("A caption of page %s names no picture of it and was left out.", pageNumber));
            continue;
        }
        static_cast<CDrawableImage&>(*page.objects[size_t(c.picture)]).m_caption = c.caption;
    }
    for (WordsSection::TextBox& box : words.texts) {
        if (box.page != index || !box.object)
            continue;
        box.object->m_paper_width = width;
        box.object->m_paper_height = height;
        page.objects.push_back(std::move(box.object));
    }
    if (page.objects.size() == pictures)
        return;
    const size_t count = page.objects.size();
    bool ordered = false;
    for (const WordsSection::PageOrder& order : words.orders) {
        if (order.page != index)
            continue;
        ordered = true;
        std::vector<char> seen(count, 0);
        bool whole = order.entries.size() == count;
        for (size_t k = 0; whole && k < count; ++k) {
            const int e = order.entries[k];
            whole = e >= 0 && size_t(e) < count && !seen[size_t(e)];
            if (whole)
                seen[size_t(e)] = 1;
        }
        if (whole) {
            page.zorder = order.entries;
            return;
        }
    }
    // Without an order the boxes lie on top, as a program that writes none means them to.
    if (ordered)
        notes.push_back(formatMessage("Where the text boxes of page %s lie among its pictures could not be read; "
                                      "they were put on top.",
                                      pageNumber));
    std::vector<int> zorder;
    for (size_t i = pictures; i < count; ++i)
        zorder.push_back(int(i));
    zorder.insert(zorder.end(), page.zorder.begin(), page.zorder.end());
    page.zorder = std::move(zorder);
}

} // namespace

CompositionReader::ReadPage::ReadPage() = default;
CompositionReader::ReadPage::ReadPage(ReadPage&&) noexcept = default;
CompositionReader::ReadPage& CompositionReader::ReadPage::operator=(ReadPage&&) noexcept = default;
CompositionReader::ReadPage::~ReadPage() = default;

CompositionReader::Result::Result() = default;
CompositionReader::Result::Result(Result&&) noexcept = default;
CompositionReader::Result& CompositionReader::Result::operator=(Result&&) noexcept = default;
CompositionReader::Result::~Result() = default;

CompositionReader::Result CompositionReader::read(const std::string& path, double defaultWidth, double defaultHeight,
                                                  int threads, const PageSizeFor& renderOnly, bool deferPictures,
                                                  bool keepMissing, int renderPage, const UnsharpMask& sharpening)
{
    // At most the limit and one byte more is read, from a regular file only.
    std::string bytes;
    if (RegularFile::read(path, kMaxFileBytes, bytes) != RegularFile::Status::Ok) {
        Result failed;
        failed.status = Status::Malformed;
        failed.message = formatMessage("File %s is not a valid composition", path);
        return failed;
    }
    return readText(bytes, FilePath::folderOf(FilePath::absolute(path)), path, defaultWidth, defaultHeight, threads,
                    renderOnly, true, deferPictures, keepMissing, renderPage, sharpening);
}

CompositionReader::Result CompositionReader::readText(std::string_view bytes, const std::string& folder,
                                                      const std::string& path, double defaultWidth,
                                                      double defaultHeight, int threads, const PageSizeFor& renderOnly,
                                                      bool enlarge, bool deferPictures, bool keepMissing,
                                                      int renderPage, const UnsharpMask& sharpening)
{
    Result result;
    const std::string malformed = formatMessage("File %s is not a valid composition", path);
    auto refuse = [&](Status status, const std::string& message) {
        Result failed;
        failed.status = status;
        failed.message = message;
        return failed;
    };
    Cursor in(bytes);

    // Paper size and count: a value that cannot be read keeps its default; a value that is read
    // must make sense.
    double width = defaultWidth, height = defaultHeight;
    bool outOfRange = false;
    double v = 0;
    const bool startsWithNumber = in.readDouble(v, outOfRange);
    if (startsWithNumber)
        width = v;
    if (outOfRange)
        return refuse(Status::Malformed, malformed);
    if (in.readDouble(v, outOfRange))
        height = v;
    // The one limit every paper size of the program keeps.
    if (outOfRange || !CTavolDoc::isSanePaperSize(width, height))
        return refuse(Status::Malformed, malformed);
    long long count = 0;
    bool countTooLarge = false;
    if (!in.readInteger(count, &countTooLarge))
        count = 0;
    if (count < 0 || countTooLarge)
        return refuse(Status::Malformed, malformed);
    in.skipLine();

    // The whole file as text first, page by page, stopping at the first malformed part; the
    // pictures are read after, page by page, so that what is refused is what reading the file
    // in order meets first.
    std::vector<PageText> pages(1);
    WordsSection::Read words;
    readRecords(in, count, pages[0]);
    if (pages[0].firstBad == PictureRecord::Parse::Ok) {
        PageText& first = pages[0];
        // The "z order" line, then a permutation of 0..n-1.
        std::string_view zLine;
        in.readLine(zLine);
        if (count > 0 && in.failed())
            first.malformed = true;
        std::vector<char> seen(first.records.size(), 0);
        for (size_t i = 0; i < first.records.size() && !first.malformed; ++i) {
            long long entry = 0;
            if (!in.readInteger(entry) || !takeOrderEntry(first, seen, entry)) {
                first.malformed = true;
                break;
            }
        }
        first.formerSize.assign(first.records.size(), {0, 0});
    }
    if (pages[0].firstBad == PictureRecord::Parse::Ok && !pages[0].malformed) {
        // The paper colour follows the stacking order on two lines of its own; older files end
        // there or carry something else, which is ignored. After it, the sizes pictures had when
        // saved: "picture sizes", then index;width;height lines; a line of another form ends them.
        if (!pages[0].records.empty())
            in.skipLine(); // the rest of the order's last line
        std::string_view keyword, colour;
        bool more = in.readLine(keyword);
        if (more && keyword == "background") {
            if (in.readLine(colour))
                parseColour(colour, result.background);
            more = in.readLine(keyword);
        }
        if (more && keyword == "picture sizes")
            while ((more = in.readLine(keyword)) && readSize(keyword, pages[0]) > 0) {
            }
        // The further pages, each opened by a line of its own.
        bool whole = true;
        while (more && keyword == "page") {
            if (int(pages.size()) >= kMaxPages)
                return refuse(Status::Malformed, malformed);
            pages.emplace_back();
            readFurtherPage(in, pages.back(), keyword, more);
            if (pages.back().firstBad != PictureRecord::Parse::Ok || pages.back().malformed) {
                whole = false;
                break;
            }
        }
        if (whole && more && keyword == "words") {
            std::vector<std::string_view> lines;
            for (std::string_view line; in.readLine(line);)
                lines.push_back(line);
            words = WordsSection::read(lines);
        }
    }

    ShownPage shown{0, 0, width, height, enlarge, sharpening};
    const bool forRender = renderOnly && renderOnly(width, height, shown.width, shown.height) && shown.width > 0 &&
                           shown.height > 0;
    if (forRender && (renderPage < 0 || renderPage >= int(pages.size())) &&
        std::none_of(pages.begin(), pages.end(), [](const PageText& p) {
            return p.malformed || p.firstBad != PictureRecord::Parse::Ok;
        }))
        return refuse(Status::Malformed, formatMessage("The composition %s has no page", path) + " " + std::to_string(renderPage + 1) + ".");

    for (size_t p = 0; p < pages.size(); ++p) {
        PageText& text = pages[p];
        const std::vector<PictureRecord>& records = text.records;
        std::vector<std::unique_ptr<CDrawableImage>> objects;
        std::vector<PicturePlan> plans;
        const bool rendered = forRender && int(p) == renderPage;
        if (forRender && !rendered) {
            // Another page than the one rendered: its lines are checked, its pictures not touched.
        } else if (forRender) {
            // Only the headers now: the pictures are decoded while the page is drawn.
            for (size_t i = 0; i < records.size(); ++i) {
                plans.push_back(planPicture(records[i], folder, &shown));
                if (!plans.back().readable && !keepMissing) {
                    Result failed = refuse(Status::PictureMissing, notFound(records[i].path, plans.back().failure));
                    failed.missingPicture = records[i].path;
                    failed.missingReason = plans.back().failure;
                    return failed;
                }
            }
        } else if (deferPictures) {
            // Headers only: each object knows its picture's true size and everything its record
            // says, and holds no pixels until the document has them decoded.
            for (const PictureRecord& r : records) {
                const PicturePlan plan = planPicture(r, folder, nullptr);
                if (!plan.readable && keepMissing) {
                    objects.push_back(missingObject(r, folder, plan.failure));
                    continue;
                }
                if (!plan.readable)
                    return refuse(Status::PictureMissing, notFound(r.path, plan.failure));
                auto image = std::make_unique<CDrawableImage>();
                image->Rename(r.path, folder);
                image->setStoredSize(plan.storedW, plan.storedH);
                if (r.tailValid)
                    finishPicture(*image, r, nullptr);
                objects.push_back(std::move(image));
            }
        } else {
            std::vector<PictureOutcome> outcome;
            std::vector<std::string> failure;
            objects = loadPictures(records, folder, threads, outcome, failure);
            for (size_t i = 0; i < records.size(); ++i) {
                if (outcome[i] == PictureOutcome::OutOfMemory)
                    return refuse(Status::OutOfMemory, formatMessage("Cannot open the file %s.", path) +
                                                           "\nThere is not enough memory for the picture " +
                                                           records[i].path + ".");
                if (outcome[i] != PictureOutcome::Loaded && keepMissing)
                    objects[i] = missingObject(records[i], folder, failure[i]);
                else if (outcome[i] != PictureOutcome::Loaded)
                    return refuse(Status::PictureMissing, notFound(records[i].path, failure[i]));
            }
        }
        if (text.firstBad != PictureRecord::Parse::Ok || text.malformed)
            return refuse(Status::Malformed, malformed);

        ReadPage page;
        if (forRender && !rendered) {
            result.pages.push_back(std::move(page));
            continue;
        }
        if (rendered) {
            // Objects that know their place; their pictures come from the supply.
            for (size_t i = 0; i < records.size(); ++i) {
                const PictureRecord& r = records[i];
                if (!plans[i].readable) {
                    objects.push_back(missingObject(r, folder, plans[i].failure));
                    continue;
                }
                auto image = recordObject(r, folder);
                image->setForOneRender(true);
                objects.push_back(std::move(image));
            }
            result.pictures =
                std::make_unique<DeferredPictures>(std::move(text.records), std::move(plans), folder, shown, threads);
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            CDrawableImage& image = *objects[i];
            image.m_paper_width = width;
            image.m_paper_height = height;
            if (image.isMissing() && i < text.formerSize.size())
                image.setFormerSize(text.formerSize[i].first, text.formerSize[i].second);
        }
        for (auto& object : objects)
            page.objects.push_back(std::move(object));
        page.zorder = std::move(text.zorder);
        placeWords(words, int(p), page, width, height, result.notes);
        result.pages.push_back(std::move(page));
    }
    for (const WordsSection::TextBox& box : words.texts)
        if (box.object && box.page >= int(result.pages.size()))
            result.notes.push_back(formatMessage("A text box of page %s, which the composition does not have, was left out.",
                                                 std::to_string(box.page + 1)));
    for (std::string& note : words.notes)
        result.notes.push_back(std::move(note));
    result.header = std::move(words.header);
    result.footer = std::move(words.footer);
    result.notAComposition = !startsWithNumber;
    result.paperWidth = width;
    result.paperHeight = height;
    return result;
}

} // namespace tavol
