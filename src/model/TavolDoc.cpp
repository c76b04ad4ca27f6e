/*
 * Holds a composition as pages of drawable objects (pictures and text), the page being shown, the
 * undo history, and the decoding of pictures for the shown page off this thread. Every edit that
 * should be undoable runs between beginChange, which snapshots the document, and commitChange,
 * which builds a CompositionStep from that snapshot and the present state; objects and pages taken
 * out meanwhile are parked in the open change so the step can own and restore them.
 * requestPictures queues a decode for each picture of the current page and records it in
 * m_decoding by serial; when PictureJobs reports results, collectPictures matches them back to
 * objects, and leaving a page gives its copies back. Opening adopts what CompositionReader
 * returns; saving checks every picture path, writes through CompositionWriter, renames the
 * pictures to match the file, and takes a file stamp that later tells whether the file changed on
 * disk.
 */
#include "model/TavolDoc.h"

#include "model/CompositionReader.h"
#include "model/CompositionStep.h"
#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/DrawableText.h"
#include "model/CaptionTemplate.h"
#include "platform/PhotoMetadata.h"
#include "platform/TextPainter.h"
#include "model/PictureCover.h"
#include "model/PictureJobs.h"
#include "model/PictureLoader.h"
#include "model/PictureSupply.h"
#include "platform/ClosingState.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"

#include <algorithm>
#include <sys/stat.h>
#include <new>

namespace tavol {

// The change between beginChange and commitChange: the snapshot taken at the start, and the
// objects and pages removed since, owned here until commitChange hands them to the step.
struct CTavolDoc::OpenChange {
    CompositionStep::Snapshot before;
    std::vector<std::unique_ptr<CDrawableObject>> removed;
    std::vector<std::unique_ptr<Page>> removedPages;
};

// Starts with one empty page; putPages, adopt and deleteAllObjects likewise leave at least one
// page behind.
CTavolDoc::CTavolDoc(MessageService& messages) : CDocument(messages)
{
    m_pages.push_back(std::make_unique<Page>());
}

CTavolDoc::~CTavolDoc()
{
    // The steps hold objects and name the document: they go before the rest of it.
    m_history.clear();
}

// Only clearing the flag touches the history, marking its present step as the clean one; setting
// it leaves the history as it is.
void CTavolDoc::setChanged(bool changed)
{
    m_changed = changed;
    if (!changed)
        m_history.setClean();
}

// A second call while a change is open does nothing, so the open change keeps its first snapshot
// and a nested operation becomes part of the outer step.
void CTavolDoc::beginChange()
{
    if (m_change)
        return;
    m_change = std::make_unique<OpenChange>();
    m_change->before = CompositionStep::take(*this);
}

// The open change is moved out first, so m_change is null afterwards whether or not a step comes
// of it; false when no change was open or between gives no step.
bool CTavolDoc::commitChange(const QString& text, int mergeId)
{
    if (!m_change)
        return false;
    const std::unique_ptr<OpenChange> change = std::move(m_change);
    std::unique_ptr<CompositionStep> step = CompositionStep::between(
        change->before, *this, std::move(change->removed), std::move(change->removedPages), text);
    if (!step)
        return false;
    step->setMergeId(mergeId);
    // The history is handed the raw pointer and takes it over from here.
    m_history.push(step.release());
    return true;
}

// An out-of-range index gives nullptr and changes nothing; otherwise ownership of the object
// passes to the caller.
std::unique_ptr<CDrawableObject> CTavolDoc::releaseObjectFrom(Page& page, int index)
{
    if (index < 0 || index >= page.getObjectCount())
        return nullptr;
    // Its job is forgotten and its m_decoding entry erased, so a result that still comes in finds
    // no pending entry and is skipped by collectPictures; m_first_pending drops with each erased
    // entry whose first flag is set.
    if (page.objectAt(index)->GetType() == "image") {
        // A picture still being decoded is asked for again if it comes back.
        const uint64_t serial = static_cast<const CDrawableImage&>(*page.objectAt(index)).serial();
        if (m_jobs)
            m_jobs->forget(serial);
        if (const auto pending = m_decoding.find(serial); pending != m_decoding.end()) {
            if (pending->second.first)
                --m_first_pending;
            m_decoding.erase(pending);
        }
    }
    return page.release(index);
}

// A null object is ignored. prepare gives it the paper size and message service before it goes on
// the page.
void CTavolDoc::insertObjectInto(Page& page, int index, std::unique_ptr<CDrawableObject> object)
{
    if (!object)
        return;
    prepare(*object);
    // A picture put on a page not shown gives its copies back, as every page left does.
    if (&page != &this->page() && m_shown_page && object->GetType() == "image")
        static_cast<CDrawableImage&>(*object).ReleasePictures();
    page.insert(index, std::move(object));
    // Only the current page is looked at, so a picture put on another page is not queued here.
    requestPictures();
}

// Compares pointers, so it finds the very page object; -1 when that page is no longer in m_pages.
int CTavolDoc::pageIndexOf(const Page* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].get() == page)
            return int(i);
    return -1;
}

void CTavolDoc::pagesChanged()
{
    if (m_pages_handler)
        m_pages_handler();
}

