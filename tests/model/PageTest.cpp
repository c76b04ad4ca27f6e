/*
 * Checks the stacking order a Page keeps over its objects. getZOrder lists object indexes from the
 * top down, and addOnTop puts each new object first in it. release and insert renumber the
 * remaining entries so the order stays a permutation of the indexes. setZOrder accepts only a
 * permutation and leaves the order untouched otherwise.
 */
#include "model/DrawableImage.h"
#include "model/Page.h"

#include <gtest/gtest.h>

namespace tavol {
namespace {

// A page of n objects told apart by their x position, added in index order (the last on top).
Page pageOf(int n)
{
    Page page;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CDrawableObject> object = std::make_unique<CDrawableImage>();
        object->m_position.left = i;
        page.addOnTop(object);
    }
    return page;
}

std::vector<double> lefts(const Page& page)
{
    std::vector<double> out;
    for (const auto& object : page.objects())
        out.push_back(object->m_position.left);
    return out;
}

TEST(PageTest, AddingPutsEachObjectOnTop)
{
    const Page page = pageOf(3);
    EXPECT_EQ(page.getObjectCount(), 3);
    EXPECT_EQ(page.getZOrder(), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(lefts(page), (std::vector<double>{0, 1, 2}));
}

TEST(PageTest, ReleasingAndInsertingKeepTheOrderAPermutation)
{
    Page page = pageOf(4);
    ASSERT_TRUE(page.setZOrder({1, 3, 0, 2}));
    std::unique_ptr<CDrawableObject> second = page.release(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_position.left, 1);
    // Entry 1 is taken out of {1, 3, 0, 2} before the higher indexes are renumbered.
    EXPECT_EQ(page.getZOrder(), (std::vector<int>{2, 0, 1})); // 3 -> 2, 2 -> 1
    EXPECT_EQ(page.release(7), nullptr);
    EXPECT_EQ(page.release(-1), nullptr);

    // Inserting at 1 shifts every index from 1 up, so {2, 0, 1} becomes {3, 0, 2}, and the new
    // index 1 goes in front of them.
    page.insert(1, std::move(second));
    EXPECT_EQ(lefts(page), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(page.getZOrder(), (std::vector<int>{1, 3, 0, 2})); // back, but on top
    EXPECT_EQ(page.indexOf(page.objectAt(2)), 2);
    EXPECT_EQ(page.indexOf(nullptr), -1);
}

struct OrderCase {
    std::vector<int> order;
    bool taken;
};

class PageOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PageOrderTest, OnlyAPermutationIsTaken)
{
    Page page = pageOf(3);
    EXPECT_EQ(page.setZOrder(GetParam().order), GetParam().taken);
    // A refused order leaves the page as pageOf built it, top first.
    EXPECT_EQ(page.getZOrder(), GetParam().taken ? GetParam().order : std::vector<int>({2, 1, 0}));
}

// The refused cases are too short, too long, a repeated index, an index past the last object and a
// negative one.
INSTANTIATE_TEST_SUITE_P(Orders, PageOrderTest,
                         ::testing::Values(OrderCase{{0, 1, 2}, true}, OrderCase{{1, 2, 0}, true},
                                           OrderCase{{0, 1}, false}, OrderCase{{0, 1, 2, 3}, false},
                                           OrderCase{{0, 0, 1}, false}, OrderCase{{0, 1, 3}, false},
                                           OrderCase{{-1, 0, 1}, false}));

} // namespace
} // namespace tavol
