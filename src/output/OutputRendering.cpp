#include "output/OutputRendering.h"

#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/PictureSupply.h"
#include "model/TavolDoc.h"
#include "output/Bleed.h"
#include "platform/Surface.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tavol {

void preparePageMapping(const CTavolDoc& doc, CDrawableObject& object, const IntRect& pageRect)
{
    object.m_page_rect = pageRect;
    object.m_page_region = {0, doc.getPaperHeight(), 0, doc.getPaperWidth()};
    object.m_paper_colour = doc.getBackgroundColor();
}

void fillCaptionWords(const CTavolDoc& doc, CDrawableObject& object)
{
    if (object.GetType() != "image")
        return;
    auto& image = static_cast<CDrawableImage&>(object);
    if (image.m_caption.present())
        image.m_caption_text = doc.captionWords(image, doc.currentPage());
}

IntRect drawnReach(CDrawableObject& object, int margin)
{
    object.UpdateScreenRect();
    const IntRect r = PageToScreen(object.m_page_rect, object.m_page_region, object.drawnExtent());
    double left = std::min(r.left, r.right), right = std::max(r.left, r.right);
    double top = std::min(r.top, r.bottom), bottom = std::max(r.top, r.bottom);
    if (object.m_rotated && object.m_angle != 0) {
        // Turned by any angle about the centre of its rectangle, what it draws stays within the
        // circle about that centre through the farthest corner.
        const IntRect& own = object.m_screen_rect;
        const double cx = (own.left + own.right) / 2.0, cy = (own.top + own.bottom) / 2.0;
        const double reachX = std::max(std::fabs(left - cx), std::fabs(right - cx));
        const double reachY = std::max(std::fabs(top - cy), std::fabs(bottom - cy));
        const double radius = std::hypot(reachX, reachY) + 1;
        left = cx - radius;
        right = cx + radius;
        top = cy - radius;
        bottom = cy + radius;
    }
    auto clamped = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    return {clamped(std::floor(left) - margin), clamped(std::floor(top) - margin), clamped(std::ceil(right) + margin),
            clamped(std::ceil(bottom) + margin)};
}

std::vector<IntRect> paintHandles(Surface& surface, const CDrawableObject& object, bool rotateMode)
{
    std::vector<IntRect> rects(object.m_handles.size());
    if (rotateMode) {
        surface.CreatePen(2, RGB(0, 0, 0));
        for (size_t i = 0; i < rects.size() && i < 4; ++i) {
            const IntPoint& h = object.m_handles[i];
            rects[i] = {h.x - 8, h.y - 8, h.x + 8, h.y + 8};
            surface.Ellipse(rects[i]);
        }
    } else {
        for (size_t i = 0; i < rects.size(); ++i) {
            const IntPoint& h = object.m_handles[i];
            rects[i] = {h.x - 6, h.y - 6, h.x + 6, h.y + 6};
            surface.FillSolidRect(rects[i], RGB(0, 0, 0));
        }
    }
    return rects;
}