// The same bookkeeping as releaseObjectFrom for each picture of the page: job forgotten, pending
// entry erased, first count kept in step, then its copies released.
void CTavolDoc::releasePagePictures(Page& page)
{
    if (!m_shown_page)
        return; // decoded whole as read: there is no getting them back
    for (const auto& object : page.objects()) {
        if (object->GetType() != "image")
            continue;
        auto& image = static_cast<CDrawableImage&>(*object);
        if (m_jobs)
            m_jobs->forget(image.serial());
        if (const auto pending = m_decoding.find(image.serial()); pending != m_decoding.end()) {
            if (pending->second.first)
                --m_first_pending;
            m_decoding.erase(pending);
        }
        image.ReleasePictures();
    }
}

// Out-of-range indexes are clamped: with 3 pages, 7 becomes 2 and -1 becomes 0. Choosing the page
// already shown does nothing, not even the notification.
void CTavolDoc::setCurrentPage(int index)
{
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == m_current)
        return;
    // Done before m_current changes, while page() still names the page being left; the new page's
    // pictures are asked for only after.
    releasePagePictures(page());
    m_current = index;
    requestPictures();
    pagesChanged();
}

// Leaves the document with no pages and m_current 0 until putPages gives pages back.
std::vector<std::unique_ptr<Page>> CTavolDoc::takePages()
{
    std::vector<std::unique_ptr<Page>> pages = std::move(m_pages);
    m_pages.clear();
    m_current = 0;
    return pages;
}

// An empty list gets one empty page; current is clamped as in setCurrentPage.
void CTavolDoc::putPages(std::vector<std::unique_ptr<Page>> pages, int current, const Page* shownBefore)
{
    m_pages = std::move(pages);
    if (m_pages.empty())
        m_pages.push_back(std::make_unique<Page>());
    m_current = std::clamp(current, 0, pageCount() - 1);
    // shownBefore is the page shown before the swap: if it is still in the list but no longer
    // current, its copies are given back; if it is gone, nothing is done for it.
    if (shownBefore && shownBefore != &page())
        if (const int left = pageIndexOf(shownBefore); left >= 0)
            releasePagePictures(*m_pages[size_t(left)]);
    requestPictures();
}

// The caller's change runs in its own step only when no change is open; pagesChanged is called in
// either case, after the commit.
void CTavolDoc::inOneStep(const char* text, const std::function<void()>& change)
{
    // Inside a change already open (a layout adding pages), the operation is part of its step.
    const bool own = !m_change;
    if (own)
        beginChange();
    change();
    if (own)
        commitChange(QString::fromLatin1(text));
    pagesChanged();
}

void CTavolDoc::newPage()
{
    inOneStep("New page", [&] {
        // Inserted just after the current page: with current 0 of pages A, B the list becomes A,
        // new, B, and setCurrentPage moves to the new page, releasing A's copies.
        m_pages.insert(m_pages.begin() + m_current + 1, std::make_unique<Page>());
        setCurrentPage(m_current + 1);
    });
}

void CTavolDoc::duplicatePage()
{
    inOneStep("Duplicate page", [&] {
        // Each clone is prepared and added in the source's object order, so the source's z-order
        // list fits the copy's indexes unchanged.
        auto copy = std::make_unique<Page>();
        const Page& from = page();
        for (const auto& object : from.objects()) {
            std::unique_ptr<CDrawableObject> twin = object->clone();
            prepare(*twin);
            copy->addOnTop(twin);
        }
        copy->setZOrder(from.getZOrder());
        m_pages.insert(m_pages.begin() + m_current + 1, std::move(copy));
        setCurrentPage(m_current + 1);
    });
}

// An index outside the pages gives false and no step; every valid index gives one step, whichever
// branch runs.
bool CTavolDoc::deletePage(int index)
{
    if (index < 0 || index >= pageCount())
        return false;
    inOneStep("Delete page", [&] {
        // The only page is kept and emptied instead; with a change open, deleteObject parks each
        // object in m_change->removed, from the top index down.
        if (pageCount() == 1) {
            while (page().getObjectCount() > 0)
                deleteObject(page().getObjectCount() - 1);
        } else {
            const bool shown = index == m_current;
            if (shown)
                releasePagePictures(page());
            // m_change is open here: inOneStep either opened it or joined one already open.
            std::unique_ptr<Page> gone = std::move(m_pages[size_t(index)]);
            m_pages.erase(m_pages.begin() + index);
            m_change->removedPages.push_back(std::move(gone)); // for the step to bring back
            // With pages A, B, C and current 2, deleting 2 leaves current 2 past the end, so it
            // becomes 1; deleting 0 shifts current from 2 to 1; deleting 1 with current 0 leaves
            // it at 0.
            if (index < m_current || m_current >= pageCount())
                --m_current;
            m_current = std::clamp(m_current, 0, pageCount() - 1);
            if (shown)
                requestPictures();
        }
    });
    return true;
}

