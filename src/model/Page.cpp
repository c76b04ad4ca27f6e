/*
 * Keeps the object list and the stacking order in step. Every change that adds or removes an index
 * renumbers the entries in m_z_order, so the order stays a permutation of 0..n-1.
 */
#include "model/Page.h"

#include <algorithm>

namespace tavol {

bool Page::setZOrder(const std::vector<int>& zorder)
{
    if (zorder.size() != m_object.size())
        return false;
    // Example for 3 objects: {2,0,1} is taken; {0,0,1} fails on the repeated 0, and {0,3,1} fails
    // on the index out of range.
    std::vector<bool> seen(m_object.size(), false);
    for (int entry : zorder) {
        if (entry < 0 || size_t(entry) >= m_object.size() || seen[size_t(entry)])
            return false;
        seen[size_t(entry)] = true;
    }
    m_z_order = zorder;
    return true;
}

int Page::indexOf(const CDrawableObject* object) const
{
    for (size_t i = 0; i < m_object.size(); ++i)
        if (m_object[i].get() == object)
            return int(i);
    return -1;
}

void Page::addOnTop(std::unique_ptr<CDrawableObject>& object)
{
    if (!object)
        return;
    // Both vectors get their room first, so neither push_back nor insert can throw after the
    // object has left the caller's pointer.
    m_object.reserve(m_object.size() + 1);
    m_z_order.reserve(m_z_order.size() + 1);
    m_object.push_back(std::move(object)); // cannot throw any more: the room is there
    m_z_order.insert(m_z_order.begin(), getObjectCount() - 1);
}

void Page::insert(int index, std::unique_ptr<CDrawableObject> object)
{
    if (!object)
        return;
    index = std::clamp(index, 0, getObjectCount());
    // Reserved before renumbering, so a failed allocation leaves the stacking order untouched.
    m_object.reserve(m_object.size() + 1);
    m_z_order.reserve(m_z_order.size() + 1);
    // Example: order {1,0}, insert at 0. The entries become {2,1}, then 0 goes in front, giving
    // {0,2,1}.
    for (int& entry : m_z_order)
        if (entry >= index)
            ++entry;
    m_object.insert(m_object.begin() + index, std::move(object));
    m_z_order.insert(m_z_order.begin(), index);
}

std::unique_ptr<CDrawableObject> Page::release(int index)
{
    if (index < 0 || index >= getObjectCount())
        return nullptr;
    std::unique_ptr<CDrawableObject> object = std::move(m_object[size_t(index)]);
    m_object.erase(m_object.begin() + index);
    // Example: order {0,2,1}, release 0. Erasing gives {2,1}, and shifting down gives {1,0}.
    const auto at = std::find(m_z_order.begin(), m_z_order.end(), index);
    if (at != m_z_order.end())
        m_z_order.erase(at);
    for (int& entry : m_z_order)
        if (entry > index)
            --entry;
    return object;
}

void Page::adopt(std::vector<std::unique_ptr<CDrawableObject>> objects, std::vector<int> zorder)
{
    m_object = std::move(objects);
    // Cleared first because a refused order leaves m_z_order unchanged, and the fallback below
    // appends to it.
    m_z_order.clear();
    if (!setZOrder(zorder)) {
        // The reader hands in checked orders only; should one be off, the page stays usable.
        for (int i = 0; i < getObjectCount(); ++i)
            m_z_order.push_back(getObjectCount() - 1 - i);
    }
}

void Page::clear()
{
    m_object.clear();
    m_z_order.clear();
}

} // namespace tavol
