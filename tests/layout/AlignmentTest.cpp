// Align and distribute on three pictures: each moved, none resized.
#include "layout/Layouts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace tavol {
namespace {

using namespace layout;

// Given in this order: c, a, b (not left to right), {top, bottom, left, right}.
const PageRect kC{5, 6, 10, 15};
const PageRect kA{1, 3, 1, 4};
const PageRect kB{2, 7, 5, 7};

struct Alignment {
    const char* name;
    Align how;
    std::vector<PageRect> expected; // c, a, b
};

void PrintTo(const Alignment& c, std::ostream* os)
{
    *os << c.name;
}

void expectRects(const std::vector<PageRect>& actual, const std::vector<PageRect>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(actual[i].top, expected[i].top);
        EXPECT_DOUBLE_EQ(actual[i].bottom, expected[i].bottom);
        EXPECT_DOUBLE_EQ(actual[i].left, expected[i].left);
        EXPECT_DOUBLE_EQ(actual[i].right, expected[i].right);
    }
}

class Aligning : public ::testing::TestWithParam<Alignment> {};

TEST_P(Aligning, ThreePicturesMovedOntoOneLine)
{
    expectRects(align({kC, kA, kB}, GetParam().how), GetParam().expected);
}

// The three together span 1 to 15 across and 1 to 7 down.
INSTANTIATE_TEST_SUITE_P(Table, Aligning,
                         ::testing::ValuesIn(std::vector<Alignment>{
                             {"left", Align::Left, {{5, 6, 1, 6}, kA, {2, 7, 1, 3}}},
                             {"right", Align::Right, {kC, {1, 3, 12, 15}, {2, 7, 13, 15}}},
                             {"top", Align::Top, {{1, 2, 10, 15}, kA, {1, 6, 5, 7}}},
                             {"bottom", Align::Bottom, {{6, 7, 10, 15}, {5, 7, 1, 4}, kB}},
                             {"centres on one vertical line", Align::CentreHorizontally,
                              {{5, 6, 5.5, 10.5}, {1, 3, 6.5, 9.5}, {2, 7, 7, 9}}},
                             {"centres on one horizontal line", Align::CentreVertically,
                              {{3.5, 4.5, 10, 15}, {3, 5, 1, 4}, {1.5, 6.5, 5, 7}}},
                         }));

TEST(Distribute, EvenGapsBetweenNeighboursTheOutermostStaying)
{
    // Across: a (1..4), b (5..7), c (10..15): 4 cm of gaps between 1 and 15, 2 cm each.
    expectRects(distribute({kC, kA, kB}, true), {kC, kA, {2, 7, 6, 8}});
    // Down: a (1..3), b (2..7), c lowered to 9..10: 1 cm of gaps, half a centimetre each.
    const PageRect lowC{9, 10, 10, 15};
    expectRects(distribute({lowC, kA, kB}, false), {lowC, kA, {3.5, 8.5, 5, 7}});
}

TEST(Distribute, FewerThanThreeStayAsTheyAre)
{
    expectRects(distribute({kC, kA}, true), {kC, kA});
    expectRects(distribute({kB}, false), {kB});
    EXPECT_TRUE(distribute({}, true).empty());
    EXPECT_TRUE(align({}, Align::Left).empty());
}

} // namespace
} // namespace tavol
