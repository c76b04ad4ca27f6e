#include "model/CompositionReader.h"

#include "model/DrawableImage.h"
#include "model/NumberText.h"
#include "model/PictureCover.h"
#include "model/PictureLoader.h"
#include "model/PictureSupply.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

namespace tavol {

namespace {

// Splits at sep, dropping empty fields: separators at either end and runs of separators give
// no field.
std::vector<std::string_view> split(std::string_view text, char sep)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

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

bool readFlag(std::string_view field, bool& value)
{
    if (field == "true")
        value = true;
    else if (field == "false")
        value = false;
    else
        return false;
    return true;
}

// The paper colour as the writer puts it: R;G;B, three decimal numbers of 0 to 255.
bool parseColour(std::string_view text, COLORREF& colour)
{
    const auto parts = split(text, ';');
    if (parts.size() != 3 || text.front() == ';' || text.back() == ';' || text.find(";;") != std::string_view::npos)
        return false;
    int channel[3];
    for (size_t i = 0; i < 3; ++i) {
        long long v = 0;
        size_t used = 0;
        if (!parseLeadingInteger(parts[i], v, &used) || used != parts[i].size() || v < 0 || v > 255)
            return false;
        channel[i] = int(v);
    }
    colour = RGB(channel[0], channel[1], channel[2]);
    return true;
}

// One record as parsed before its picture is read.
struct Record {
    std::string path;
    PageRect position;
    // Set when the record's fields after the path are all well formed.
    bool tailValid = false;
    bool cropped = false;
    IntRect crop;
    bool rotated = false;
    double angle = 0;
    int quarterTurns = 0;
};

enum class Parse { Ok, BadBeforePicture, BadAfterPicture };

// Checks what the reader checks before loading the picture (field count, type, rectangle),
// then the rest. The split matters: a record whose picture is missing and whose later fields
// are broken fails on the picture, as when records are read one after the other.
Parse parseRecord(std::string_view line, Record& record)
{
    const auto fields = split(line, '|');
    if ((fields.size() != 7 && fields.size() != 8) || fields[0] != "image")
        return Parse::BadBeforePicture;
    const auto rect = split(fields[2], ';');
    if (rect.size() != 4)
        return Parse::BadBeforePicture;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        double v = 0;
        if (!parseLeadingDouble(rect[size_t(i)], v))
            v = 0; // a part that does not start with a number reads as 0
        if (!std::isfinite(v))
            return Parse::BadBeforePicture;
        values[i] = v;
    }
    record.path = std::string(fields[1]);
    record.position = {values[0], values[1], values[2], values[3]};

