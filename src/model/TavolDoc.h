#pragma once

#include "model/CompositionReader.h"
#include "model/DrawableObject.h"
#include "model/CaptionTemplate.h"
#include "model/HeaderFooter.h"
#include "model/Page.h"
#include "model/TextStyle.h"
#include "platform/Document.h"
#include "platform/Rect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QUndoStack>

namespace tavol {

class CDrawableImage;
class ClosingState;
class CompositionStep;
class PictureJobs;
class PictureSupply;

// One open composition: its pages (each with its objects and their stacking order, see Page), the
// page shown (the current one), the paper size and colour its pages share, its undo history, the
// decoding of its pictures and whether it changed since it was created, opened or saved.
// Everything that walks the pictures of the page being edited goes through page(); changes that
// the history or the decoding must know of (adding, deleting, relinking, the page operations) are
// the document's.
//
// Only the current page's pictures are decoded when the document decodes in the background: a
// page left gives its copies back, so memory follows the page shown, not the length of the book.
//
// Invariants: there is always at least one page and the current index names one of them; every
// object carries the document's paper size. The document holds no selection and notifies no view
// except through its handlers.
// User-interface thread only.
class CTavolDoc : public CDocument {
public:
    static constexpr double kDefaultPaperWidth = 29.7;
    static constexpr double kDefaultPaperHeight = 21.0;
    // The largest paper side taken anywhere (dialog, command line, composition files), in cm:
    // ten metres is beyond any printer's roll, and keeps every page-to-pixel mapping finite.
    static constexpr double kMaxPaperSide = 1000.0;
    // The smallest paper side taken anywhere, in cm: pictures are placed in the middle half of the
    // paper and keep their proportions, so a paper of a hair's width squeezes every one of them to
    // nothing; a centimetre is smaller than any label yet leaves them a size.
    static constexpr double kMinPaperSide = 1.0;
    // A paper size the program can lay out: both sides finite, at least kMinPaperSide and at
    // most kMaxPaperSide (NaN fails both comparisons).
    static bool isSanePaperSize(double width, double height)
    {
        return width >= kMinPaperSide && height >= kMinPaperSide && width <= kMaxPaperSide &&
               height <= kMaxPaperSide;
    }

    // How the last OnOpenDocument ended.
    enum class OpenResult { Opened, CannotOpen, Malformed, PictureMissing, OutOfMemory };

    explicit CTavolDoc(MessageService& messages);
    ~CTavolDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    bool OnSaveDocument(const std::string& path) override;
    // Asks before closing a changed composition, unless the application already asked once for
    // all of them. False when the user keeps it open.
    bool OnCloseDocument() override;