// from must name a page; to is clamped, and moving a page onto its own place gives false without a
// step.
bool CTavolDoc::movePage(int from, int to)
{
    if (from < 0 || from >= pageCount())
        return false;
    to = std::clamp(to, 0, pageCount() - 1);
    if (from == to)
        return false;
    inOneStep("Move page", [&] {
        const Page* shown = &page();
        std::unique_ptr<Page> moved = std::move(m_pages[size_t(from)]);
        m_pages.erase(m_pages.begin() + from);
        m_pages.insert(m_pages.begin() + to, std::move(moved));
        // The page shown stays shown: with pages A, B, C, D, current 1 (B), moving 0 to 3 gives B,
        // C, D, A and current 0.
        m_current = pageIndexOf(shown);
    });
    return true;
}

// The object must be on the current page and the target another page; it lands on top of the
// target's objects and, not being on the shown page, gives its copies back.
bool CTavolDoc::moveObjectToPage(int index, int target)
{
    if (index < 0 || index >= page().getObjectCount() || target < 0 || target >= pageCount() || target == m_current)
        return false;
    inOneStep("Move to page", [&] {
        std::unique_ptr<CDrawableObject> object = releaseObject(index);
        Page& to = pageAt(target);
        insertObjectInto(to, to.getObjectCount(), std::move(object));
    });
    return true;
}

// Numbers objects across all pages in page order: with pages of 3 and 2 objects, number 4 is page
// 1, index 1 (4 − 3). Out of range gives false, page and index untouched.
bool CTavolDoc::locate(int number, int& page, int& index) const
{
    if (number < 0)
        return false;
    for (int p = 0; p < pageCount(); ++p) {
        const int count = pageAt(p).getObjectCount();
        if (number < count) {
            page = p;
            index = number;
            return true;
        }
        number -= count;
    }
    return false;
}

int CTavolDoc::compositionObjectCount() const
{
    int count = 0;
    for (const auto& p : m_pages)
        count += p->getObjectCount();
    return count;
}

const CDrawableObject* CTavolDoc::compositionObject(int number) const
{
    int p = 0, i = 0;
    return locate(number, p, i) ? pageAt(p).objectAt(i) : nullptr;
}

// Numbers as locate does, so each number can be given back to relinkPictures.
std::vector<int> CTavolDoc::missingPictures() const
{
    std::vector<int> missing;
    int number = 0;
    for (const auto& p : m_pages)
        for (const auto& object : p->objects()) {
            if (object->GetType() == "image" && static_cast<const CDrawableImage&>(*object).isMissing())
                missing.push_back(number);
            ++number;
        }
    return missing;
}

// found pairs a composition number with a path; entries that are not missing pictures are skipped.
// All headers are read before anything changes, and the replacements go in as one step.
bool CTavolDoc::relinkPictures(const std::vector<std::pair<int, std::string>>& found, const QString& text,
                               std::vector<std::string>* failures)
{
    // Headers first, so that a file that turns out unreadable changes nothing.
    std::vector<std::pair<int, std::unique_ptr<CDrawableImage>>> replacements;
    for (const auto& [index, path] : found) {
        const CDrawableObject* object = compositionObject(index);
        if (!object || object->GetType() != "image")
            continue;
        const auto& missing = static_cast<const CDrawableImage&>(*object);
        if (!missing.isMissing())
            continue;
        const std::string absolute = FilePath::absolute(path);
        int w = 0, h = 0;
        std::string why;
        // The pixel count is worked in double so that a header with huge sides is refused rather
        // than overflowing int.
        if (!PictureLoader::readSize(absolute, w, h, PictureLoader::Orientation::AsStored, &why) || w <= 0 || h <= 0 ||
            double(w) * h > PictureLoader::kMaxPixels) {
            if (failures)
                failures->push_back(formatMessage("Unable to load image file %s", absolute) + (why.empty() ? "" : ": " + why));
            continue;
        }
        // Named as the record named it: relative to the composition's folder when it was, where
        // a relative path reaches the file; else as saving names it (relative when it lies in the
        // composition's folder or below it).
        const std::string& folder = missing.relativeTo();
        // The record had no folder: the replacement is named relative to the composition's folder
        // when the composition has a file, else keeps the absolute path.
        if (folder.empty()) {
            auto found = missing.relinked(absolute, {}, w, h);
            // The composition's own file: as the framework names it, else the one last opened or saved.
            const std::string& file = GetPathName().empty() ? m_file_stamp.path : GetPathName();
            if (!file.empty()) {
                const std::string ours = FilePath::folderOf(FilePath::absolute(file));
                found->Rename(CompositionWriter::pathFor(*found, ours), ours);
            }
            replacements.emplace_back(index, std::move(found));
        } else {
            // The record had a folder: the new path is made relative to that same folder.
            replacements.emplace_back(index, missing.relinked(FilePath::relativeTo(folder, absolute), folder, w, h));
        }
        // Without the size the crop was made on, its pixels may now be another part of the photo.
        if (failures && missing.m_cropped && (missing.formerWidth() <= 0 || missing.formerHeight() <= 0))
            failures->push_back(formatMessage("The crop of %s is kept as it was, in pixels: the size of the picture "
                                              "it was made on is not known. Check that it shows the right part.",
                                              absolute));
    }
    // Nothing could be relinked: no change is opened and no step is made.
    if (replacements.empty())
        return false;
    beginChange();
    // Releasing and inserting disturb each page's z-order; it is saved here and put back
    // afterwards.
    std::vector<std::vector<int>> orders;
    for (const auto& p : m_pages)
        orders.push_back(p->getZOrder());
    // locate stays right across the loop: each replacement goes back at the index its placeholder
    // left, so no page's count changes.
    for (auto& [number, replacement] : replacements) {
        int p = 0, index = 0;
        if (!locate(number, p, index))
            continue;
        // Kept, pictures and all, for the step that can bring it back.
        m_change->removed.push_back(releaseObjectFrom(pageAt(p), index));
        insertObjectInto(pageAt(p), index, std::move(replacement));
    }
    // Each found picture stands where its placeholder stood.
    for (size_t p = 0; p < m_pages.size(); ++p)
        m_pages[p]->setZOrder(orders[p]);
    requestPictures();
    return commitChange(text);
}