    if (!readFlag(fields[3], record.cropped))
        return Parse::BadAfterPicture;
    const auto crop = split(fields[4], ';');
    if (crop.size() != 4)
        return Parse::BadAfterPicture;
    int c[4];
    for (int i = 0; i < 4; ++i) {
        long long v = 0;
        if (!parseLeadingInteger(crop[size_t(i)], v))
            v = 0;
        c[i] = int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
    }
    record.crop = {c[2], c[0], c[3], c[1]}; // the file says top;bottom;left;right
    if (!readFlag(fields[5], record.rotated))
        return Parse::BadAfterPicture;
    double angle = 0;
    if (!parseLeadingDouble(fields[6], angle))
        angle = 0;
    if (!std::isfinite(angle))
        return Parse::BadAfterPicture;
    record.angle = record.rotated ? angle : 0;
    if (fields.size() == 8) {
        if (fields[7].size() != 1 || fields[7][0] < '0' || fields[7][0] > '3')
            return Parse::BadAfterPicture;
        record.quarterTurns = fields[7][0] - '0';
    }
    record.tailValid = true;
    return Parse::Ok;
}

// The page a render-only read decodes for.
struct RenderPage {
    int width = 0, height = 0;
    double paperWidth = 0, paperHeight = 0;
    // A picture smaller than its rectangle is resampled up to it too (a page of pixels); else it
    // keeps its own size and the device scales it as it draws (a PDF, a printer).
    bool enlarge = true;
};

// Whether what a record shows (its picture as drawn, turned and cropped: shownW x shownH) is
// resampled to its rectangle s on the page before it is drawn: always on a page of pixels; for a
// device that scales pictures itself only when it is larger than s across or down, so that it
// reaches the device at no more pixels than it prints at, nor at more than its own.
bool resampledTo(const RenderPage& page, const IntRect& s, double shownW, double shownH)
{
    return page.enlarge || shownW > std::abs(s.width()) || shownH > std::abs(s.height());
}

// Where a record's rectangle lands on the rendered page, in pixels.
IntRect onPage(const RenderPage& page, const PageRect& position)
{
    return PageToScreen({0, 0, page.width - 1, page.height - 1}, {0, page.paperHeight, 0, page.paperWidth}, position);
}

// The size, as the file stores the picture, that the record's picture must cover
// so that what the page shows of it (the crop, after the quarter turns) has at least as many
// pixels as its rectangle on the page. False when the whole picture is needed.
bool coverSize(const Record& r, int storedW, int storedH, const RenderPage& page, int& coverW, int& coverH)
{
    const IntRect s = onPage(page, r.position);
    return tavol::coverSize({r.quarterTurns, r.cropped, r.crop}, storedW, storedH, s.width(), s.height(), coverW,
                            coverH);
}

// Whether a rectangle on the page lies wholly on it: then what it shows is resampled to its size
// before it is drawn (never more than the page), else the surface scales only the part it shows.
bool wholeOnPage(const RenderPage& page, const IntRect& s)
{
    return std::min(s.left, s.right) >= 0 && std::min(s.top, s.bottom) >= 0 && std::max(s.left, s.right) <= page.width &&
           std::max(s.top, s.bottom) <= page.height;
}

// Gives a loaded picture what its record says: place, quarter turns, crop (in the picture's true
// pixels, whatever size it was decoded at), rotation.
void finish(CDrawableImage& image, const Record& r, const RenderPage* page)
{
    image.m_position = r.position;
    image.ApplyQuarterTurns(r.quarterTurns);
    if (r.cropped)
        image.SetCrop(r.crop.left, r.crop.top, r.crop.right, r.crop.bottom);
    else
        image.m_cropped = false; // the numbers are dropped
    image.m_rotated = r.rotated;
    image.m_angle = r.angle;
    if (page) {
        // The resampling the render would do, done here on the decoding threads.
        const IntRect s = onPage(*page, r.position);
        const fipImage& shown = image.shownImage();
        if (wholeOnPage(*page, s) && resampledTo(*page, s, shown.getWidth(), shown.getHeight()))
            image.ResampleShownPicture(std::abs(s.width()), std::abs(s.height()));
    }
}

// What a record's picture needs before it is decoded: its size from its header, the size it is
// decoded at, and what the object holds of it once ready to draw.
struct Plan {
    bool readable = false;
    int storedW = 0, storedH = 0, coverW = 0, coverH = 0;
    bool reduce = false;
    double pixels = 0;    // decoded
    double heldBytes = 0; // once ready to draw
    std::string failure;  // why the picture is not readable, when there is more to say than that
};

Plan planPicture(const Record& r, const std::string& folder, const RenderPage* page)
{
    Plan plan;
    // A picture whose header cannot be read fails again when loaded, with its message.
    if (!PictureLoader::readSize(CDrawableImage::locate(r.path, folder), plan.storedW, plan.storedH,
                                 PictureLoader::Orientation::AsStored, &plan.failure) ||
        plan.storedW <= 0 || plan.storedH <= 0 || double(plan.storedW) * plan.storedH > PictureLoader::kMaxPixels)
        return plan;
    plan.readable = true;
    plan.reduce = page && coverSize(r, plan.storedW, plan.storedH, *page, plan.coverW, plan.coverH);
    plan.pixels = plan.reduce ? double(plan.coverW) * plan.coverH : double(plan.storedW) * plan.storedH;
    plan.heldBytes = plan.pixels * 4 * (r.cropped ? 2 : 1);
    if (page) {
        const IntRect s = onPage(*page, r.position);
        if (wholeOnPage(*page, s)) {
            const double onPage = std::abs(double(s.width()) * s.height()) * 4;
            // Resampled to it, larger or not; or, left at its own size, never above it.
            plan.heldBytes = page->enlarge ? onPage : std::min(plan.heldBytes, onPage);
        }
    }
    return plan;
}

// Decodes one record's picture into image as the plan says and finishes it when the record is
// whole. False when the picture cannot be read.
bool loadPicture(CDrawableImage& image, const Record& r, const Plan& plan, const std::string& folder,
                 const RenderPage* page)
{
    image.setForOneRender(page != nullptr);
    if (!image.LoadImageFile(r.path, folder, plan.reduce ? plan.coverW : 0, plan.reduce ? plan.coverH : 0))
        return false;
    // Turns and crops are picture work too: done here, beside the decoding, not after it.
    if (r.tailValid)
        finish(image, r, page);
    // And colours, on the pixels the page shows.
    if (page)
        image.ConvertShownColours();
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
std::unique_ptr<CDrawableImage> recordObject(const Record& r, const std::string& folder)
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
std::unique_ptr<CDrawableImage> missingObject(const Record& r, const std::string& folder, const std::string& why)
{
    auto image = recordObject(r, folder);
    std::string reason = why;
    if (reason.empty()) {
        std::error_code error;
        reason = std::filesystem::exists(CDrawableImage::locate(r.path, folder), error) ? "The picture cannot be read."
                                                                                      : "There is no such file.";
    }
    image->setMissing(r.quarterTurns, reason);
    return image;
}

// Why a picture could not be had: read failures and memory that ran out are told apart.
enum class Outcome : char { Loaded, Unreadable, OutOfMemory };

// Runs job(k) for k in [0, count) on up to `threads` threads (0: one per core), largest first as
// the caller ordered them; each job is run exactly once and the threads are joined on return.
void runJobs(size_t count, int threads, const std::function<void(size_t)>& job)
{
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < count; k = next++)
            job(k);
    };
    unsigned n = threads > 0 ? unsigned(threads) : std::max(1u, std::thread::hardware_concurrency());
    n = unsigned(std::min<size_t>(n, count));
    if (n <= 1) {
        work();
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(n);
    try {
        for (unsigned t = 0; t < n; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: this one takes its share, the jobs are done all the same.
        work();
    }
    for (auto& t : pool)
        t.join();
}

// Decodes the picture of every record on up to `threads` threads and finishes each whose record
// is whole. Each object is touched by exactly one thread until all have joined.
std::vector<std::unique_ptr<CDrawableImage>> loadPictures(const std::vector<Record>& records, const std::string& folder,
                                                          int threads, std::vector<Outcome>& outcome,
                                                          std::vector<std::string>& failure)
{
    const size_t count = records.size();
    std::vector<std::unique_ptr<CDrawableImage>> objects(count);
    outcome.assign(count, Outcome::Unreadable);
    failure.assign(count, std::string());
    // Headers first: the size each picture will be decoded at. The largest go first, so that no
    // thread is left with a big picture while the others have finished.
    std::vector<Plan> plans(count);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        plans[i] = planPicture(records[i], folder, nullptr);
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return plans[a].pixels > plans[b].pixels; });
    for (size_t i = 0; i < count; ++i)
        objects[i] = std::make_unique<CDrawableImage>();
    runJobs(count, threads, [&](size_t k) {
        const size_t i = order[k];
        try {
            outcome[i] = loadPicture(*objects[i], records[i], plans[i], folder, nullptr) ? Outcome::Loaded
                                                                                        : Outcome::Unreadable;
            if (outcome[i] == Outcome::Unreadable)
                failure[i] = objects[i]->loadFailure();
        } catch (const std::bad_alloc&) {
            objects[i]->ReleasePictures();
            outcome[i] = Outcome::OutOfMemory;
        }
    });
    return objects;
}

