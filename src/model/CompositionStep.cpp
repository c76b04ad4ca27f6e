/*
 * Records one undoable change to a composition as the difference between a snapshot taken before
 * it and the composition as it stands afterwards. take() copies the page order, each page's object
 * addresses and stacking order, every object's state, the shown page, the paper size, the colour
 * and the header and footer. between() compares that snapshot with a fresh one and keeps only what
 * differs, taking ownership of what was removed. apply() moves objects and pages between the
 * document and the step's held lists to reach either side, then restores states and settings.
 * undo() and redo() drive apply(), and mergeWith() folds a run of single-object edits into one
 * step.
 */
#include "model/CompositionStep.h"

#include "model/Page.h"
#include "model/TavolDoc.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace tavol {

namespace {

// Each page of a snapshot by its address.
std::unordered_map<const Page*, const CompositionStep::PageContent*> contentsOf(const CompositionStep::Snapshot& s)
{
    // Keyed by page address; if one page appeared twice, emplace would keep its first entry.
    std::unordered_map<const Page*, const CompositionStep::PageContent*> contents;
    for (const auto& content : s.pages)
        contents.emplace(content.page, &content);
    return contents;
}

} // namespace

CompositionStep::CompositionStep(CTavolDoc& doc, const QString& text) : QUndoCommand(text), m_doc(doc) {}

CompositionStep::Snapshot CompositionStep::take(const CTavolDoc& doc)
{
    Snapshot s;
    for (int p = 0; p < doc.pageCount(); ++p) {
        const Page& page = doc.pageAt(p);
        PageContent content{&page, {}, page.getZOrder()};
        for (int i = 0; i < page.getObjectCount(); ++i) {
            // objects and states grow together, so states[i] is the state of objects[i]; the
            // comparison loop in between() relies on this pairing.
            content.objects.push_back(page.objectAt(i));
            s.objects.push_back(page.objectAt(i));
            s.states.push_back(page.objectAt(i)->state());
        }
        s.pages.push_back(std::move(content));
    }
    s.current = doc.currentPage();
    s.paperWidth = doc.getPaperWidth();
    s.paperHeight = doc.getPaperHeight();
    s.colour = doc.getBackgroundColor();
    s.marks = {doc.header(), doc.footer()};
    return s;
}