    void setClosingState(const ClosingState* closing) { m_closing = closing; }
    // How the composition is saved when closing asks and the user chooses Save (the desktop's
    // Save, which asks for a name when there is none); true once it is written. Without it,
    // closing offers only Yes and No.
    void setSaveHandler(std::function<bool()> save) { m_save = std::move(save); }
    // Threads that decode pictures while a composition opens; 0 means one per core.
    void setLoadThreads(int threads) { m_load_threads = threads; }
    // For a document opened only to be rendered once (the command line): pictures are decoded
    // no larger than the page of this size shows them, for page renderPage only (the current page
    // once opened; the others are empty), each sharpened for paper by sharpening once resampled.
    // Such a document is not for editing.
    void setRenderOnly(CompositionReader::PageSizeFor pageSize, int renderPage = 0, const UnsharpMask& sharpening = {})
    {
        m_render_only = std::move(pageSize);
        m_render_page = renderPage;
        m_render_sharpening = sharpening;
    }
    // Opening keeps a picture that cannot be read as a missing object (a placeholder holding its
    // record) instead of refusing the composition.
    void setKeepMissing(bool keep) { m_keep_missing = keep; }
    // Whether the file at path, the one this composition was last opened from or saved to, has
    // changed since (another window or program saved over it). False for any other path, and for
    // a file that is gone.
    bool changedOnDisk(const std::string& path) const;
    // Every object of every page, numbered in page order (the first page's first): how the
    // missing pictures of the whole composition are named, wherever their page. Null for a
    // number out of range.
    int compositionObjectCount() const;
    const CDrawableObject* compositionObject(int number) const;
    CDrawableObject* compositionObject(int number)
    {
        return const_cast<CDrawableObject*>(static_cast<const CTavolDoc&>(*this).compositionObject(number));
    }
    // The numbers (see compositionObject) of the missing pictures, in the order of the file.
    std::vector<int> missingPictures() const;
    // Each missing picture (its number, see compositionObject) found at a file (path as the user or a search gave it): one
    // undo step named text that puts the picture of that file in the missing one's place, in the
    // same place of the stacking order, keeping its place, crop and turn (see
    // CDrawableImage::relinked). A file whose picture cannot be read is left out and named in
    // failures (one line each, with why); so is a cropped picture whose crop stays in its pixels
    // because the size it was made on is not known. A file in the composition's folder or below
    // it is named relative to it. False when nothing was relinked.
    bool relinkPictures(const std::vector<std::pair<int, std::string>>& found, const QString& text,
                        std::vector<std::string>* failures = nullptr);
    // For a document edited on a screen: the size in device pixels of the page the pictures are
    // held for (the page fitted to the screen). Each picture is then decoded only as large as that
    // page shows it, on decoding threads of the document's own: opening shows every object at once
    // and its picture once decoded (picturesArrived tells when), adding decodes a reduced copy,
    // and a view that shows a picture larger asks for a sharper one (requestSharperCopy).
    // Without it (the command line, most tests) pictures are decoded whole as the file is read.
    void setShownPage(CompositionReader::PageSizeFor pageSize) { m_shown_page = std::move(pageSize); }
    bool decodesInBackground() const { return bool(m_shown_page); }
    // Called on the user-interface thread once decoded pictures were taken into their objects or
    // a picture could not be decoded (already reported), and once a step of the history was
    // undone or redone: every view of the composition repaints.
    void setPicturesHandler(std::function<void()> handler) { m_pictures_handler = std::move(handler); }
    // Takes the pictures decoded since the last call into their objects and reports those that
    // could not be; true when an object changed. The decoding threads' calls come here.
    bool collectPictures();
    // Pictures of the composition as opened still being decoded, and how many it has in all.
    int picturesLoading() const { return m_first_pending; }
    int picturesToLoad() const { return m_first_total; }
    // Pictures asked of the decoding threads whose results are not taken in yet.
    size_t picturesDecoding() const;
    // A view draws object index at width x height device pixels: when its copy holds fewer, a
    // sharper one is decoded in the background (once; the view repaints when it is there).
    void requestSharperCopy(int index, double width, double height);
    OpenResult lastOpenResult() const { return m_open_result; }
    // Opened for one render: where the pictures come from while the page is drawn (see
    // CompositionReader::read). Null for a document opened for editing.
    PictureSupply* pictureSupply() const { return m_picture_supply.get(); }
    // Opened from a file that held no composition (a picture or a text picked by mistake opens
    // as an empty composition). Saving must not write over that file without asking for a name.
    bool openedFromForeignFile() const { return m_opened_foreign_file; }

    // The page being edited, with its objects and their stacking order.
    Page& page() { return *m_pages[size_t(m_current)]; }
    const Page& page() const { return *m_pages[size_t(m_current)]; }
    // Every page, in order; index must name one (0 <= index < pageCount()).
    int pageCount() const { return int(m_pages.size()); }
    Page& pageAt(int index) { return *m_pages[size_t(index)]; }
    const Page& pageAt(int index) const { return *m_pages[size_t(index)]; }
    int pageIndexOf(const Page* page) const;
    int currentPage() const { return m_current; }
    // Shows page index (clamped to the pages there are). Not a change of the composition: no
    // step, no changed flag. When pictures are decoded in the background, the page left gives its
    // copies back and the new one's are asked for.
    void setCurrentPage(int index);
    // Called whenever the pages or the current page change (a page operation, its undo, opening):
    // the page list and the status bar follow.
    void setPagesHandler(std::function<void()> handler) { m_pages_handler = std::move(handler); }

    // The page operations, one undo step each (part of the open change, when one is open).
    // An empty page after the current one, which becomes current.
    void newPage();
    // A copy of the current page (its pictures placed, cropped and turned alike) after it, which
    // becomes current.
    void duplicatePage();
    // Takes page index out; the page after it (or before, for the last) becomes current. The only
    // page of a composition is emptied instead. False when index names no page.
    bool deletePage(int index);
    // Moves page from to position to (both clamped); the moved page stays current if it was.
    bool movePage(int from, int to);
    // Moves object index of the current page onto page target, on top of its pictures, in the
    // same place on the paper. False when either index names nothing or target is the current
    // page.
    bool moveObjectToPage(int index, int target);
    // The step machinery's access to the page list: every page taken out, and a list put in with
    // the page to show; shownBefore, the page shown before the pages were taken, gives its
    // copies back when it is no longer the one shown.
    std::vector<std::unique_ptr<Page>> takePages();
    void putPages(std::vector<std::unique_ptr<Page>> pages, int current, const Page* shownBefore);
    // Reports "Problem in CTavolDoc::getObject" and returns null for an index out of range.
    CDrawableObject* getObject(int index);