// The pictures of a composition opened for one render: checked from their headers when the file
// is read, decoded at the size the page shows them batch by batch while the page is drawn, on
// threads that run ahead of the drawing within the batch.
class DeferredPictures : public PictureSupply {
public:
    // What the objects of one batch may hold at once, beyond the page itself.
    static constexpr double kBatchBytes = 64.0 * (1 << 20);

    DeferredPictures(std::vector<Record> records, std::vector<Plan> plans, std::string folder, const RenderPage& page,
                     int threads)
        : m_records(std::move(records)), m_plans(std::move(plans)), m_folder(std::move(folder)), m_page(page),
          m_threads(threads)
    {
    }

    ~DeferredPictures() override { stop(); }

    std::vector<std::vector<int>> batches(const std::vector<int>& order) const override
    {
        std::vector<std::vector<int>> out;
        double held = 0;
        for (const int index : order) {
            const double bytes = index >= 0 && size_t(index) < m_plans.size() ? m_plans[size_t(index)].heldBytes : 0;
            if (out.empty() || (!out.back().empty() && held + bytes > kBatchBytes)) {
                out.emplace_back();
                held = 0;
            }
            out.back().push_back(index);
            held += bytes;
        }
        return out;
    }

    void start(CTavolDoc& doc, const std::vector<int>& batch) override
    {
        stop();
        m_doc = &doc;
        m_jobs.clear();
        m_unchecked.clear();
        for (const int index : batch) {
            if (index >= 0 && size_t(index) < m_records.size() && index < doc.page().getObjectCount() &&
                m_plans[size_t(index)].readable)
                m_jobs.push_back(index);
            else
                m_unchecked.push_back(index); // nothing to decode: handed back as it is
        }
        std::stable_sort(m_jobs.begin(), m_jobs.end(), [&](int a, int b) {
            return m_plans[size_t(a)].pixels > m_plans[size_t(b)].pixels;
        });
        m_position.assign(m_records.size(), 0);
        for (size_t k = 0; k < batch.size(); ++k)
            if (batch[k] >= 0 && size_t(batch[k]) < m_records.size())
                m_position[size_t(batch[k])] = k;
        m_next = 0;
        m_stopping = false;
        m_ready.clear();
        m_failures.clear();
        m_handedBack = 0;
        const unsigned wanted = m_threads > 0 ? unsigned(m_threads) : std::max(1u, std::thread::hardware_concurrency());
        const size_t n = std::min<size_t>(wanted, m_jobs.size());
        try {
            for (size_t t = 0; t < n; ++t)
                m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: those started do the work, or else wait() does.
        }
    }