// Called after the history moves the document; both handlers hear of it.
void CTavolDoc::historyApplied()
{
    pagesChanged();
    if (m_pictures_handler)
        m_pictures_handler();
}

// The base class is asked first; on its refusal nothing here is reset.
bool CTavolDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    m_changed = false;
    m_history.clear();
    m_file_stamp = {};
    return true;
}

void CTavolDoc::prepare(CDrawableObject& object)
{
    object.m_paper_width = m_paper_width;
    object.m_paper_height = m_paper_height;
    object.setMessageService(&messages());
}

// An out-of-range index is told through the message service and gives nullptr.
CDrawableObject* CTavolDoc::getObject(int index)
{
    if (index < 0 || index >= page().getObjectCount()) {
        messages().showMessage("Problem in CTavolDoc::getObject");
        return nullptr;
    }
    return page().objectAt(index);
}

bool CTavolDoc::addImage(const std::string& path, std::string* failure)
{
    // A failure is given back through failure when the caller passes it, and shown as a message
    // only when not.
    const auto report = [this, failure](const std::string& text) {
        if (failure)
            *failure = text;
        else
            messages().showMessage(text);
    };
    try {
        auto image = std::make_unique<CDrawableImage>();
        prepare(*image);
        // With pages shown or headers only wanted, just the header is read here; otherwise the
        // whole picture is decoded upright now.
        if (m_shown_page || m_headers_only) {
            // The header tells the true size and the orientation tag, all the place needs; the
            // pixels, if any are wanted, are decoded off this thread.
            int storedW = 0, storedH = 0, tagTurns = 0;
            std::string said;
            const std::string location = CDrawableImage::locate(path, FilePath::absolute("."));
            if (!PictureLoader::readSize(location, storedW, storedH, PictureLoader::Orientation::AsStored, &said,
                                         nullptr, &tagTurns) ||
                storedW <= 0 || storedH <= 0 || double(storedW) * storedH > PictureLoader::kMaxPixels) {
                // A header that gave a positive size but no reason is taken to have failed the
                // pixel limit, and says so.
                if (said.empty() && storedW > 0 && storedH > 0)
                    said = PictureLoader::kTooLarge;
                report(formatMessage("Unable to load image file %s", path) + (said.empty() ? "" : "\n" + said));
                return false;
            }
            // Named against the current folder, as the header above was read.
            image->Rename(path, FilePath::absolute("."));
            image->setStoredSize(storedW, storedH);
            image->ApplyQuarterTurns(tagTurns);
        } else if (!image->LoadImageFileUpright(path)) {
            const std::string& said = image->loadFailure();
            report(formatMessage("Unable to load image file %s", path) + (said.empty() ? "" : "\n" + said));
            return false;
        }
        // Only once the picture is fully set up is it positioned, marked uncropped and put on top;
        // nothing is added on any failure path.
        image->InitPosition();
        image->m_cropped = false;
        std::unique_ptr<CDrawableObject> added = std::move(image);
        page().addOnTop(added);
        requestPictures();
        return true;
    } catch (const std::bad_alloc&) {
        // Nothing was added: the document is as it was.
        report(formatMessage("Unable to load image file %s", path) + "\n" + kNotEnoughMemory);
        return false;
    }
}

void CTavolDoc::duplicateObject(int index)
{
    if (index < 0 || index >= page().getObjectCount())
        return;
    // A text copy is only offset by kPasteOffset on both axes; its size and paper size come with
    // the clone.
    if (page().objectAt(index)->GetType() == "text") {
        // Words keep their box; the copy lies a little aside, where it can be seen and taken.
        std::unique_ptr<CDrawableObject> copy = page().objectAt(index)->clone();
        CDrawableObject& added = *copy;
        page().addOnTop(copy);
        added.MoveBy(kPasteOffset, kPasteOffset);
        return;
    }
    if (page().objectAt(index)->GetType() != "image")
        return;
    // A picture copy is copied as it is, then placed afresh with its original ratio; other object
    // types are not duplicated.
    std::unique_ptr<CDrawableObject> copy =
        std::make_unique<CDrawableImage>(static_cast<const CDrawableImage&>(*page().objectAt(index)));
    auto& added = static_cast<CDrawableImage&>(*copy);
    page().addOnTop(copy);
    added.InitPosition();
    added.OriginalRatio();
    if (!added.hasPicture())
        requestPictures(); // a copy of a picture still being decoded gets its own
}

