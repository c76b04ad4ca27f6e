// The rules every arrangement keeps, checked on every layout over tables of picture proportions,
// picture counts and papers: inside the paper less the margin, gaps kept, proportions exact unless
// cropping was asked for, crops central and in the picture's true pixels, every picture readable
// or nothing placed at all.
#include "layout/Layouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tavol {
namespace {

using namespace layout;

constexpr double kMargin = 1, kGap = 0.5;

struct PictureSet {
    const char* name;
    std::vector<double> aspects; // taken in turn
};

const std::vector<PictureSet> kPictureSets = {
    {"landscape 3:2", {1.5}},
    {"portrait 2:3", {2.0 / 3}},
    {"square", {1}},
    {"mixed with a panorama", {1.5, 2.0 / 3, 1, 16.0 / 9, 0.75, 1.25, 3, 9.0 / 16}},
};

struct Paper {
    const char* name;
    double width, height;
};

const std::vector<Paper> kPapers = {
    {"A4 landscape", 29.7, 21}, {"A4 portrait", 21, 29.7}, {"A3 landscape", 42, 29.7}, {"photo paper 15 x 10", 15, 10}};

const int kCounts[] = {1, 2, 7, 24, 100};

// count pictures of the set. Their true sizes are those of photos of the proportions; every fifth
// shows an off-centre crop of itself (its proportions are the crop's), and in the mixed set every
// seventh is missing (no true size, its rectangle's proportions).
std::vector<Item> pictures(const PictureSet& set, int count)
{
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        const double aspect = set.aspects[size_t(i) % set.aspects.size()];
        Item item;
        item.aspect = aspect;
        if (set.aspects.size() > 1 && i % 7 == 6) {
            item.aspect = 1.3;
            items.push_back(item);
            continue;
        }
        item.trueHeight = 1200 + 7 * i;
        item.trueWidth = int(std::lround(item.trueHeight * aspect));
        if (i % 5 == 4) {
            item.cropped = true;
            item.crop = {10, 30, 10 + item.trueWidth * 3 / 4, 30 + item.trueHeight * 2 / 3};
            item.aspect = double(item.crop.width()) / item.crop.height();
        }
        items.push_back(item);
    }
    return items;
}

bool hasSize(const Item& item)
{
    return item.trueWidth > 0 && item.trueHeight > 0;
}

double width(const PageRect& r)
{
    return r.right - r.left;
}
double height(const PageRect& r)
{
    return r.bottom - r.top;
}

// How much of a picture a central crop to proportions cell keeps.
double kept(double aspect, double cell)
{
    return std::min(aspect, cell) / std::max(aspect, cell);
}

struct LayoutCase {
    const char* name;
    std::function<Result(const std::vector<Item>&, const Paper&)> arrange;
    bool crops;
    // Whether a readable arrangement surely exists for count pictures on the paper (a few more may
    // be placed; none fewer).
    std::function<bool(int count, const Paper&)> mustPlace;
    // For photo size: how many prints of 10 x 15 cm fit on the paper.
    std::function<int(const Paper&)> capacity;
};

bool isPhotoPaper(const Paper& paper)
{
    return paper.width < 20;
}

const std::vector<LayoutCase>& layoutCases()
{
    static const std::vector<LayoutCase> cases = {
        {"grid",
         [](const std::vector<Item>& items, const Paper& p) {
             return grid(items, p.width, p.height, GridOptions{0, 0, kMargin, kGap, false});
         },
         false,
         [](int count, const Paper& p) { return count <= 7 || (count <= 24 && !isPhotoPaper(p)) || p.width > 40; },
         {}},
        {"grid filling its cells",
         [](const std::vector<Item>& items, const Paper& p) {
             return grid(items, p.width, p.height, GridOptions{0, 0, kMargin, kGap, true});
         },
         true,
         [](int count, const Paper& p) { return count <= 7 || (count <= 24 && !isPhotoPaper(p)) || p.width > 40; },
         {}},
        {"grid of two columns",
         [](const std::vector<Item>& items, const Paper& p) {
             return grid(items, p.width, p.height, GridOptions{0, 2, kMargin, kGap, false});
         },
         false, [](int count, const Paper& p) { return count <= 7 && !isPhotoPaper(p); }, {}},
        {"photo size 10 x 15",
         [](const std::vector<Item>& items, const Paper& p) {
             return photoSize(items, p.width, p.height, PhotoSizeOptions{10, 15, kMargin, kGap});
         },
         true, [](int, const Paper& p) { return !isPhotoPaper(p); },
         // A4: two upright prints side by side, or two lying ones one above the other; A3: two by two lying.
         [](const Paper& p) { return isPhotoPaper(p) ? 0 : p.width > 40 ? 4 : 2; }},
        {"collage",
         [](const std::vector<Item>& items, const Paper& p) {
             return collage(items, p.width, p.height, CollageOptions{kMargin, kGap, 7});
         },
         false,
         [](int count, const Paper& p) { return count <= 7 || (count <= 24 && !isPhotoPaper(p)) || p.width > 40; },
         {}},
    };
    return cases;
}

struct RuleCase {
    size_t layout;
    size_t paper;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << layoutCases()[c.layout].name << " on " << kPapers[c.paper].name;
}

std::vector<RuleCase> ruleCases()
{
    std::vector<RuleCase> cases;
    for (size_t l = 0; l < layoutCases().size(); ++l)
        for (size_t p = 0; p < kPapers.size(); ++p)
            cases.push_back({l, p});
    return cases;
}