    bool wait(CTavolDoc&, std::vector<int>& ready, std::string& failure) override
    {
        if (!m_unchecked.empty()) {
            ready.insert(ready.end(), m_unchecked.begin(), m_unchecked.end());
            m_unchecked.clear();
            return true;
        }
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (!m_failures.empty()) {
                lock.unlock();
                stop(); // the pictures being decoded end, and may fail too
                failure = failureMessage();
                return false;
            }
            if (!m_ready.empty()) {
                ready.insert(ready.end(), m_ready.begin(), m_ready.end());
                m_handedBack += m_ready.size();
                m_ready.clear();
                return true;
            }
            if (m_handedBack == m_jobs.size())
                return true;
            if (m_workers.empty()) {
                lock.unlock();
                if (const size_t k = m_next++; k < m_jobs.size())
                    decode(k);
                lock.lock();
                continue;
            }
            m_changed.wait(lock);
        }
    }

    void stop() override
    {
        m_stopping = true;
        for (std::thread& t : m_workers)
            t.join();
        m_workers.clear();
    }

    void release(CTavolDoc& doc, const std::vector<int>& objects) override
    {
        for (const int index : objects)
            if (index >= 0 && index < doc.page().getObjectCount())
                static_cast<CDrawableImage&>(*doc.page().objectAt(index)).ReleasePictures();
    }

