#pragma once

#include "model/DrawableImage.h"
#include "platform/Rect.h"

#include <QUndoCommand>
#include <memory>
#include <optional>
#include <vector>

namespace tavol {

class CDrawableObject;
class CTavolDoc;

// One step of a composition's undo history: what one change of the user's did to it, kept as the
// difference between the composition before and after — the objects added or removed (the very
// objects, with their pictures: nothing is read again or copied), the state of each object that
// changed, and the stacking order, paper and paper colour when they changed. Objects are named by
// their address, which stays theirs while they move between the composition and the step.
// Made by CTavolDoc::commitChange with the change already made, so the first redo() does
// nothing. User-interface thread only.
class CompositionStep : public QUndoCommand {
public:
    // The composition as it stood when a change began.
    struct Snapshot {
        std::vector<const CDrawableObject*> objects;
        std::vector<CDrawableImage::State> states;
        std::vector<int> zorder;
        double paperWidth = 0, paperHeight = 0;
        COLORREF colour = 0;
    };
    static Snapshot take(const CTavolDoc& doc);

    // The step from before to the composition as it is now, taking the objects removed since
    // (removed: owned, in any order); null when nothing changed.
    static std::unique_ptr<CompositionStep> between(const Snapshot& before, CTavolDoc& doc,
                                                    std::vector<std::unique_ptr<CDrawableObject>> removed,
                                                    const QString& text);

    void undo() override;
    void redo() override;
    int id() const override { return m_merge_id; }
    bool mergeWith(const QUndoCommand* other) override;
    // Steps of one run (arrow presses on one picture) merge into the first: same id, same object.
    void setMergeId(int id) { m_merge_id = id; }

private:
    CompositionStep(CTavolDoc& doc, const QString& text) : QUndoCommand(text), m_doc(doc) {}

    struct Changed {
        CDrawableObject* object;
        CDrawableImage::State before, after;
    };
    struct Moved {
        int index; // in the list of objects on its side of the step
        CDrawableObject* object;
        std::unique_ptr<CDrawableObject> held; // while it is out of the composition
    };

    CTavolDoc& m_doc;
    bool m_done = true; // made with the change already made
    int m_merge_id = -1;
    std::vector<Changed> m_changed;
    std::vector<Moved> m_removed; // indices before the change, ascending
    std::vector<Moved> m_added;   // indices after the change, ascending
    std::optional<std::pair<std::vector<int>, std::vector<int>>> m_zorder;
    std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> m_paper;
    std::optional<std::pair<COLORREF, COLORREF>> m_colour;
};

} // namespace tavol
