#pragma once

#include "model/DrawableObject.h"

#include <memory>
#include <vector>

namespace tavol {

// One page of a composition: the objects on it (owned, named everywhere by their index here) and
// their stacking order (position 0 on top). Paper size and colour are the composition's, shared
// by all its pages; so are the undo history and the picture decoding, which is why adding,
// deleting and relinking stay operations of CTavolDoc and only the storage and the order live
// here.
//
// Invariants: the stacking order is a permutation of 0..n-1 and no object is null, whatever is
// called (an order handed in is taken only when it is such a permutation). Knows nothing of
// pictures, files, decoding or views. User-interface thread only.
class Page {
public:
    int getObjectCount() const { return int(m_object.size()); }
    // For readers that have checked the index.
    const CDrawableObject* objectAt(int index) const { return m_object[size_t(index)].get(); }
    CDrawableObject* objectAt(int index) { return m_object[size_t(index)].get(); }
    const std::vector<int>& getZOrder() const { return m_z_order; }
    // Takes zorder when it is a permutation of the page's indices; false (nothing changed) else.
    bool setZOrder(const std::vector<int>& zorder);
    // The index of object on the page, -1 when it is not on it.
    int indexOf(const CDrawableObject* object) const;

    // Puts object on top of the others, as the last index. Never throws once room is there:
    // the caller's object is not lost to a failed allocation (it stays with the caller then).
    void addOnTop(std::unique_ptr<CDrawableObject>& object);
    // Puts object at index (clamped), on top of the stacking order; higher indices move up.
    void insert(int index, std::unique_ptr<CDrawableObject> object);
    // Takes the object at index off the page (null for an index out of range): its index leaves
    // the stacking order and the higher ones move down.
    std::unique_ptr<CDrawableObject> release(int index);
    // Takes objects read from a file, in their order, with their stacking order.
    void adopt(std::vector<std::unique_ptr<CDrawableObject>> objects, std::vector<int> zorder);
    void clear();

    // Every object, in index order (the objects may be changed, the page's list may not).
    const std::vector<std::unique_ptr<CDrawableObject>>& objects() const { return m_object; }

private:
    std::vector<std::unique_ptr<CDrawableObject>> m_object;
    std::vector<int> m_z_order;
};

} // namespace tavol