namespace {

// How many of the lowest pictures still to be drawn may be drawn before those below them.
constexpr size_t kWindow = 64;

// Room around a picture's rectangle that drawing it can reach: the filter's reach and the
// selected picture's handles (16-pixel circles on its corners).
constexpr int kReach = 12;

// The surface pixels that drawing an object (and its handles) can touch.
IntRect reach(CDrawableObject& object)
{
    return drawnReach(object, kReach);
}

// The composition's header and footer on the page shown, each part in its third of the line.
void drawHeaderAndFooter(CTavolDoc& doc, Surface& surface, const IntRect& pageRect)
{
    for (const bool foot : {false, true}) {
        const HeaderFooter& marks = foot ? doc.footer() : doc.header();
        for (int which = 0; which < 3 && marks.present(); ++which) {
            if (marks.part(which).empty())
                continue;
            CDrawableText part;
            part.m_paper_width = doc.getPaperWidth();
            part.m_paper_height = doc.getPaperHeight();
            preparePageMapping(doc, part, pageRect);
            part.m_position = marks.box(which, doc.getPaperWidth(), doc.getPaperHeight(), foot);
            part.m_style = marks.style;
            part.m_style.align = which == 0 ? TextAlign::Left : which == 1 ? TextAlign::Centre : TextAlign::Right;
            part.m_text = doc.wordsFor(marks.part(which), doc.currentPage(), nullptr);
            part.Draw(surface);
        }
    }
}

bool overlap(const IntRect& a, const IntRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool hasWords(const CDrawableObject& object)
{
    if (object.GetType() == "text")
        return true;
    return object.GetType() == "image" && static_cast<const CDrawableImage&>(object).m_caption.present();
}

// For each object of the page shown, whether it has words and nothing above it in the stacking
// order may touch what it draws.
std::vector<char> wordsOnTop(CTavolDoc& doc, const IntRect& pageRect)
{
    Page& page = doc.page();
    std::vector<char> apart(size_t(page.getObjectCount()), 0);
    std::vector<IntRect> above;
    for (const int index : page.getZOrder()) {
        if (index < 0 || index >= page.getObjectCount())
            continue;
        CDrawableObject& object = *page.objectAt(index);
        preparePageMapping(doc, object, pageRect);
        const IntRect r = reach(object);
        if (hasWords(object))
            apart[size_t(index)] =
                std::none_of(above.begin(), above.end(), [&](const IntRect& a) { return overlap(a, r); });
        above.push_back(r);
    }
    return apart;
}

// Draws a picture that touches the paper's edge enlarged past it and cut to its bleed, then its
// caption where it always is; false, drawing nothing, for an object that does not bleed (not a
// picture with pixels, turned by an angle, or touching no edge).
bool drawBled(const CTavolDoc& doc, Surface& surface, const IntRect& pageRect, CDrawableObject& object, double bleed)
{
    if (object.GetType() != "image" || (object.m_rotated && object.m_angle != 0))
        return false;
    auto& image = static_cast<CDrawableImage&>(object);
    if (image.isMissing())
        return false;
    const auto extended = Bleed::extend(image.m_position, doc.getPaperWidth(), doc.getPaperHeight(), bleed);
    if (!extended)
        return false;
    const IntRect clip = PageToScreen(pageRect, image.m_page_region, extended->clip);
    const PageRect own = image.m_position;
    std::string words;
    std::swap(words, image.m_caption_text);
    image.m_position = extended->drawn;
    QPainter& painter = surface.painter();
    painter.save();
    painter.setClipRect(QRect(QPoint(std::min(clip.left, clip.right), std::min(clip.top, clip.bottom)),
                              QSize(std::abs(clip.width()), std::abs(clip.height()))),
                        Qt::IntersectClip);
    image.Draw(surface);
    painter.restore();
    image.m_position = own;
    image.m_caption_text = std::move(words);
    image.UpdateScreenRect();
    image.DrawCaption(surface);
    return true;
}

} // namespace

void drawWordsApart(CTavolDoc& doc, Surface& surface, const IntRect& pageRect)
{
    const std::vector<char> apart = wordsOnTop(doc, pageRect);
    const std::vector<int>& order = doc.page().getZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (*it < 0 || size_t(*it) >= apart.size() || !apart[size_t(*it)])
            continue;
        CDrawableObject& object = *doc.page().objectAt(*it);
        preparePageMapping(doc, object, pageRect);
        if (object.GetType() == "text") {
            object.Draw(surface);
        } else {
            fillCaptionWords(doc, object);
            static_cast<CDrawableImage&>(object).DrawCaption(surface);
        }
    }
    drawHeaderAndFooter(doc, surface, pageRect);
}