private:
    struct Failure {
        size_t position = 0; // in the batch as given: the lowest one is told
        int index = 0;
        Outcome outcome = Outcome::Unreadable;
        std::string said;
    };

    void work()
    {
        for (size_t k = m_next++; k < m_jobs.size() && !m_stopping; k = m_next++)
            decode(k);
    }

    // Decodes job k; the object is this thread's until it is listed as ready.
    void decode(size_t k)
    {
        const int i = m_jobs[k];
        auto& image = static_cast<CDrawableImage&>(*m_doc->page().objectAt(i));
        Outcome outcome = Outcome::Loaded;
        std::string said;
        try {
            if (!loadPicture(image, m_records[size_t(i)], m_plans[size_t(i)], m_folder, &m_page)) {
                outcome = Outcome::Unreadable;
                said = image.loadFailure();
            }
        } catch (const std::bad_alloc&) {
            image.ReleasePictures();
            outcome = Outcome::OutOfMemory;
        }
        {
            const std::lock_guard lock(m_mutex);
            if (outcome == Outcome::Loaded)
                m_ready.push_back(i);
            else
                m_failures.push_back({m_position[size_t(i)], i, outcome, std::move(said)});
        }
        m_changed.notify_all();
    }

    // The message of the lowest picture of the batch that failed. After stop().
    std::string failureMessage() const
    {
        const Failure& f = *std::min_element(m_failures.begin(), m_failures.end(), [](const Failure& a, const Failure& b) {
            return a.position < b.position;
        });
        std::string message = formatMessage("Unable to load image file %s", m_records[size_t(f.index)].path);
        if (f.outcome == Outcome::OutOfMemory)
            message += ": there is not enough memory";
        else if (!f.said.empty())
            message += ": " + f.said;
        return message;
    }

    std::vector<Record> m_records;
    std::vector<Plan> m_plans;
    std::string m_folder;
    RenderPage m_page;
    int m_threads = 0;

    // The batch being decoded. Set by start() before the threads run; read only while they do.
    CTavolDoc* m_doc = nullptr;
    std::vector<int> m_jobs;       // objects in the order they are decoded
    std::vector<int> m_unchecked;  // objects of the batch without a record
    std::vector<size_t> m_position; // each record's place in the batch
    std::vector<std::thread> m_workers;
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_stopping{false};
    size_t m_handedBack = 0; // user-interface thread only

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::vector<int> m_ready;
    std::vector<Failure> m_failures;
};

} // namespace

CompositionReader::Result::Result() = default;
CompositionReader::Result::Result(Result&&) noexcept = default;
CompositionReader::Result& CompositionReader::Result::operator=(Result&&) noexcept = default;
CompositionReader::Result::~Result() = default;

CompositionReader::Result CompositionReader::read(const std::string& path, double defaultWidth, double defaultHeight,
                                                  int threads, const PageSizeFor& renderOnly, bool deferPictures,
                                                  bool keepMissing)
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
                    renderOnly, true, deferPictures, keepMissing);
}

