#include "model/CompositionReader.h"

#include "model/DrawableImage.h"
#include "model/NumberText.h"
#include "model/PictureLoader.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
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
};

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
    const bool turned = r.quarterTurns % 2 == 1;
    const double tw = turned ? storedH : storedW, th = turned ? storedW : storedH;
    double shownW = tw, shownH = th;
    if (r.cropped) {
        const IntRect& c = r.crop;
        // A crop the library refuses shows the whole picture: decode it whole, as editing would.
        if (c.left < 0 || c.top < 0 || c.right > tw || c.bottom > th || c.width() < 1 || c.height() < 1)
            return false;
        shownW = c.width();
        shownH = c.height();
    }
    const IntRect s = onPage(page, r.position);
    const double scale = std::max(std::abs(double(s.width())) / shownW, std::abs(double(s.height())) / shownH);
    if (!(scale < 1))
        return false;
    const int needW = std::max(1, int(std::ceil(scale * tw))), needH = std::max(1, int(std::ceil(scale * th)));
    coverW = turned ? needH : needW;
    coverH = turned ? needW : needH;
    return true;
}

// Gives a loaded picture what its record says: place, quarter turns, crop (in the pixels of the
// picture as decoded: scale is how much smaller than its file it was decoded, across and down
// after the turns), rotation.
void finish(CDrawableImage& image, const Record& r, const PointD& scale, const RenderPage* page)
{
    image.m_position = r.position;
    image.ApplyQuarterTurns(r.quarterTurns);
    if (r.cropped) {
        auto scaled = [](int v, double f) { return f == 1 ? v : int(roundHalfUp(v * f)); };
        image.SetCrop(scaled(r.crop.left, scale.x), scaled(r.crop.top, scale.y), scaled(r.crop.right, scale.x),
                      scaled(r.crop.bottom, scale.y));
    } else {
        image.m_cropped = false; // the numbers are dropped
    }
    image.m_rotated = r.rotated;
    image.m_angle = r.angle;
    if (page) {
        // The resampling the render would do, done here on the decoding threads.
        const IntRect s = onPage(*page, r.position);
        image.ResampleShownPicture(std::abs(s.width()), std::abs(s.height()));
    }
}

// Decodes every picture of records[0, count) on up to `threads` threads and finishes each whose
// record is whole. Each object is touched by exactly one thread until all have joined.
std::vector<std::unique_ptr<CDrawableImage>> loadPictures(const std::vector<Record>& records, size_t count,
                                                          const std::string& folder, int threads,
                                                          const RenderPage* page, std::vector<char>& loaded)
{
    std::vector<std::unique_ptr<CDrawableImage>> objects(count);
    loaded.assign(count, 0);

    // Headers first: the size each picture will be decoded at. The largest go first, so that no
    // thread is left with a big picture while the others have finished.
    struct Plan {
        size_t index = 0;
        int storedW = 0, storedH = 0, coverW = 0, coverH = 0;
        bool reduce = false;
        double pixels = 0;
    };
    std::vector<Plan> plans(count);
    for (size_t i = 0; i < count; ++i) {
        Plan& plan = plans[i];
        plan.index = i;
        if (!PictureLoader::readSize(CDrawableImage::locate(records[i].path, folder), plan.storedW, plan.storedH,
                                     PictureLoader::Orientation::AsStored))
            continue; // fails again when loaded, with its message
        plan.reduce = page && coverSize(records[i], plan.storedW, plan.storedH, *page, plan.coverW, plan.coverH);
        plan.pixels = plan.reduce ? double(plan.coverW) * plan.coverH : double(plan.storedW) * plan.storedH;
    }
    std::stable_sort(plans.begin(), plans.end(), [](const Plan& a, const Plan& b) { return a.pixels > b.pixels; });

    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t k = next++; k < count; k = next++) {
            const Plan& plan = plans[k];
            const size_t i = plan.index;
            auto image = std::make_unique<CDrawableImage>();
            image->setForOneRender(page != nullptr);
            loaded[i] = image->LoadImageFile(records[i].path, folder, plan.reduce ? plan.coverW : 0,
                                             plan.reduce ? plan.coverH : 0)
                            ? 1
                            : 0;
            PointD scale{1, 1};
            if (plan.reduce && loaded[i]) {
                const double sx = double(image->image().getWidth()) / plan.storedW;
                const double sy = double(image->image().getHeight()) / plan.storedH;
                scale = records[i].quarterTurns % 2 == 1 ? PointD{sy, sx} : PointD{sx, sy};
            }
            // Turns and crops are picture work too: done here, beside the decoding, not after it.
            if (loaded[i] && records[i].tailValid)
                finish(*image, records[i], scale, page);
            objects[i] = std::move(image);
        }
    };
    unsigned n = threads > 0 ? unsigned(threads) : std::max(1u, std::thread::hardware_concurrency());
    n = unsigned(std::min<size_t>(n, count));
    if (n <= 1) {
        work();
        return objects;
    }
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back(work);
    for (auto& t : pool)
        t.join();
    return objects;
}

} // namespace

CompositionReader::Result CompositionReader::read(const std::string& path, double defaultWidth, double defaultHeight,
                                                  int threads, const PageSizeFor& renderOnly)
{
    Result result;
    const std::string malformed = formatMessage("File %s is not a valid composition", path);
    auto refuse = [&](Status status, const std::string& message) {
        Result failed;
        failed.status = status;
        failed.message = message;
        return failed;
    };

    std::string bytes;
    if (!FilePath::readAll(path, kMaxFileBytes, bytes))
        return refuse(Status::Malformed, malformed);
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
    if (outOfRange || !std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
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

    const std::string folder = FilePath::folderOf(FilePath::absolute(path));
    RenderPage page{0, 0, width, height};
    const bool forRender = renderOnly && renderOnly(width, height, page.width, page.height) && page.width > 0 &&
                           page.height > 0;
    std::vector<char> loaded;
    auto objects = loadPictures(records, records.size(), folder, threads, forRender ? &page : nullptr, loaded);
    for (size_t i = 0; i < records.size(); ++i) {
        if (!loaded[i])
            return refuse(Status::PictureMissing, formatMessage("Image %s was not found abort loading", records[i].path));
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

    for (size_t i = 0; i < records.size(); ++i) {
        CDrawableImage& image = *objects[i];
        image.m_paper_width = width;
        image.m_paper_height = height;
    }
    result.notAComposition = !startsWithNumber;
    result.paperWidth = width;
    result.paperHeight = height;
    result.objects = std::move(objects);
    result.zorder = std::move(zorder);
    return result;
}

} // namespace tavol