    // Pictures are read from their headers only (true size, orientation tag) and never decoded:
    // for work that needs no pixels (describing or writing a composition), whose memory and time
    // then follow the file, not the photos. Opening and adding keep every record as they would
    // with the pixels. Set before opening or adding.
    void setHeadersOnly(bool headersOnly) { m_headers_only = headersOnly; }

    // Adds the picture of a file on top of the others, at its initial place. A file that cannot
    // be read is reported ("Unable to load image file %s" and why) and adds nothing; with failure
    // given, the report is put there instead of shown, so that a caller adding several files can
    // tell them all at once. When the document decodes in the background, or reads headers only,
    // only the header is read here: the object is added at once holding no pixels, and on a
    // screen its picture is decoded on the document's threads and arrives like those of a
    // composition being opened (picturesArrived); a file whose header reads but whose pixels do
    // not is reported then.
    bool addImage(const std::string& path, std::string* failure = nullptr);
    // A copy of object index on top: a picture at its initial place, a text box kPasteOffset
    // aside from its original.
    void duplicateObject(int index);
    // Adds a text box holding text (made fit to hold, see CDrawableText::cleaned) in style, on top
    // of the others in the middle of the paper; its index.
    int addText(const std::string& text, const TextStyle& style);
    // How far a copy lies from its original, in cm, both ways.
    static constexpr double kPasteOffset = 0.5;
    void deleteObject(int index);
    void deleteAllObjects();
    void setPaperSize(double width, double height);
    void initAllPositions();
    // The user's change of paper: the paper becomes width x height and the pictures follow it,
    // either each placed anew as a picture just added is (placeAnew), or with the arrangement
    // kept: every picture's rectangle scaled and moved as the old paper is by fitPaper, so the
    // page as a whole keeps its proportions and is centred on the new paper (turns and crops
    // stay). The same paper with the arrangement kept changes nothing.
    void changePaperSize(double width, double height, bool placeAnew);
    void setFullResolution(bool full);

    double getPaperWidth() const { return m_paper_width; }
    double getPaperHeight() const { return m_paper_height; }
    COLORREF getBackgroundColor() const { return m_background_color; }
    void setBackgroundColor(COLORREF colour) { m_background_color = colour; }
    // The words at the top and the foot of every page (empty: none). Setting them is a change the
    // history records when made between beginChange and commitChange.
    const HeaderFooter& header() const { return m_header; }
    const HeaderFooter& footer() const { return m_footer; }
    void setHeader(const HeaderFooter& header) { m_header = header; }
    void setFooter(const HeaderFooter& footer) { m_footer = footer; }
    // Work under way in a view that is not in the composition yet (words being typed in place):
    // the view hands over how to finish it, and saving, closing and whoever else needs the
    // composition whole call finishPendingEdit first, so that nothing typed is lost or left out.
    // One at a time: an editor opening ends any other first. clearPendingEdit forgets owner's.
    void setPendingEdit(const void* owner, std::function<void()> finish);
    void clearPendingEdit(const void* owner);
    void finishPendingEdit();
    // The number a page carries in headers, footers and captions ({page}) and the count of pages
    // ({pages}): its place in the composition, unless the document is a copy of one page of
    // another, which carries that page's number and count (setPageNumbering).
    int pageNumber(int index) const { return m_numbering_first >= 0 ? m_numbering_first + 1 : index + 1; }
    int pagesInAll() const { return m_numbering_first >= 0 ? m_numbering_total : pageCount(); }
    // templ with its fields filled for page index: the page's number and count, and, for a picture,
    // what its file says of it (read once per file and kept).
    std::string wordsFor(const std::string& templ, int pageIndex, const CDrawableImage* picture) const;
    // The words a picture's caption shows on page index.
    std::string captionWords(const CDrawableImage& picture, int pageIndex) const;
    void setPageNumbering(int firstIndex, int total)
    {
        m_numbering_first = firstIndex;
        m_numbering_total = total;
    }
    // Changed since created, opened or saved: the undo history away from the state last saved,
    // or a change made outside it (a new composition given a picture on the command line).
    bool getChanged() const { return m_changed || !m_history.isClean(); }
    // false marks the composition as it stands as the saved one (the history's clean state).
    void setChanged(bool changed = true);