// Returns the new object's index, the last one on the page, since added objects go on top.
int CTavolDoc::addText(const std::string& text, const TextStyle& style)
{
    auto object = std::make_unique<CDrawableText>();
    object->m_text = CDrawableText::cleaned(text);
    object->m_style = style;
    object->m_style.clampSize();
    prepare(*object);
    object->InitPosition();
    std::unique_ptr<CDrawableObject> added = std::move(object);
    page().addOnTop(added);
    return page().getObjectCount() - 1;
}

// Inside an open change the object is parked for the step. Outside one, the last object of the
// only page clears the whole composition; any other is released and destroyed here.
void CTavolDoc::deleteObject(int index)
{
    if (page().getObjectCount() == 0) {
        messages().showMessage("Error in CTavolDoc::deleteObject");
        return;
    }
    if (index < 0 || index >= page().getObjectCount())
        return;
    if (m_change) {
        // Kept, pictures and all, for the step that can bring it back.
        m_change->removed.push_back(releaseObject(index));
        return;
    }
    if (page().getObjectCount() == 1 && pageCount() == 1) {
        deleteAllObjects();
        return;
    }
    releaseObject(index);
}

// Clears everything about the composition, history included, and leaves one empty page, current 0.
void CTavolDoc::deleteAllObjects()
{
    // The order matters: the supply goes first, then the open change and the history, whose steps
    // own objects, then the jobs, whose decodes are dropped, not awaited.
    m_picture_supply.reset(); // first: no decoding thread may outlive the objects it fills
    m_change.reset();
    m_history.clear(); // its steps hold objects of the composition that goes
    m_jobs.reset();           // the decodes under way are given up, not waited for
    m_decoding.clear();
    m_undecodable.clear();
    m_first_total = m_first_pending = 0;
    m_pages.clear();
    m_pages.push_back(std::make_unique<Page>());
    m_current = 0;
}

// Sets the size on every object of every page, not just the shown one.
void CTavolDoc::setPaperSize(double width, double height)
{
    m_paper_width = width;
    m_paper_height = height;
    for (const auto& p : m_pages)
        for (auto& object : p->objects()) {
            object->m_paper_width = width;
            object->m_paper_height = height;
        }
}

void CTavolDoc::changePaperSize(double width, double height, bool placeAnew)
{
    // The fit is worked out from the old paper size, so it must come before setPaperSize
    // overwrites it.
    const PaperFit fit = fitPaper(m_paper_width, m_paper_height, width, height);
    setPaperSize(width, height);
    if (placeAnew) {
        initAllPositions();
        return;
    }
    for (const auto& p : m_pages)
        for (auto& object : p->objects())
            object->m_position = fittedRect(object->m_position, fit);
}

void CTavolDoc::initAllPositions()
{
    for (const auto& p : m_pages)
        for (auto& object : p->objects())
            object->InitPosition();
}

void CTavolDoc::setFullResolution(bool full)
{
    for (const auto& p : m_pages)
        for (auto& object : p->objects())
            object->m_full_resolution = full;
}

// deleteAllObjects resets m_picture_supply, so the new supply is taken only after it.
void CTavolDoc::adopt(double paperWidth, double paperHeight, std::vector<CompositionReader::ReadPage> pages,
                      std::unique_ptr<PictureSupply> pictures, int current)
{
    deleteAllObjects();
    m_picture_supply = std::move(pictures);
    m_paper_width = paperWidth;
    m_paper_height = paperHeight;
    m_pages.clear();
    for (auto& read : pages) {
        std::vector<std::unique_ptr<CDrawableObject>> adopted;
        adopted.reserve(read.objects.size());
        // Every read object is prepared with the new paper size before its page takes it along
        // with its z-order.
        for (auto& object : read.objects) {
            prepare(*object);
            adopted.push_back(std::move(object));
        }
        m_pages.push_back(std::make_unique<Page>());
        m_pages.back()->adopt(std::move(adopted), std::move(read.zorder));
    }
    if (m_pages.empty())
        m_pages.push_back(std::make_unique<Page>());
    m_current = std::clamp(current, 0, pageCount() - 1);
}