CompositionReader::Result CompositionReader::readText(std::string_view bytes, const std::string& folder,
                                                      const std::string& path, double defaultWidth,
                                                      double defaultHeight, int threads, const PageSizeFor& renderOnly,
                                                      bool enlarge, bool deferPictures, bool keepMissing)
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

    // Records: parsed until the first malformed one; nothing is reserved from the count itself.
    std::vector<Record> records;
    Parse firstBad = Parse::Ok;
    for (long long i = 0; i < count; ++i) {
        std::string_view line;
        Record record;
        const Parse parsed = in.readLine(line) ? parseRecord(line, record) : Parse::BadBeforePicture;
        if (parsed == Parse::BadBeforePicture) {
            firstBad = parsed;
            break;
        }
        records.push_back(std::move(record));
        if (parsed == Parse::BadAfterPicture) {
            firstBad = parsed;
            break;
        }
    }

    RenderPage page{0, 0, width, height, enlarge};
    const bool forRender = renderOnly && renderOnly(width, height, page.width, page.height) && page.width > 0 &&
                           page.height > 0;
    std::vector<std::unique_ptr<CDrawableImage>> objects;
    std::vector<Plan> plans;
    if (forRender) {
        // Only the headers now: the pictures are decoded while the page is drawn.
        for (size_t i = 0; i < records.size(); ++i) {
            plans.push_back(planPicture(records[i], folder, &page));
            if (!plans.back().readable && !keepMissing) {
                Result failed = refuse(Status::PictureMissing, notFound(records[i].path, plans.back().failure));
                failed.missingPicture = records[i].path;
                failed.missingReason = plans.back().failure;
                return failed;
            }
        }
    } else if (deferPictures) {
        // Headers only: each object knows its picture's true size and everything its record says,
        // and holds no pixels until the document has them decoded.
        for (const Record& r : records) {
            const Plan plan = planPicture(r, folder, nullptr);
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
                finish(*image, r, nullptr);
            objects.push_back(std::move(image));
        }
    } else {
        std::vector<Outcome> outcome;
        std::vector<std::string> failure;
        objects = loadPictures(records, folder, threads, outcome, failure);
        for (size_t i = 0; i < records.size(); ++i) {
            if (outcome[i] == Outcome::OutOfMemory)
                return refuse(Status::OutOfMemory, formatMessage("Cannot open the file %s.", path) +
                                                       "\nThere is not enough memory for the picture " + records[i].path + ".");
            if (outcome[i] != Outcome::Loaded && keepMissing)
                objects[i] = missingObject(records[i], folder, failure[i]);
            else if (outcome[i] != Outcome::Loaded)
                return refuse(Status::PictureMissing, notFound(records[i].path, failure[i]));
        }
    }
    if (firstBad != Parse::Ok)
        return refuse(Status::Malformed, malformed);

    // The "z order" line, then a permutation of 0..n-1.
    std::string_view zLine;
    in.readLine(zLine);
    if (count > 0 && in.failed())
        return refuse(Status::Malformed, malformed);
    std::vector<int> zorder;
    std::vector<char> seen(records.size(), 0);
    for (size_t i = 0; i < records.size(); ++i) {
        long long entry = 0;
        if (!in.readInteger(entry) || entry < 0 || entry >= (long long)records.size() || seen[size_t(entry)])
            return refuse(Status::Malformed, malformed);
        seen[size_t(entry)] = 1;
        zorder.push_back(int(entry));
    }

    // The paper colour follows the stacking order on two lines of its own; older files end there
    // or carry something else, which is ignored.
    if (!records.empty())
        in.skipLine(); // the rest of the order's last line
    std::string_view keyword, colour;
    if (in.readLine(keyword) && keyword == "background" && in.readLine(colour))
        parseColour(colour, result.background);

    if (forRender) {
        // Objects that know their place; their pictures come from the supply.
        for (size_t i = 0; i < records.size(); ++i) {
            const Record& r = records[i];
            if (!plans[i].readable) {
                objects.push_back(missingObject(r, folder, plans[i].failure));
                continue;
            }
            auto image = recordObject(r, folder);
            image->setForOneRender(true);
            objects.push_back(std::move(image));
        }
        result.pictures =
            std::make_unique<DeferredPictures>(std::move(records), std::move(plans), folder, page, threads);
    }
    for (const auto& image : objects) {
        image->m_paper_width = width;
        image->m_paper_height = height;
    }
    result.notAComposition = !startsWithNumber;
    result.paperWidth = width;
    result.paperHeight = height;
    result.objects = std::move(objects);
    result.zorder = std::move(zorder);
    return result;
}

} // namespace tavol