std::unique_ptr<CompositionStep> CompositionStep::between(const Snapshot& before, CTavolDoc& doc,
                                                          std::vector<std::unique_ptr<CDrawableObject>> removed,
                                                          std::vector<std::unique_ptr<Page>> removedPages,
                                                          const QString& text)
{
    std::unique_ptr<CompositionStep> step(new CompositionStep(doc, text));
    // Taken before the removed pages are emptied; those pages are no longer in the document, so
    // after never lists them.
    const Snapshot after = take(doc);
    // Pages removed are held empty: what they held is out of the composition like any object
    // deleted, and comes back through the pages' contents.
    for (auto& page : removedPages) {
        // Released from the last index down, so each call leaves the remaining indices valid; the
        // objects join removed and are held like any other deleted object.
        while (page->getObjectCount() > 0)
            removed.push_back(page->release(page->getObjectCount() - 1));
    }
    // Where each object is now: in the composition (its index among after's objects) or held
    // for the step. One that is nowhere was not kept and cannot be brought back: the side before
    // does without it.
    std::unordered_map<const CDrawableObject*, CDrawableObject*> now;
    // Objects of after are live in the document, so dropping const here only restores the access
    // the document already has.
    for (const CDrawableObject* object : after.objects)
        now.emplace(object, const_cast<CDrawableObject*>(object));
    for (const auto& held : removed)
        now.emplace(held.get(), held.get());
    auto kept = [&](const CDrawableObject* object) { return now.count(object) > 0; };
    std::vector<const Page*> pagesBefore, pagesAfter;
    for (const auto& content : before.pages)
        pagesBefore.push_back(content.page);
    for (const auto& content : after.pages)
        pagesAfter.push_back(content.page);
    // Set only when the page lists differ in members or order, for example when a page is moved
    // from index 2 to 0.
    if (pagesBefore != pagesAfter)
        step->m_pages.emplace(pagesBefore, pagesAfter);
    step->m_current_before = before.current;
    step->m_current_after = after.current;

    const auto contentsBefore = contentsOf(before), contentsAfter = contentsOf(after);
    // Pages of before in order, then each page that exists only after, so every page appears once.
    std::vector<const Page*> every = pagesBefore;
    for (const Page* page : pagesAfter)
        if (!contentsBefore.count(page))
            every.push_back(page);
    for (const Page* page : every) {
        const auto wasAt = contentsBefore.find(page), isAt = contentsAfter.find(page);
        const PageContent* was = wasAt == contentsBefore.end() ? nullptr : wasAt->second;
        const PageContent* is = isAt == contentsAfter.end() ? nullptr : isAt->second;
        Contents c{page, {}, {}, {}, {}};
        if (was) {
            for (const CDrawableObject* object : was->objects)
                if (kept(object))
                    c.before.push_back(object);
            // The saved stacking order is kept only if no object was dropped. With 3 objects and 1
            // not kept, before has size 2 and zBefore is rebuilt below as 0, 1.
            if (c.before.size() == was->objects.size())
                c.zBefore = was->zorder;
        }
        if (is) {
            c.after = is->objects;
            c.zAfter = is->zorder;
        }
        // The order is the page's own when an object could not be kept: top to bottom as listed.
        if (c.zBefore.size() != c.before.size())
            for (size_t i = 0; i < c.before.size(); ++i)
                c.zBefore.push_back(int(i));
        // A page with the same list and stacking order on both sides needs no entry.
        if (c.before != c.after || c.zBefore != c.zAfter)
            step->m_contents.push_back(std::move(c));
    }

    for (size_t i = 0; i < before.objects.size(); ++i) {
        // An object that is neither in the document nor held cannot be restored, so its state
        // change is not recorded.
        const auto at = now.find(before.objects[i]);
        if (at == now.end())
            continue;
        CDrawableObject* object = at->second;
        const ObjectState state = object->state();
        if (!(state == before.states[i]))
            step->m_changed.push_back({object, before.states[i], state});
    }
    // The step now owns everything that is out of the composition on the after side.
    step->m_held = std::move(removed);
    step->m_held_pages = std::move(removedPages);
    if (before.paperWidth != doc.getPaperWidth() || before.paperHeight != doc.getPaperHeight())
        step->m_paper.emplace(std::pair{before.paperWidth, before.paperHeight},
                              std::pair{doc.getPaperWidth(), doc.getPaperHeight()});
    if (before.colour != doc.getBackgroundColor())
        step->m_colour.emplace(before.colour, doc.getBackgroundColor());
    const std::pair<HeaderFooter, HeaderFooter> marks{doc.header(), doc.footer()};
    if (!(before.marks == marks))
        step->m_marks.emplace(before.marks, marks);
    // A change of page shown alone is no change of the composition.
    if (step->m_changed.empty() && !step->structural() && !step->m_paper && !step->m_colour && !step->m_marks)
        return nullptr;
    return step;
}

