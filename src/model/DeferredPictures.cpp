#include "model/DeferredPictures.h"

#include "model/DrawableImage.h"
#include "model/PictureLoader.h"
#include "model/TavolDoc.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tavol {

namespace {

// Whether what a record shows (its picture as drawn, turned and cropped: shownW x shownH) is
// resampled to its rectangle s on the page before it is drawn: always on a page of pixels; for a
// device that scales pictures itself only when it is larger than s across or down, so that it
// reaches the device at no more pixels than it prints at, nor at more than its own.
bool resampledTo(const ShownPage& page, const IntRect& s, double shownW, double shownH)
{
    return page.enlarge || shownW > std::abs(s.width()) || shownH > std::abs(s.height());
}

// The size, as the file stores the picture, that the record's picture must cover
// so that what the page shows of it (the crop, after the quarter turns) has at least as many
// pixels as its rectangle on the page. False when the whole picture is needed.
bool coverSize(const PictureRecord& r, int storedW, int storedH, const ShownPage& page, int& coverW, int& coverH)
{
    const IntRect s = onShownPage(page, r.position);
    return tavol::coverSize({r.quarterTurns, r.cropped, r.crop}, storedW, storedH, s.width(), s.height(), coverW,
                            coverH);
}

// Whether a rectangle on the page lies wholly on it: then what it shows is resampled to its size
// before it is drawn (never more than the page), else the surface scales only the part it shows.
bool wholeOnPage(const ShownPage& page, const IntRect& s)
{
    return std::min(s.left, s.right) >= 0 && std::min(s.top, s.bottom) >= 0 && std::max(s.left, s.right) <= page.width &&
           std::max(s.top, s.bottom) <= page.height;
}

} // namespace

void finishPicture(CDrawableImage& image, const PictureRecord& r, const ShownPage* page)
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
        const IntRect s = onShownPage(*page, r.position);
        const fipImage& shown = image.shownImage();
        if (wholeOnPage(*page, s) && resampledTo(*page, s, shown.getWidth(), shown.getHeight()))
            image.ResampleShownPicture(std::abs(s.width()), std::abs(s.height()));
    }
}

PicturePlan planPicture(const PictureRecord& r, const std::string& folder, const ShownPage* page)
{
    PicturePlan plan;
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
        const IntRect s = onShownPage(*page, r.position);
        if (wholeOnPage(*page, s)) {
            const double onPage = std::abs(double(s.width()) * s.height()) * 4;
            // Resampled to it, larger or not; or, left at its own size, never above it.
            plan.heldBytes = page->enlarge ? onPage : std::min(plan.heldBytes, onPage);
        }
    }
    return plan;
}

bool loadPicture(CDrawableImage& image, const PictureRecord& r, const PicturePlan& plan, const std::string& folder,
                 const ShownPage* page, const ColourConversion* printColours)
{
    image.setForOneRender(page != nullptr);
    if (!image.LoadImageFile(r.path, folder, plan.reduce ? plan.coverW : 0, plan.reduce ? plan.coverH : 0))
        return false;
    // Turns and crops are picture work too: done here, beside the decoding, not after it.
    if (r.tailValid)
        finishPicture(image, r, page);
    // And colours, on the pixels the page shows (a printer's when printing through its profile);
    // then sharpening, on the colours it prints in.
    if (page) {
        image.ConvertShownColours(printColours);
        image.SharpenShownPicture(page->sharpening);
    }
    return true;
}

DeferredPictures::DeferredPictures(std::vector<PictureRecord> records, std::vector<PicturePlan> plans,
                                   std::string folder, const ShownPage& page, int threads)
    : m_records(std::move(records)), m_plans(std::move(plans)), m_folder(std::move(folder)), m_page(page),
      m_runner(threads)
{
}

DeferredPictures::~DeferredPictures()
{
    stop();
}

std::vector<std::vector<int>> DeferredPictures::batches(const std::vector<int>& order) const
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

void DeferredPictures::start(CTavolDoc& doc, const std::vector<int>& batch)
{
    stop();
    m_doc = &doc;
    std::vector<int> jobs;
    m_unchecked.clear();
    for (const int index : batch) {
        if (index >= 0 && size_t(index) < m_records.size() && index < doc.page().getObjectCount() &&
            m_plans[size_t(index)].readable)
            jobs.push_back(index);
        else
            m_unchecked.push_back(index); // nothing to decode: handed back as it is
    }
    // The largest first: no thread is left alone with a big picture at the end.
    std::stable_sort(jobs.begin(), jobs.end(), [&](int a, int b) {
        return m_plans[size_t(a)].pixels > m_plans[size_t(b)].pixels;
    });
    m_position.assign(m_records.size(), 0);
    for (size_t k = 0; k < batch.size(); ++k)
        if (batch[k] >= 0 && size_t(batch[k]) < m_records.size())
            m_position[size_t(batch[k])] = k;
    m_jobs = jobs.size();
    m_ready.clear();
    m_failures.clear();
    m_handedBack = 0;
    m_here.clear();
    for (const int index : jobs) {
        // No thread to be had: wait() decodes the rest itself, in the same order.
        if (!m_here.empty() || !m_runner.add([this, index](const std::atomic<bool>&) { decode(index); }))
            m_here.push_back(index);
    }
    std::reverse(m_here.begin(), m_here.end()); // taken from the back
}

bool DeferredPictures::wait(CTavolDoc&, std::vector<int>& ready, std::string& failure)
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
        if (m_handedBack == m_jobs)
            return true;
        if (!m_here.empty()) {
            const int index = m_here.back();
            m_here.pop_back();
            lock.unlock();
            decode(index);
            lock.lock();
            continue;
        }
        m_changed.wait(lock);
    }
}

void DeferredPictures::stop()
{
    m_runner.cancel();
    m_here.clear();
}

void DeferredPictures::release(CTavolDoc& doc, const std::vector<int>& objects)
{
    for (const int index : objects)
        if (index >= 0 && index < doc.page().getObjectCount() && doc.page().objectAt(index)->GetType() == "image")
            static_cast<CDrawableImage&>(*doc.page().objectAt(index)).ReleasePictures();
}

void DeferredPictures::convertInto(std::shared_ptr<const ColourConversion> colours)
{
    stop(); // no job of a batch reads it while it changes
    m_print_colours = std::move(colours);
}

void DeferredPictures::decode(int i)
{
    auto& image = static_cast<CDrawableImage&>(*m_doc->page().objectAt(i));
    PictureOutcome outcome = PictureOutcome::Loaded;
    std::string said;
    try {
        if (!loadPicture(image, m_records[size_t(i)], m_plans[size_t(i)], m_folder, &m_page, m_print_colours.get())) {
            outcome = PictureOutcome::Unreadable;
            said = image.loadFailure();
        }
    } catch (const std::bad_alloc&) {
        image.ReleasePictures();
        outcome = PictureOutcome::OutOfMemory;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (outcome == PictureOutcome::Loaded)
            m_ready.push_back(i);
        else
            m_failures.push_back({m_position[size_t(i)], i, outcome, std::move(said)});
    }
    m_changed.notify_all();
}

std::string DeferredPictures::failureMessage() const
{
    const Failure& f = *std::min_element(m_failures.begin(), m_failures.end(), [](const Failure& a, const Failure& b) {
        return a.position < b.position;
    });
    std::string message = formatMessage("Unable to load image file %s", m_records[size_t(f.index)].path);
    if (f.outcome == PictureOutcome::OutOfMemory)
        message += ": there is not enough memory";
    else if (!f.said.empty())
        message += ": " + f.said;
    return message;
}

} // namespace tavol
