#include "browser/ThumbnailOrder.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace tavol {
namespace {

using Window = ThumbnailOrder::Window;

struct OrderCase {
    int count;
    Window view;
    std::set<int> done; // cells that need nothing
    std::vector<int> order;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.count << " cells, view " << c.view.first << ".." << c.view.last;
}

class WorkerOrder : public ::testing::TestWithParam<OrderCase> {};

// Taking what next() gives until it gives nothing: the whole order the worker follows.
TEST_P(WorkerOrder, TakesTheCellsInViewFirstThenOutwards)
{
    const OrderCase& c = GetParam();
    std::set<int> done = c.done;
    std::vector<int> order;
    for (int i = ThumbnailOrder::next(c.count, c.view, [&](int k) { return !done.count(k); }); i >= 0;
         i = ThumbnailOrder::next(c.count, c.view, [&](int k) { return !done.count(k); })) {
        ASSERT_LE(order.size(), size_t(c.count));
        order.push_back(i);
        done.insert(i);
    }
    EXPECT_EQ(order, c.order);
}

INSTANTIATE_TEST_SUITE_P(Views, WorkerOrder,
                         ::testing::ValuesIn(std::vector<OrderCase>{
                             {10, {4, 5}, {}, {4, 5, 6, 3, 7, 2, 8, 1, 9, 0}},
                             {10, {0, 2}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
                             {10, {8, 9}, {}, {8, 9, 7, 6, 5, 4, 3, 2, 1, 0}},
                             {5, {0, -1}, {}, {0, 1, 2, 3, 4}},               // nothing in view yet
                             {10, {4, 5}, {4, 6, 3}, {5, 7, 2, 8, 1, 9, 0}},  // done ones skipped
                             {6, {2, 40}, {}, {2, 3, 4, 5, 1, 0}},            // a view past the end
                             {0, {0, 3}, {}, {}},
                         }));

struct KeepCase {
    Window view;
    int count;
    int side;
    Window keep;
};

void PrintTo(const KeepCase& c, std::ostream* os)
{
    *os << "view " << c.view.first << ".." << c.view.last << " of " << c.count << ", side " << c.side;
}

class KeptCells : public ::testing::TestWithParam<KeepCase> {};

TEST_P(KeptCells, ReachSomeViewsEachSideWithinTheirMemory)
{
    const KeepCase& c = GetParam();
    EXPECT_EQ(ThumbnailOrder::keepWindow(c.view, c.count, c.side), c.keep);
}

// Views of 10 cells keep 40 to each side; small views keep at least 16; thumbnails of 1024
// pixels (4 MiB each) are held to 64 MiB: 16 cells, the 2 in view and 7 to each side.
INSTANTIATE_TEST_SUITE_P(Views, KeptCells,
                         ::testing::ValuesIn(std::vector<KeepCase>{
                             {{100, 109}, 5000, 104, {60, 149}},
                             {{0, 9}, 5000, 104, {0, 49}},
                             {{4990, 4999}, 5000, 104, {4950, 4999}},
                             {{10, 11}, 100, 104, {0, 27}},
                             {{100, 101}, 500, 1024, {93, 108}},
                             {{0, 4999}, 5000, 0, {0, 4999}},
                             {{0, -1}, 100, 104, {0, 15}},
                             {{3, 5}, 0, 104, {0, -1}},
                         }));

} // namespace
} // namespace tavol