// The present composition is cleared before the base class even tries, so a failed open leaves an
// empty document.
bool CTavolDoc::OnOpenDocument(const std::string& path)
{
    deleteAllObjects();
    if (!CDocument::OnOpenDocument(path)) {
        m_open_result = OpenResult::CannotOpen;
        return false;
    }
    CompositionReader::Result read;
    try {
        read = CompositionReader::read(path, m_paper_width, m_paper_height, m_load_threads, m_render_only,
                                       (m_shown_page || m_headers_only) && !m_render_only, m_keep_missing,
                                       m_render_page, m_render_sharpening);
    } catch (const std::bad_alloc&) {
        // Running out of memory while reading is reported as the reader's own OutOfMemory status
        // would be.
        read = {};
        read.status = CompositionReader::Status::OutOfMemory;
        read.message = formatMessage("Cannot open the file %s.", path) + "\n" + kNotEnoughMemory;
    }
    if (read.status != CompositionReader::Status::Ok) {
        messages().showMessage(read.message);
        switch (read.status) {
        case CompositionReader::Status::Malformed: m_open_result = OpenResult::Malformed; break;
        case CompositionReader::Status::OutOfMemory: m_open_result = OpenResult::OutOfMemory; break;
        // Every failing status other than Malformed and OutOfMemory counts as a missing picture.
        default: m_open_result = OpenResult::PictureMissing; break;
        }
        return false;
    }
    m_file_stamp = FileStamp::of(FilePath::absolute(path));
    adopt(read.paperWidth, read.paperHeight, std::move(read.pages), std::move(read.pictures),
          m_render_only ? m_render_page : 0);
    m_background_color = read.background;
    m_header = read.header;
    m_footer = read.footer;
    // -1 here; no other use of it is in this code.
    m_numbering_first = -1;
    // The reader's notes and the font notes are joined into one message, one per line.
    std::vector<std::string> notes = std::move(read.notes);
    for (const std::string& note : fontNotes())
        notes.push_back(note);
    if (!notes.empty()) {
        std::string told;
        for (const std::string& note : notes)
            told += (told.empty() ? "" : "\n") + note;
        messages().showMessage(told);
    }
    m_changed = false;
    m_history.clear();
    m_open_result = OpenResult::Opened;
    m_opened_foreign_file = read.notAComposition;
    // m_decoding was emptied by adopt, so what requestPictures queues now are exactly the first
    // page's pictures, all counted and flagged as first.
    if (m_shown_page && !m_render_only) {
        requestPictures();
        m_first_total = m_first_pending = int(m_decoding.size());
        for (auto& [serial, decoding] : m_decoding)
            decoding.first = true;
    }
    pagesChanged();
    return true;
}

// Without a picture the fields are left empty; a missing picture or a template that needs no photo
// data reads no file.
std::string CTavolDoc::wordsFor(const std::string& templ, int pageIndex, const CDrawableImage* picture) const
{
    CaptionFields fields;
    if (picture) {
        const std::string path = picture->location();
        // A caption of names and pages opens no file; one that asks what the photo says reads it
        // once, whatever the number of pages and repaints that show it.
        if (!captionNeedsMetadata(templ) || picture->isMissing()) {
            fields = captionFieldsOf(path, PhotoMetadata{});
        } else {
            // The fields read from a photo are kept by path in m_caption_fields, so each file is
            // read at most once per document.
            auto known = m_caption_fields.find(path);
            if (known == m_caption_fields.end())
                known = m_caption_fields.emplace(path, captionFieldsOf(path, readPhotoMetadata(path))).first;
            fields = known->second;
        }
    }
    return expandCaption(templ, fields, pageNumber(pageIndex), pagesInAll());
}

std::string CTavolDoc::captionWords(const CDrawableImage& picture, int pageIndex) const
{
    return wordsFor(picture.m_caption.templ, pageIndex, &picture);
}

// Each family is noted once, in order of first use, from header, footer, text objects and picture
// captions; only families that TextPainter replaces give a note.
std::vector<std::string> CTavolDoc::fontNotes() const
{
    std::vector<std::string> families;
    auto note = [&](const TextStyle& style) {
        if (std::find(families.begin(), families.end(), style.family) == families.end())
            families.push_back(style.family);
    };
    if (m_header.present())
        note(m_header.style);
    if (m_footer.present())
        note(m_footer.style);
    for (const auto& page : m_pages)
        for (const auto& object : page->objects()) {
            if (object->GetType() == "text")
                note(static_cast<const CDrawableText&>(*object).m_style);
            else if (object->GetType() == "image" && static_cast<const CDrawableImage&>(*object).m_caption.present())
                note(static_cast<const CDrawableImage&>(*object).m_caption.style);
        }
    std::vector<std::string> notes;
    for (const std::string& family : families) {
        const std::string used = TextPainter::familyInUse(family);
        if (used != family)
            notes.push_back("The font \"" + family + "\" is not on this computer; \"" + used +
                            "\" is used in its place. The composition keeps asking for \"" + family + "\".");
    }
    return notes;
}

// Made on first use with m_load_threads threads; its done handler takes in the results and tells
// the pictures handler only when collectPictures reports a change.
PictureJobs& CTavolDoc::jobs()
{
    if (!m_jobs) {
        m_jobs = std::make_unique<PictureJobs>(m_load_threads);
        m_jobs->setDoneHandler([this] {
            if (collectPictures() && m_pictures_handler)
                m_pictures_handler();
        });
    }
    return *m_jobs;
}

