#pragma once

// The small pictures of a composition's pages that the page list shows, and how they are made:
// the page shown is drawn from the copies its pictures already hold; every other page is drawn
// through the one-render path output takes (its pictures decoded no larger than the thumbnail
// and freed once drawn), one page at a time on a thread of its own. It must never decode a page
// at the size the page view shows it, hold more than one page's pictures at once, or draw while
// the page shown still waits for its pictures.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavol {

class CTavolDoc;

// Owns one thumbnail per page of one composition, each kept with the text its page is written
// as: a page whose text is unchanged (moved, or another page edited) keeps its thumbnail, so a
// change redraws only the pages it changed. Owns the thread of the page being drawn; the
// document is not owned and must outlive this object.
// User-interface thread only (the drawing thread works on a copy of one page that it alone holds).
class PageThumbnails : public QObject {
    Q_OBJECT
public:
    // box: the largest thumbnail, in pixels; each page is fitted into it with the paper's shape.
    PageThumbnails(CTavolDoc& document, QSize box, QObject* parent = nullptr);
    // Waits for the page being drawn, if any.
    ~PageThumbnails() override;

    // The thumbnail of page index as last drawn; null while none was drawn yet.
    QImage thumbnail(int index) const;
    // The size a page's thumbnail has for the composition's paper.
    QSize thumbnailSize() const;
    // The composition may have changed (a step, a page operation, the page shown, pictures that
    // arrived): soon after, the page shown is drawn again and every page whose text changed is
    // queued. Calls coming together are handled once.
    void refresh();
    // Pages still to be drawn, the one being drawn included.
    int pending() const;

signals:
    // Thumbnails were drawn or moved with their pages.
    void changed();
    // Nothing is left to draw.
    void allDrawn();

private:
    struct Entry {
        std::string text; // the page as written; empty when unknown
        QImage image;
        bool complete = false; // drawn with every picture there
    };
    struct Job;

    // Follows the pages as they stand now: each takes the thumbnail drawn of its text.
    void remap();
    void update();
    // Draws the page shown from the copies its pictures hold, onto a thumbnail.
    QImage drawShownPage(bool& complete);
    // Starts the next page to draw on the drawing thread; false when none is to be drawn now.
    bool startNext();
    void jobDone();

    CTavolDoc& m_document;
    QSize m_box;
    std::vector<Entry> m_entries;
    // Each page as written now, in the order of the pages.
    std::vector<std::string> m_texts;
    QTimer m_update;
    // A later look is asked for while the page shown waits for its pictures.
    bool m_waiting = false;
    // The page being drawn on the thread, and the thread.
    std::shared_ptr<Job> m_job;
    std::thread m_thread;
};

} // namespace tavol
