#include "model/CompositionStep.h"

#include "model/TavolDoc.h"

#include <algorithm>

namespace tavol {

namespace {

CDrawableImage::State stateOf(const CDrawableObject& object)
{
    if (object.GetType() == "image")
        return static_cast<const CDrawableImage&>(object).state();
    CDrawableImage::State state;
    state.position = object.m_position;
    state.rotated = object.m_rotated;
    state.angle = object.m_angle;
    return state;
}

void restore(CDrawableObject& object, const CDrawableImage::State& state)
{
    if (object.GetType() == "image") {
        static_cast<CDrawableImage&>(object).restore(state);
        return;
    }
    object.m_position = state.position;
    object.m_rotated = state.rotated;
    object.m_angle = state.angle;
}

} // namespace

CompositionStep::Snapshot CompositionStep::take(const CTavolDoc& doc)
{
    Snapshot s;
    for (int i = 0; i < doc.page().getObjectCount(); ++i) {
        s.objects.push_back(doc.page().objectAt(i));
        s.states.push_back(stateOf(*doc.page().objectAt(i)));
    }
    s.zorder = doc.page().getZOrder();
    s.paperWidth = doc.getPaperWidth();
    s.paperHeight = doc.getPaperHeight();
    s.colour = doc.getBackgroundColor();
    return s;
}

std::unique_ptr<CompositionStep> CompositionStep::between(const Snapshot& before, CTavolDoc& doc,
                                                          std::vector<std::unique_ptr<CDrawableObject>> removed,
                                                          const QString& text)
{
    std::unique_ptr<CompositionStep> step(new CompositionStep(doc, text));
    for (size_t i = 0; i < before.objects.size(); ++i) {
        const int now = doc.page().indexOf(before.objects[i]);
        if (now < 0) {
            const auto held = std::find_if(removed.begin(), removed.end(),
                                           [&](const auto& r) { return r.get() == before.objects[i]; });
            if (held == removed.end())
                continue; // destroyed outside a change: nothing to bring back
            step->m_removed.push_back({int(i), held->get(), std::move(*held)});
            continue;
        }
        CDrawableObject& object = *doc.page().objectAt(now);
        const CDrawableImage::State after = stateOf(object);
        if (!(after == before.states[i]))
            step->m_changed.push_back({&object, before.states[i], after});
    }
    for (int j = 0; j < doc.page().getObjectCount(); ++j)
        if (std::find(before.objects.begin(), before.objects.end(), doc.page().objectAt(j)) == before.objects.end())
            step->m_added.push_back({j, doc.page().objectAt(j), nullptr});
    // Putting an object back lays it on top, so a step that adds or removes any keeps the order
    // too, even when it reads the same before and after (an object replaced in its place).
    if (before.zorder != doc.page().getZOrder() || !step->m_added.empty() || !step->m_removed.empty())
        step->m_zorder.emplace(before.zorder, doc.page().getZOrder());
    if (before.paperWidth != doc.getPaperWidth() || before.paperHeight != doc.getPaperHeight())
        step->m_paper.emplace(std::pair{before.paperWidth, before.paperHeight},
                              std::pair{doc.getPaperWidth(), doc.getPaperHeight()});
    if (before.colour != doc.getBackgroundColor())
        step->m_colour.emplace(before.colour, doc.getBackgroundColor());
    if (step->m_changed.empty() && step->m_removed.empty() && step->m_added.empty() && !step->m_zorder &&
        !step->m_paper && !step->m_colour)
        return nullptr;
    return step;
}

void CompositionStep::undo()
{
    m_done = false;
    for (const Changed& c : m_changed)
        restore(*c.object, c.before);
    for (auto it = m_added.rbegin(); it != m_added.rend(); ++it)
        it->held = m_doc.releaseObject(m_doc.page().indexOf(it->object));
    for (Moved& r : m_removed)
        m_doc.insertObject(r.index, std::move(r.held));
    if (m_zorder)
        m_doc.page().setZOrder(m_zorder->first);
    if (m_paper)
        m_doc.setPaperSize(m_paper->first.first, m_paper->first.second);
    if (m_colour)
        m_doc.setBackgroundColor(m_colour->first);
    m_doc.historyApplied();
}

void CompositionStep::redo()
{
    if (m_done)
        return; // pushed with the change already made
    m_done = true;
    for (auto it = m_removed.rbegin(); it != m_removed.rend(); ++it)
        it->held = m_doc.releaseObject(m_doc.page().indexOf(it->object));
    for (Moved& a : m_added)
        m_doc.insertObject(a.index, std::move(a.held));
    for (const Changed& c : m_changed)
        restore(*c.object, c.after);
    if (m_zorder)
        m_doc.page().setZOrder(m_zorder->second);
    if (m_paper)
        m_doc.setPaperSize(m_paper->second.first, m_paper->second.second);
    if (m_colour)
        m_doc.setBackgroundColor(m_colour->second);
    m_doc.historyApplied();
}

bool CompositionStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const CompositionStep*>(other);
    if (!next || next->id() != id() || m_changed.size() != 1 || next->m_changed.size() != 1 ||
        next->m_changed[0].object != m_changed[0].object || !m_added.empty() || !m_removed.empty() ||
        !next->m_added.empty() || !next->m_removed.empty() || next->m_zorder || next->m_paper || next->m_colour)
        return false;
    m_changed[0].after = next->m_changed[0].after;
    return true;
}

} // namespace tavol