// Zero by zero when pages are not shown or the shown page has no positive size; coverSize refusing
// also gives zeros.
void CTavolDoc::coverForShownPage(const CDrawableImage& image, int& coverWidth, int& coverHeight) const
{
    coverWidth = coverHeight = 0;
    ShownPage page{0, 0, m_paper_width, m_paper_height};
    if (!m_shown_page || !m_shown_page(m_paper_width, m_paper_height, page.width, page.height) || page.width <= 0 ||
        page.height <= 0)
        return;
    const IntRect s = onShownPage(page, image.m_position);
    double w = std::abs(double(s.width())), h = std::abs(double(s.height()));
    // A picture placed small is still held large enough to be enlarged a little without
    // waiting, and to give its display copy (which turned pictures are drawn from) in full.
    constexpr double kLeast = CDrawableImage::kDisplaySize;
    // Scaled up keeping its shape: a 200 by 100 placement becomes kDisplaySize by half that; a
    // placement of zero size becomes kDisplaySize square.
    if (const double longer = std::max(w, h); longer < kLeast) {
        const double f = longer > 0 ? kLeast / longer : 0;
        w = f > 0 ? w * f : kLeast;
        h = f > 0 ? h * f : kLeast;
    }
    const int q = image.quarterTurns();
    // The size as stored in the file: for an odd number of quarter turns, true width and height
    // swap.
    const int storedW = q % 2 ? image.trueHeight() : image.trueWidth();
    const int storedH = q % 2 ? image.trueWidth() : image.trueHeight();
    if (!coverSize({q, image.m_cropped, image.m_crop_rect}, storedW, storedH, w, h, coverWidth, coverHeight))
        coverWidth = coverHeight = 0;
}

void CTavolDoc::requestPictures()
{
    if (!m_shown_page)
        return; // pictures are decoded as they are read
    for (const auto& object : page().objects()) {
        if (object->GetType() != "image")
            continue;
        const auto& image = static_cast<const CDrawableImage&>(*object);
        // Skipped: pictures that have pixels, that are missing, already on their way, or already
        // failed once.
        if (image.hasPicture() || image.isMissing() || m_decoding.count(image.serial()) ||
            m_undecodable.count(image.serial()))
            continue;
        PictureJobs::Job job;
        job.object = image.serial();
        job.location = image.location();
        job.quarterTurns = image.quarterTurns();
        coverForShownPage(image, job.coverWidth, job.coverHeight);
        // The entry records the pixel count asked for; collectPictures compares results against
        // it.
        m_decoding[job.object] = {double(job.coverWidth) * job.coverHeight, false};
        jobs().add(std::move(job));
    }
}

// Only for a picture on the current page, pages shown, not missing or failed, and only when
// wantsSharperCopy asks for a larger cover.
void CTavolDoc::requestSharperCopy(int index, double width, double height)
{
    if (index < 0 || index >= page().getObjectCount() || page().objectAt(index)->GetType() != "image" || !m_shown_page)
        return;
    const auto& image = static_cast<const CDrawableImage&>(*page().objectAt(index));
    PictureJobs::Job job;
    if (image.isMissing() || m_undecodable.count(image.serial()) ||
        !image.wantsSharperCopy(width, height, job.coverWidth, job.coverHeight))
        return;
    // A cover width of 0 asks for the full size, counted as 1e300 pixels for comparing, but
    // recorded as 0 in m_decoding as collectPictures reckons it.
    const double pixels = job.coverWidth == 0 ? 1e300 : double(job.coverWidth) * job.coverHeight;
    if (const auto pending = m_decoding.find(image.serial()); pending != m_decoding.end()) {
        const double asked = pending->second.pixels == 0 ? 1e300 : pending->second.pixels;
        if (asked >= pixels)
            return; // as sharp a copy is on its way
    }
    job.object = image.serial();
    job.location = image.location();
    job.quarterTurns = image.quarterTurns();
    job.sharper = true;
    // A first-page request keeps its first flag when a sharper copy replaces it.
    const bool first = m_decoding.count(job.object) && m_decoding[job.object].first;
    m_decoding[job.object] = {job.coverWidth == 0 ? 0 : pixels, first};
    jobs().add(std::move(job));
}

size_t CTavolDoc::picturesDecoding() const
{
    return m_jobs ? m_jobs->outstanding() : 0;
}

bool CTavolDoc::collectPictures()
{
    if (!m_jobs)
        return false;
    bool changed = false;
    // Told once the results are all taken in: a message box runs the event loop, which may bring
    // another result for the same picture and change what this loop is walking.
    std::vector<std::string> failures;
    // Each result is matched by serial across all pages, not only the current one.
    for (PictureJobs::Done& done : m_jobs->take()) {
        CDrawableImage* image = nullptr;
        for (const auto& p : m_pages)
            for (const auto& object : p->objects())
                if (object->GetType() == "image" && static_cast<CDrawableImage&>(*object).serial() == done.job.object)
                    image = static_cast<CDrawableImage*>(object.get());
        const auto pending = m_decoding.find(done.job.object);
        if (!image || pending == m_decoding.end())
            continue; // deleted meanwhile
        // Only the copy last asked for ends the wait; an earlier, smaller one is still taken.
        const double pixels = done.job.coverWidth == 0 ? 0 : double(done.job.coverWidth) * done.job.coverHeight;
        // Asked for 800×600, then 1600×1200: the entry holds 1920000, so the 480000-pixel result
        // is adopted but leaves the entry waiting for the larger one.
        const bool last = pending->second.pixels == pixels;
        if (done.decoded && done.copy && done.display &&
            image->adoptCopy(*done.copy, *done.display, done.job.quarterTurns, done.storedWidth, done.storedHeight)) {
            changed = true;
        } else if (done.decoded && !image->hasPicture()) {
            done.decoded = false;
            done.reason = "The picture's size has changed since the composition was laid out with it.";
        }
        if (!done.decoded) {
            // The file changed or went since: what is on the page stays, the record is kept.
            m_undecodable.insert(done.job.object);
            const std::string& path = image->m_file_name;
            failures.push_back(formatMessage("Unable to load image file %s", path) +
                               (done.reason.empty() ? "" : "\n" + done.reason));
            changed = true;
        }
        // A first-page picture stops counting once it shows something or has failed.
        if (pending->second.first && (image->hasPicture() || !done.decoded)) {
            pending->second.first = false;
            --m_first_pending;
        }
        if (last || !done.decoded)
            m_decoding.erase(pending);
    }
    for (const std::string& failure : failures)
        messages().showMessage(failure);
    return changed;
}