    // The composition's undo history, one step per change of the user's; shared by every view of
    // it. Empty when a composition is new or just opened.
    QUndoStack& history() { return m_history; }
    // A change of the user's: beginChange notes the composition as it stands, the change is made,
    // commitChange pushes one step named text with what changed, or nothing when nothing did, and
    // says whether it pushed one. Objects deleted meanwhile are kept for the step. Steps of one
    // mergeId in a row (arrow presses on a picture) become one. A change begun while one is open
    // belongs to the open one.
    void beginChange();
    bool commitChange(const QString& text, int mergeId = -1);
    bool changeOpen() const { return m_change != nullptr; }
    // For the history's steps: an object taken out of the composition (its index leaves the
    // stacking order, higher ones move down) and one put back at index (on top of the order), on
    // the current page or on a page of the composition.
    std::unique_ptr<CDrawableObject> releaseObject(int index) { return releaseObjectFrom(page(), index); }
    void insertObject(int index, std::unique_ptr<CDrawableObject> object)
    {
        insertObjectInto(page(), index, std::move(object));
    }
    std::unique_ptr<CDrawableObject> releaseObjectFrom(Page& page, int index);
    void insertObjectInto(Page& page, int index, std::unique_ptr<CDrawableObject> object);
    // A step was undone or redone: the views repaint.
    void historyApplied();

    // Takes ownership of the pages read from a file (at least one); used by the reader.
    void adopt(double paperWidth, double paperHeight, std::vector<CompositionReader::ReadPage> pages,
               std::unique_ptr<PictureSupply> pictures = {}, int current = 0);

private:
    void prepare(CDrawableObject& object);
    // Starts decoding the picture of every object that holds none and is not being decoded.
    void requestPictures();
    // The current page's pictures are given back: forgotten by the decoding, copies dropped.
    void releasePagePictures(Page& page);
    // The page and index on it of an object's number; false out of range.
    bool locate(int number, int& page, int& index) const;
    void pagesChanged();
    // A page operation: one step named text, or part of the change open; the page list follows.
    void inOneStep(const char* text, const std::function<void()>& change);
    // The size to decode an object's picture at for the shown page (0 x 0: whole).
    void coverForShownPage(const CDrawableImage& image, int& coverWidth, int& coverHeight) const;
    PictureJobs& jobs();
    // For each font family the composition's words ask for that this computer does not have,
    // what the user is told: the family drawn in its place.
    std::vector<std::string> fontNotes() const;

    std::vector<std::unique_ptr<Page>> m_pages;
    int m_current = 0;
    std::function<void()> m_pages_handler;
    double m_paper_width = kDefaultPaperWidth;
    double m_paper_height = kDefaultPaperHeight;
    COLORREF m_background_color = 0xffffff;
    HeaderFooter m_header, m_footer;
    const void* m_pending_owner = nullptr;
    std::function<void()> m_pending_finish;
    // What each picture's file says for captions, by the path it is read from: read once.
    mutable std::map<std::string, CaptionFields> m_caption_fields;
    int m_numbering_first = -1, m_numbering_total = 0;
    bool m_changed = false;
    QUndoStack m_history;
    struct OpenChange;
    std::unique_ptr<OpenChange> m_change;

    const ClosingState* m_closing = nullptr;
    std::function<bool()> m_save;
    int m_load_threads = 0;
    CompositionReader::PageSizeFor m_render_only;
    int m_render_page = 0;
    UnsharpMask m_render_sharpening;
    bool m_keep_missing = false;
    bool m_headers_only = false;
    // The file as it was when last opened or saved, to tell a save over another's work.
    struct FileStamp {
        std::string path; // empty when unknown
        long long size = 0, modified = 0;
        unsigned long long inode = 0;
        static FileStamp of(const std::string& path);
    };
    FileStamp m_file_stamp;
    std::unique_ptr<PictureSupply> m_picture_supply;
    CompositionReader::PageSizeFor m_shown_page;
    std::function<void()> m_pictures_handler;
    // What is being decoded for which object (by serial): the cover asked for, area 0 for whole.
    struct Decoding {
        double pixels = 0;
        bool first = false; // its first copy, from the composition as opened
    };
    std::map<uint64_t, Decoding> m_decoding;
    std::set<uint64_t> m_undecodable; // reported once, not asked again
    int m_first_total = 0, m_first_pending = 0;
    std::unique_ptr<PictureJobs> m_jobs; // last: its threads stop before the rest goes
    OpenResult m_open_result = OpenResult::Opened;
    bool m_opened_foreign_file = false;
};

} // namespace tavol