std::vector<IntRect> renderComposition(CTavolDoc& doc, Surface& surface, const IntRect& pageRect,
                                       const RenderOverlay& overlay, const RenderSteps& steps)
{
    bool started = false; // the paper is painted
    auto startDrawing = [&] {
        if (!started && steps.beforePictures)
            steps.beforePictures();
        started = true;
    };
    std::vector<IntRect> handles;
    std::vector<int> bottomFirst;
    const std::vector<int>& order = doc.page().getZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (*it != overlay.skipped && *it >= 0 && *it < doc.page().getObjectCount())
            bottomFirst.push_back(*it);
    const std::vector<char> apart = overlay.wordsApart ? wordsOnTop(doc, pageRect) : std::vector<char>{};
    auto draw = [&](int index) {
        CDrawableObject& object = *doc.page().objectAt(index);
        preparePageMapping(doc, object, pageRect);
        const bool wordsLeft = size_t(index) < apart.size() && apart[size_t(index)];
        if (object.GetType() == "image") {
            // A caption drawn apart is left out of the picture.
            if (wordsLeft)
                static_cast<CDrawableImage&>(object).m_caption_text.clear();
            else
                fillCaptionWords(doc, object);
        } else if (wordsLeft) {
            return; // a text box drawn apart
        }
        if (overlay.bleed > 0 && drawBled(doc, surface, pageRect, object, overlay.bleed))
            return;
        object.Draw(surface);
        if (index == overlay.selected)
            handles = paintHandles(surface, object, overlay.rotateMode);
    };

    // A composition opened for one render has its pictures decoded batch by batch as it is drawn.
    PictureSupply* supply = doc.pictureSupply();
    if (!supply) {
        startDrawing();
        for (const int index : bottomFirst)
            draw(index);
    } else {
        // Within a batch a picture is drawn as soon as it is decoded and no picture below it that
        // it may cover is still to come, so that drawing and decoding go on side by side, and each
        // picture is freed once drawn. Where what is drawn lies is known before any picture is.
        std::vector<IntRect> reaches(bottomFirst.size());
        for (size_t p = 0; p < bottomFirst.size(); ++p) {
            preparePageMapping(doc, *doc.page().objectAt(bottomFirst[p]), pageRect);
            reaches[p] = reach(*doc.page().objectAt(bottomFirst[p]));
        }
        std::vector<char> drawn(bottomFirst.size(), 0), ready(bottomFirst.size(), 0);
        std::vector<size_t> positionOf(size_t(doc.page().getObjectCount()), 0);
        for (size_t p = 0; p < bottomFirst.size(); ++p)
            positionOf[size_t(bottomFirst[p])] = p;
        const std::vector<std::vector<int>> batches = supply->batches(bottomFirst);
        // However the drawing ends (memory can run out on the way), no decoding thread outlives it
        // and the pictures of the batch are freed.
        struct Stopper {
            PictureSupply& supply;
            CTavolDoc& doc;
            const std::vector<int>* batch = nullptr;
            ~Stopper()
            {
                supply.stop();
                if (batch)
                    supply.release(doc, *batch);
            }
        } stopper{*supply, doc};
        size_t first = 0; // the first position of the batch
        for (const std::vector<int>& batch : batches) {
            stopper.batch = &batch;
            supply->start(doc, batch);
            startDrawing(); // while the first pictures are decoded
            const size_t end = first + batch.size();
            size_t lowest = first; // the lowest picture of the batch still to be drawn
            // Draws every decoded picture that nothing below it still to come may be covered by,
            // looking at the lowest kWindow pictures still to be drawn, so that a batch of
            // thousands costs no more per picture than one of a few.
            auto drawWhatCan = [&] {
                for (bool more = true; more;) {
                    more = false;
                    size_t seen = 0;
                    for (size_t p = lowest; p < end && seen < kWindow; ++p) {
                        if (drawn[p])
                            continue;
                        ++seen;
                        if (!ready[p])
                            continue;
                        bool covered = false;
                        for (size_t q = lowest; q < p && !covered; ++q)
                            covered = !drawn[q] && overlap(reaches[q], reaches[p]);
                        if (covered)
                            continue;
                        draw(bottomFirst[p]);
                        drawn[p] = 1;
                        supply->release(doc, {bottomFirst[p]});
                        more = true;
                    }
                    while (lowest < end && drawn[lowest])
                        ++lowest;
                }
            };
            while (lowest < end) {
                // Nothing more can be drawn before more pictures are decoded: the lowest one still
                // to be drawn is not.
                std::vector<int> decoded;
                std::string failure;
                if (!supply->wait(doc, decoded, failure) || decoded.empty()) {
                    surface.fail(failure.empty() ? "A picture of the composition was not decoded." : failure);
                    return handles;
                }
                for (const int index : decoded)
                    ready[positionOf[size_t(index)]] = 1;
                drawWhatCan();
            }
            supply->stop();
            stopper.batch = nullptr;
            first = end;
        }
        startDrawing(); // a page without pictures
    }
    if (!overlay.wordsApart)
        drawHeaderAndFooter(doc, surface, pageRect);
    if (overlay.printFrame) {
        surface.CreatePen(1, RGB(0, 0, 0));
        surface.MoveTo(pageRect.left, pageRect.top);
        surface.LineTo(pageRect.right, pageRect.top);
        surface.LineTo(pageRect.right, pageRect.bottom);
        surface.LineTo(pageRect.left, pageRect.bottom);
        surface.LineTo(pageRect.left, pageRect.top);
    }
    return handles;
}

} // namespace tavol