// Another owner's pending edit is finished before this one takes its place; the same owner simply
// replaces its own.
void CTavolDoc::setPendingEdit(const void* owner, std::function<void()> finish)
{
    if (m_pending_owner && m_pending_owner != owner)
        finishPendingEdit();
    m_pending_owner = owner;
    m_pending_finish = std::move(finish);
}

// Only the owner that set it can clear it, so a late call from a former owner does nothing.
void CTavolDoc::clearPendingEdit(const void* owner)
{
    if (m_pending_owner != owner)
        return;
    m_pending_owner = nullptr;
    m_pending_finish = nullptr;
}

void CTavolDoc::finishPendingEdit()
{
    // Taken out first: finishing clears it, and may be asked again meanwhile.
    std::function<void()> finish = std::move(m_pending_finish);
    m_pending_finish = nullptr;
    m_pending_owner = nullptr;
    if (finish)
        finish();
}

bool CTavolDoc::OnSaveDocument(const std::string& path)
{
    finishPendingEdit();
    // Refuse before anything is written: a path the format cannot hold would break the file.
    const std::string folder = FilePath::folderOf(FilePath::absolute(path));
    // Every picture on every page is checked, with the path as it would be written for this file's
    // folder.
    for (const auto& p : m_pages)
    for (const auto& object : p->objects()) {
        if (object->GetType() != "image")
            continue;
        const auto& image = static_cast<const CDrawableImage&>(*object);
        if (!CompositionWriter::storablePath(CompositionWriter::pathFor(image, folder))) {
            // Named in full: the part the file would hold may be relative to it.
            messages().showMessage(formatMessage(
                "The picture path %s cannot be stored in a composition file: it contains \"|\" or a line break.",
                FilePath::absolute(image.location())));
            return false;
        }
    }
    if (!CDocument::OnSaveDocument(path))
        return false;
    std::string error;
    if (!CompositionWriter::write(*this, path, error)) {
        messages().showMessage(formatMessage("Unable to save composition file %s", path) + ": " + error);
        return false;
    }
    // The pictures are now named as the file just written names them.
    for (const auto& p : m_pages)
    for (auto& object : p->objects()) {
        if (object->GetType() != "image")
            continue;
        auto& image = static_cast<CDrawableImage&>(*object);
        image.Rename(CompositionWriter::pathFor(image, folder), folder);
    }
    // Also marks the history clean at this step.
    setChanged(false);
    m_opened_foreign_file = false;
    m_file_stamp = FileStamp::of(FilePath::absolute(path));
    return true;
}

// A file that cannot be stat'ed gives a stamp with an empty path. The time is taken in nanoseconds
// from st_mtim.
CTavolDoc::FileStamp CTavolDoc::FileStamp::of(const std::string& path)
{
    FileStamp stamp;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.path = path;
    stamp.size = (long long)st.st_size;
    stamp.modified = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.inode = (unsigned long long)st.st_ino;
    return stamp;
}

// Only the file last opened or saved is compared; any other path, or no stamp, counts as
// unchanged.
bool CTavolDoc::changedOnDisk(const std::string& path) const
{
    const std::string absolute = FilePath::absolute(path);
    if (m_file_stamp.path.empty() || absolute != m_file_stamp.path)
        return false;
    const FileStamp now = FileStamp::of(absolute);
    // Gone is not changed: saving writes it anew and loses nobody's work.
    return !now.path.empty() && (now.size != m_file_stamp.size || now.modified != m_file_stamp.modified ||
                                 now.inode != m_file_stamp.inode);
}

bool CTavolDoc::OnCloseDocument()
{
    finishPendingEdit();
    // When everything is closing, no question is asked here.
    const bool closingAll = m_closing && m_closing->isClosingAll();
    if (!closingAll && getChanged()) {
        // Yes closes without saving; Save saves first (asking for a name when there is none) and
        // closes only once the composition is safely written.
        const MessageAnswer answer =
            messages().showMessage("Composition have been changed, quit anyway ?",
                                   m_save ? MessageButtons::YesNoSave : MessageButtons::YesNo, "Confirmation");
        // Save closes only when m_save exists and reports success; of the other answers only Yes
        // closes.
        if (answer == MessageAnswer::Save ? !(m_save && m_save()) : answer != MessageAnswer::Yes)
            return false;
    }
    return CDocument::OnCloseDocument();
}

} // namespace tavol
