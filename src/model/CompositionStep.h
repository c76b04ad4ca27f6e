#pragma once

#include "model/DrawableImage.h"
#include "model/HeaderFooter.h"
#include "platform/Rect.h"

#include <QUndoCommand>
#include <memory>
#include <optional>
#include <vector>

namespace tavol {

class CDrawableObject;
class CTavolDoc;
class Page;

// One step of a composition's undo history: what one change of the user's did to it, kept as the
// difference between the composition before and after — the pages added, removed or moved, the
// objects on each page whose list or stacking order changed (the very objects and pages, with
// their pictures: nothing is read again or copied), the state of each object that changed, the
// page shown, and the paper and paper colour when they changed. Objects and pages are named by
// their address, which stays theirs while they move between the composition and the step.
// Made by CTavolDoc::commitChange with the change already made, so the first redo() does
// nothing. User-interface thread only.
class CompositionStep : public QUndoCommand {
public:
    // What a page holds: its objects in index order and their stacking order.
    struct PageContent {
        const Page* page = nullptr;
        std::vector<const CDrawableObject*> objects;
        std::vector<int> zorder;
    };
    // The composition as it stood when a change began.
    struct Snapshot {
        std::vector<PageContent> pages; // in order
        int current = 0;
        std::vector<const CDrawableObject*> objects; // every object of every page
        std::vector<ObjectState> states;   // theirs, alike
        double paperWidth = 0, paperHeight = 0;
        COLORREF colour = 0;
        std::pair<HeaderFooter, HeaderFooter> marks; // header, footer
    };
    static Snapshot take(const CTavolDoc& doc);

    // The step from before to the composition as it is now, taking the objects and pages removed
    // since (owned, in any order); null when nothing changed.
    static std::unique_ptr<CompositionStep> between(const Snapshot& before, CTavolDoc& doc,
                                                    std::vector<std::unique_ptr<CDrawableObject>> removed,
                                                    std::vector<std::unique_ptr<Page>> removedPages,
                                                    const QString& text);

    void undo() override;
    void redo() override;
    int id() const override { return m_merge_id; }
    bool mergeWith(const QUndoCommand* other) override;
    // Steps of one run (arrow presses on one picture) merge into the first: same id, same object.
    void setMergeId(int id) { m_merge_id = id; }

private:
    CompositionStep(CTavolDoc& doc, const QString& text);

    struct Changed {
        CDrawableObject* object;
        ObjectState before, after;
    };
    // A page whose objects or stacking order differ; a page on one side only holds nothing on
    // the other.
    struct Contents {
        const Page* page;
        std::vector<const CDrawableObject*> before, after;
        std::vector<int> zBefore, zAfter;
    };
    // Brings the composition to one side of the step.
    void apply(bool after);
    bool structural() const { return m_pages || !m_contents.empty(); }

    CTavolDoc& m_doc;
    bool m_done = true; // made with the change already made
    int m_merge_id = -1;
    std::vector<Changed> m_changed;
    std::vector<Contents> m_contents;
    // The page lists when they differ.
    std::optional<std::pair<std::vector<const Page*>, std::vector<const Page*>>> m_pages;
    int m_current_before = 0, m_current_after = 0;
    // What is out of the composition on the side it stands at: objects and (empty) pages.
    std::vector<std::unique_ptr<CDrawableObject>> m_held;
    std::vector<std::unique_ptr<Page>> m_held_pages;
    std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> m_paper;
    std::optional<std::pair<COLORREF, COLORREF>> m_colour;
    std::optional<std::pair<std::pair<HeaderFooter, HeaderFooter>, std::pair<HeaderFooter, HeaderFooter>>> m_marks;
};

} // namespace tavol
