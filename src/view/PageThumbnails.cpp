#include "view/PageThumbnails.h"

#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "output/ImageGeneration.h"
#include "output/OutputRendering.h"
#include "output/RenderOnlyDocument.h"
#include "platform/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace tavol {

namespace {

// While the page shown waits for its pictures, the thumbnails wait too; they look again this often.
constexpr int kRetryMs = 250;

// A page the one-render path could not draw: its paper, so that the list still shows a page.
QImage blankPaper(QSize size, COLORREF colour)
{
    QImage paper(size, QImage::Format_RGB32);
    paper.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    return paper;
}

} // namespace

// One page on its way through the drawing thread: handed over whole when the thread starts and
// taken back when it is done; neither side touches it meanwhile.
struct PageThumbnails::Job {
    std::unique_ptr<CTavolDoc> copy; // the page alone, opened for one render
    std::string text;                // the page as written when the copy was made
    COLORREF paper = 0xffffff;
    QSize size;
    QImage image;
};

PageThumbnails::PageThumbnails(CTavolDoc& document, QSize box, QObject* parent)
    : QObject(parent), m_document(document), m_box(box)
{
    m_update.setSingleShot(true);
    m_update.setInterval(0);
    connect(&m_update, &QTimer::timeout, this, &PageThumbnails::update);
}

PageThumbnails::~PageThumbnails()
{
    if (m_thread.joinable())
        m_thread.join();
}

QImage PageThumbnails::thumbnail(int index) const
{
    return index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].image : QImage();
}

QSize PageThumbnails::thumbnailSize() const
{
    const double W = m_document.getPaperWidth(), H = m_document.getPaperHeight();
    if (!(W > 0) || !(H > 0))
        return m_box;
    // The paper's shape fitted into the box, at least a pixel each way.
    if (W / H >= double(m_box.width()) / m_box.height())
        return {m_box.width(), std::max(1, int(std::lround(m_box.width() * H / W)))};
    return {std::max(1, int(std::lround(m_box.height() * W / H))), m_box.height()};
}

void PageThumbnails::refresh()
{
    m_update.start();
}

int PageThumbnails::pending() const
{
    int stale = 0;
    for (int i = 0; i < m_document.pageCount() && size_t(i) < m_entries.size(); ++i)
        if (!m_entries[size_t(i)].complete || m_entries[size_t(i)].text != m_texts[size_t(i)])
            ++stale;
    if (size_t(m_document.pageCount()) > m_entries.size())
        stale += m_document.pageCount() - int(m_entries.size());
    // A refresh asked for may find more.
    return m_update.isActive() ? std::max(1, stale) : stale;
}

void PageThumbnails::remap()
{
    // Each page takes the thumbnail drawn of the same text, wherever that page stood; a page
    // without one keeps the one its place showed until it is drawn anew.
    std::vector<std::string> texts;
    texts.reserve(size_t(m_document.pageCount()));
    for (int i = 0; i < m_document.pageCount(); ++i)
        texts.push_back(CompositionWriter::text(m_document, "/", true, i));
    std::unordered_multimap<std::string, size_t> byText;
    for (size_t j = 0; j < m_entries.size(); ++j)
        byText.emplace(m_entries[j].text, j);
    std::vector<char> used(m_entries.size(), 0);
    std::vector<Entry> entries(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        auto [first, last] = byText.equal_range(texts[i]);
        for (auto it = first; it != last; ++it)
            if (!used[it->second]) {
                used[it->second] = 1;
                entries[i] = m_entries[it->second];
                break;
            }
    }
    for (size_t i = 0; i < texts.size(); ++i)
        if (entries[i].image.isNull() && i < m_entries.size() && !used[i]) {
            entries[i] = m_entries[i];
            entries[i].complete = false; // shown until redrawn
        }
    m_entries = std::move(entries);
    m_texts = std::move(texts);
}