void CompositionStep::apply(bool toAfter)
{
    // Taken before any page moves, so putPages can be told which page was on screen.
    const Page* shown = &m_doc.page();
    if (structural()) {
        std::map<const CDrawableObject*, std::unique_ptr<CDrawableObject>> objects;
        std::map<const Page*, std::unique_ptr<Page>> pages;
        // Held objects and pages go into maps keyed by address, where the passes below look them
        // up.
        for (auto& held : m_held)
            objects[held.get()] = std::move(held);
        m_held.clear();
        for (auto& held : m_held_pages)
            pages[held.get()] = std::move(held);
        m_held_pages.clear();
        // Every page whose contents change gives up its objects first, so that an object moving
        // between pages is free whichever page comes first.
        for (const Contents& c : m_contents) {
            const int index = m_doc.pageIndexOf(c.page);
            // A page may be in the document, held empty by the step, or neither, in which case it
            // is skipped.
            Page* page = index >= 0 ? &m_doc.pageAt(index) : pages.count(c.page) ? pages[c.page].get() : nullptr;
            if (!page)
                continue;
            while (page->getObjectCount() > 0) {
                const int last = page->getObjectCount() - 1;
                // A page in the document gives up objects through the document; a held page
                // releases them directly.
                auto object = index >= 0 ? m_doc.releaseObjectFrom(*page, last) : page->release(last);
                const CDrawableObject* key = object.get();
                objects[key] = std::move(object);
            }
        }
        const int current = toAfter ? m_current_after : m_current_before;
        if (m_pages) {
            // All pages are taken out, and this side's list is rebuilt from the map; pages left
            // over are held.
            for (auto& page : m_doc.takePages())
                pages[page.get()] = std::move(page);
            std::vector<std::unique_ptr<Page>> list;
            for (const Page* page : toAfter ? m_pages->second : m_pages->first)
                if (auto found = pages.find(page); found != pages.end()) {
                    list.push_back(std::move(found->second));
                    pages.erase(found);
                }
            m_doc.putPages(std::move(list), current, shown);
            for (auto& [key, page] : pages)
                m_held_pages.push_back(std::move(page));
        }
        // Objects are appended in this side's index order. An object missing from the map is
        // skipped.
        for (const Contents& c : m_contents) {
            const int index = m_doc.pageIndexOf(c.page);
            if (index < 0)
                continue; // out of the composition on this side: held empty
            Page& page = m_doc.pageAt(index);
            for (const CDrawableObject* wanted : toAfter ? c.after : c.before)
                if (auto found = objects.find(wanted); found != objects.end()) {
                    auto object = std::move(found->second);
                    objects.erase(found);
                    m_doc.insertObjectInto(page, page.getObjectCount(), std::move(object));
                }
            // Set after the objects are inserted, since the order indexes the page's objects.
            page.setZOrder(toAfter ? c.zAfter : c.zBefore);
        }
        // Objects not placed on any page are out of the composition on this side and stay with the
        // step.
        for (auto& [key, object] : objects)
            m_held.push_back(std::move(object));
    }
    // States are restored after the structure, so each object is already on its page.
    for (const Changed& c : m_changed)
        c.object->restore(toAfter ? c.after : c.before);
    if (m_paper) {
        const auto& paper = toAfter ? m_paper->second : m_paper->first;
        m_doc.setPaperSize(paper.first, paper.second);
    }
    if (m_colour)
        m_doc.setBackgroundColor(toAfter ? m_colour->second : m_colour->first);
    if (m_marks) {
        const auto& marks = toAfter ? m_marks->second : m_marks->first;
        m_doc.setHeader(marks.first);
        m_doc.setFooter(marks.second);
    }
    // The page the step changed is the one shown after it, as it was when the change was made.
    m_doc.setCurrentPage(toAfter ? m_current_after : m_current_before);
    // Called once after every part of the step is applied.
    m_doc.historyApplied();
}

void CompositionStep::undo()
{
    // Cleared so that a later redo() applies the change again rather than skipping it.
    m_done = false;
    apply(false);
}

void CompositionStep::redo()
{
    if (m_done)
        return; // pushed with the change already made
    m_done = true;
    apply(true);
}

bool CompositionStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = dynamic_cast<const CompositionStep*>(other);
    // Merges only two non-structural steps with the same id that each change the same single
    // object, and only when the later step changes no paper, colour or header and footer.
    if (!next || next->id() != id() || m_changed.size() != 1 || next->m_changed.size() != 1 ||
        next->m_changed[0].object != m_changed[0].object || structural() || next->structural() || next->m_paper ||
        next->m_colour || next->m_marks)
        return false;
    // Keeps this step's before state and takes the later after state, so three arrow presses undo
    // as one move.
    m_changed[0].after = next->m_changed[0].after;
    m_current_after = next->m_current_after;
    return true;
}

} // namespace tavol