void expectRulesKept(const std::vector<Item>& items, const Result& result, const Paper& paper, bool crops)
{
    ASSERT_EQ(result.placements.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const Placement& p = result.placements[i];
        if (!p.placed)
            continue;
        SCOPED_TRACE("picture " + std::to_string(i));
        const PageRect& r = p.rect;
        EXPECT_GE(r.left, kMargin - 1e-9);
        EXPECT_GE(r.top, kMargin - 1e-9);
        EXPECT_LE(r.right, paper.width - kMargin + 1e-9);
        EXPECT_LE(r.bottom, paper.height - kMargin + 1e-9);
        EXPECT_GE(std::min(width(r), height(r)), 1 - 1e-9) << "readable";

        const Item& item = items[i];
        if (p.turned) {
            ASSERT_TRUE(hasSize(item)) << "a picture of no known size is never turned";
            ASSERT_TRUE(p.crop.has_value());
            const double whole = double(item.trueWidth) / item.trueHeight, cell = width(r) / height(r);
            EXPECT_GT(kept(1 / whole, cell), kept(whole, cell)) << "turned only where it keeps more";
        }
        if (!p.crop) {
            EXPECT_NEAR(width(r) / height(r), item.aspect, 1e-9 * item.aspect) << "proportions kept";
            continue;
        }
        ASSERT_TRUE(crops) << "this layout does not crop";
        ASSERT_TRUE(hasSize(item)) << "a picture of no known size is never cropped";
        // In true pixels of the picture as it will be (turned when turned), central, as large as
        // the proportions allow, and of the rectangle's proportions to the pixel.
        const int w = p.turned ? item.trueHeight : item.trueWidth, h = p.turned ? item.trueWidth : item.trueHeight;
        const IntRect& c = *p.crop;
        EXPECT_GE(c.left, 0);
        EXPECT_GE(c.top, 0);
        EXPECT_LE(c.right, w);
        EXPECT_LE(c.bottom, h);
        EXPECT_LE(std::abs(c.left - (w - c.right)), 1) << "central across";
        EXPECT_LE(std::abs(c.top - (h - c.bottom)), 1) << "central down";
        EXPECT_TRUE(c.width() == w || c.height() == h) << "as large as it can be";
        const double aspect = width(r) / height(r);
        EXPECT_TRUE(std::abs(c.width() - c.height() * aspect) <= 0.5 + 1e-6 ||
                    std::abs(c.height() - c.width() / aspect) <= 0.5 + 1e-6)
            << c.width() << " x " << c.height() << " for " << aspect;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Placement &a = result.placements[i], &b = result.placements[j];
            if (!a.placed || !b.placed)
                continue;
            const double across = std::max(a.rect.left - b.rect.right, b.rect.left - a.rect.right);
            const double down = std::max(a.rect.top - b.rect.bottom, b.rect.top - a.rect.bottom);
            EXPECT_GE(std::max(across, down), kGap - 0.01) << "pictures " << i << " and " << j;
        }
    }
}

class Rules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(Rules, EveryPictureInsideApartAndReadableOrNothingPlaced)
{
    const LayoutCase& layout = layoutCases()[GetParam().layout];
    const Paper& paper = kPapers[GetParam().paper];
    const double roomWidth = paper.width - 2 * kMargin, roomHeight = paper.height - 2 * kMargin;
    for (const PictureSet& set : kPictureSets) {
        for (const int count : kCounts) {
            SCOPED_TRACE(std::to_string(count) + " pictures " + set.name);
            const std::vector<Item> items = pictures(set, count);
            const Result result = layout.arrange(items, paper);
            ASSERT_EQ(result.placements.size(), items.size());
            // Each picture at least 1 x 1 cm with half the gap around it cannot take more than the room.
            const bool cannot = count * (1 + kGap) * (1 + kGap) > (roomWidth + kGap) * (roomHeight + kGap);
            if (cannot) {
                EXPECT_FALSE(result.ok);
            }
            if (layout.mustPlace(count, paper)) {
                EXPECT_TRUE(result.ok) << result.message;
            }
            if (!result.ok) {
                EXPECT_FALSE(result.message.empty());
                EXPECT_TRUE(std::none_of(result.placements.begin(), result.placements.end(),
                                         [](const Placement& p) { return p.placed; }))
                    << "nothing placed";
                continue;
            }
            expectRulesKept(items, result, paper, layout.crops);
            const auto placed = std::count_if(result.placements.begin(), result.placements.end(),
                                              [](const Placement& p) { return p.placed; });
            if (layout.capacity) {
                EXPECT_EQ(placed, std::min(count, layout.capacity(paper)));
                EXPECT_EQ(result.message.empty(), placed == count) << result.message;
                for (const Placement& p : result.placements) {
                    if (p.placed && p.crop) {
                        EXPECT_NEAR(std::min(width(p.rect), height(p.rect)), 10, 1e-9) << "a print of 10 x 15 cm";
                        EXPECT_NEAR(std::max(width(p.rect), height(p.rect)), 15, 1e-9) << "a print of 10 x 15 cm";
                    }
                }
            } else {
                EXPECT_EQ(placed, count);
                EXPECT_TRUE(result.message.empty()) << result.message;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLayoutOnEveryPaper, Rules, ::testing::ValuesIn(ruleCases()));

} // namespace
} // namespace tavol