void PageThumbnails::update()
{
    remap();
    const int shown = m_document.currentPage();
    if (m_document.picturesLoading() > 0 || m_document.picturesDecoding() > 0) {
        // The page shown is still getting its pictures: its thumbnail waits for them rather than
        // take the time of their decoding, drawn again at every arrival.
        if (!m_waiting) {
            m_waiting = true;
            QTimer::singleShot(kRetryMs, this, [this] {
                m_waiting = false;
                refresh();
            });
        }
    } else if (size_t(shown) < m_entries.size() &&
               !(m_entries[size_t(shown)].complete && !m_entries[size_t(shown)].image.isNull() &&
                 m_entries[size_t(shown)].text == m_texts[size_t(shown)])) {
        // A page drawn whole whose text is unchanged looks the same at this size: a sharper copy
        // arriving, or a step undone and redone back to it, draws nothing again.
        bool complete = false;
        QImage image = drawShownPage(complete);
        if (!image.isNull())
            m_entries[size_t(shown)] = {m_texts[size_t(shown)], std::move(image), complete};
    }
    emit changed();
    if (!m_job)
        startNext();
}

QImage PageThumbnails::drawShownPage(bool& complete)
{
    const QSize size = thumbnailSize();
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    Page& page = m_document.page();
    // Drawing maps every picture onto the thumbnail; the page view's mapping is put back after,
    // so that what it measures and asks for stays its own.
    struct Mapping {
        IntRect pageRect;
        PageRect region;
    };
    std::vector<Mapping> mappings;
    mappings.reserve(size_t(page.getObjectCount()));
    complete = true;
    for (const auto& object : page.objects()) {
        mappings.push_back({object->m_page_rect, object->m_page_region});
        if (object->GetType() == "image") {
            const auto& picture = static_cast<const CDrawableImage&>(*object);
            complete = complete && (picture.hasPicture() || picture.isMissing());
        }
    }
    {
        Surface surface(image);
        surface.setFilteredPictures(true);
        surface.FillSolidRect({0, 0, size.width(), size.height()}, m_document.getBackgroundColor());
        renderComposition(m_document, surface, {0, 0, size.width() - 1, size.height() - 1}, RenderOverlay{});
    }
    for (size_t k = 0; k < mappings.size(); ++k) {
        CDrawableObject& object = *page.objects()[k];
        object.m_page_rect = mappings[k].pageRect;
        object.m_page_region = mappings[k].region;
        object.UpdateScreenRect();
    }
    return image;
}

bool PageThumbnails::startNext()
{
    // The page shown comes first: nothing else is decoded while its pictures are.
    if (m_document.picturesLoading() > 0 || m_document.picturesDecoding() > 0) {
        QTimer::singleShot(kRetryMs, this, [this] {
            if (!m_job && !m_update.isActive())
                startNext();
        });
        return false;
    }
    // The stale page nearest the page shown.
    const int shown = m_document.currentPage(), count = int(m_entries.size());
    int next = -1;
    for (int distance = 1; distance < count && next < 0; ++distance)
        for (int index : {shown + distance, shown - distance})
            if (index >= 0 && index < count && index != shown &&
                (!m_entries[size_t(index)].complete || m_entries[size_t(index)].text != m_texts[size_t(index)])) {
                next = index;
                break;
            }
    if (next < 0) {
        emit allDrawn();
        return false;
    }
    auto job = std::make_shared<Job>();
    job->text = m_texts[size_t(next)];
    job->paper = m_document.getBackgroundColor();
    job->size = thumbnailSize();
    std::string failure;
    job->copy = RenderOnlyDocument::open(m_document, RenderOnlyDocument::fixedPage({job->size.width(), job->size.height()}),
                                         true, failure, next);
    m_job = job;
    if (!job->copy) {
        // Told nowhere: the page itself says what is wrong once it is shown. Its paper stands in.
        job->image = blankPaper(job->size, job->paper);
        QTimer::singleShot(0, this, &PageThumbnails::jobDone);
        return true;
    }
    m_thread = std::thread([this, job] {
        std::string reason;
        job->image = renderPage(*job->copy, {job->size.width(), job->size.height()}, &reason);
        if (job->image.isNull())
            job->image = blankPaper(job->size, job->paper);
        QMetaObject::invokeMethod(this, &PageThumbnails::jobDone, Qt::QueuedConnection);
    });
    return true;
}

void PageThumbnails::jobDone()
{
    if (m_thread.joinable())
        m_thread.join();
    std::shared_ptr<Job> job = std::move(m_job);
    if (!job)
        return;
    job->copy.reset(); // made on this thread, let go on it
    remap();
    // Every page written as the drawn one was gets its picture (a duplicate draws once).
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_texts[i] == job->text && int(i) != m_document.currentPage())
            m_entries[i] = {job->text, job->image, true};
    emit changed();
    startNext();
}

} // namespace tavol
