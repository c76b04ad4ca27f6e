// Arrangements that flow over pages: every picture placed exactly once, inside its page, none
// overlapping another of its page, on as few pages as each layout's rule allows, over counts from
// one picture to a whole trip; the same with captions, a header and a footer, whose words overlap
// no picture, no other words and no edge; and given to a composition, the pages added and the
// pictures moved there as one step that undoes.
#include "layout/Layouts.h"
#include "model/Caption.h"
#include "model/DrawableImage.h"
#include "model/HeaderFooter.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/DocumentFixture.h"
#include "support/Pictures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tavol {
namespace {

using namespace layout;
using testing::readFile;
using testing::writeQuadrantPicture;

// Margin and gap in centimetres, shared by all the flow layouts and the checks on them.
constexpr double kMargin = 1, kGap = 0.5;

struct Paper {
    const char* name;
    double width, height;
};

// The same A4 sheet both ways round, so each rule is tried with the page wider and taller.
const Paper kPapers[] = {{"A4 landscape", 29.7, 21}, {"A4 portrait", 21, 29.7}};
// From one picture up to 300, enough to fill many pages under each rule.
const int kCounts[] = {1, 2, 29, 300};

// count photos whose proportions go round landscape, portrait, square and wide; every sixth shows
// a crop of itself.
std::vector<Item> pictures(int count)
{
    // Four proportions taken in turn by index.
    const double aspects[] = {1.5, 2.0 / 3, 1, 16.0 / 9};
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        Item item;
        item.aspect = aspects[i % 4];
        // Heights 1000 + i make every picture a different size. Example: i = 1 gives 1001 high and
        // lround(1001 x 2 / 3) = 667 wide.
        item.trueHeight = 1000 + i;
        item.trueWidth = int(std::lround(item.trueHeight * item.aspect));
        // Every sixth picture (i = 5, 11, ...) shows its left half. Example: i = 5 is 1005 high
        // with aspect 2/3, so 670 wide; the crop is 335 x 1005 and the aspect becomes 1/3.
        if (i % 6 == 5) {
            item.cropped = true;
            item.crop = {0, 0, item.trueWidth / 2, item.trueHeight};
            item.aspect = double(item.crop.width()) / item.crop.height();
        }
        items.push_back(item);
    }
    return items;
}

std::vector<Item> alike(int count)
{
    // Identical landscape pictures, 1.5 wide to 1 high and uncropped, for counting how many fit on
    // a page.
    Item item;
    item.trueWidth = 1500;
    item.trueHeight = 1000;
    item.aspect = 1.5;
    return std::vector<Item>(size_t(count), item);
}

int ceilDiv(int a, int b)
{
    // Rounds up for positive values. Example: 29 pictures at 12 a page gives (29 + 11) / 12 = 3
    // pages.
    return (a + b - 1) / b;
}

struct FlowCase {
    const char* name;
    std::function<Result(const std::vector<Item>&, const Paper&)> arrange;
    // The pages the rule asks for these pictures on this paper, given what the arrangement made
    // of them (for the rules that search, checked by asking for one page fewer).
    std::function<void(const std::vector<Item>&, const Paper&, const Result&)> fewest;
};

void PrintTo(const FlowCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<FlowCase>& flowCases()
{
    // Built once on first use and returned by reference, so the instantiation and every test read
    // the same cases.
    static const std::vector<FlowCase> cases = {
        {"grid of 3 x 4 a page",
         [](const std::vector<Item>& items, const Paper& p) {
             // A fixed 3 x 4 grid holds 12 a page, so 300 pictures need 25 pages.
             return gridPages(items, p.width, p.height, GridOptions{3, 4, kMargin, kGap, false});
         },
         [](const std::vector<Item>& items, const Paper&, const Result& r) {
             EXPECT_EQ(r.pages, ceilDiv(int(items.size()), 12));
         }},
        {"grid of 10 a page, filled",
         [](const std::vector<Item>& items, const Paper& p) {
             // No fixed rows or columns, cells filled, and the sixth field asks for 10 pictures a
             // page.
             return gridPages(items, p.width, p.height, GridOptions{0, 0, kMargin, kGap, true, 10});
         },
         [](const std::vector<Item>& items, const Paper&, const Result& r) {
             EXPECT_EQ(r.pages, ceilDiv(int(items.size()), 10));
         }},
        {"grid of its own choice",
         [](const std::vector<Item>& items, const Paper& p) {
             return gridPages(items, p.width, p.height, GridOptions{0, 0, kMargin, kGap, false});
         },
         [](const std::vector<Item>& items, const Paper& p, const Result& r) {
             if (r.pages == 1)
                 return;
             // One page fewer, each as full, would leave pictures unreadable.
             const int fuller = ceilDiv(int(items.size()), r.pages - 1);
             // Example: 29 pictures on 4 pages would need ceilDiv(29, 3) = 10 a page on three
             // pages, and the grid must refuse that count.
             EXPECT_FALSE(gridPages(items, p.width, p.height, GridOptions{0, 0, kMargin, kGap, false, fuller}).ok);
         }},
        {"photo size 10 x 15",
         [](const std::vector<Item>& items, const Paper& p) {
             return photoSizePages(items, p.width, p.height, PhotoSizeOptions{10, 15, kMargin, kGap});
         },
         [](const std::vector<Item>& items, const Paper& p, const Result& r) {
             // As many a page as one page places of many.
             const Result one = photoSize(alike(50), p.width, p.height, PhotoSizeOptions{10, 15, kMargin, kGap});
             const int capacity = int(std::count_if(one.placements.begin(), one.placements.end(),
                                                    [](const Placement& x) { return x.placed; }));
             ASSERT_GT(capacity, 0);
             EXPECT_EQ(r.pages, ceilDiv(int(items.size()), capacity));
         }},
        {"collage of 10 a page",
         [](const std::vector<Item>& items, const Paper& p) {
             // The last argument fixes 10 pictures a page, and 0 below leaves the count to the
             // collage.
             return collagePages(items, p.width, p.height, CollageOptions{kMargin, kGap, 3}, 10);
         },
         [](const std::vector<Item>& items, const Paper&, const Result& r) {
             EXPECT_EQ(r.pages, ceilDiv(int(items.size()), 10));
         }},
        {"collage of its own choice",
         [](const std::vector<Item>& items, const Paper& p) {
             return collagePages(items, p.width, p.height, CollageOptions{kMargin, kGap, 3}, 0);
         },
         [](const std::vector<Item>& items, const Paper& p, const Result& r) {
             if (r.pages == 1)
                 return;
             const int fuller = ceilDiv(int(items.size()), r.pages - 1);
             EXPECT_FALSE(collagePages(items, p.width, p.height, CollageOptions{kMargin, kGap, 3}, fuller).ok);
         }},
    };
    return cases;
}

class Flow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(Flow, EveryPicturePlacedOnceInsideItsPageApartOnTheFewestPages)
{
    const FlowCase& layout = GetParam();
    for (const Paper& paper : kPapers) {
        for (const int count : kCounts) {
            SCOPED_TRACE(std::to_string(count) + " pictures on " + paper.name);
            const std::vector<Item> items = pictures(count);
            const Result r = layout.arrange(items, paper);
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_TRUE(r.message.empty()) << r.message;
            ASSERT_EQ(r.placements.size(), items.size());
            // Page number mapped to the indices placed there, in ascending order because they are
            // pushed while walking the placements.
            std::map<int, std::vector<size_t>> onPage;
            for (size_t i = 0; i < items.size(); ++i) {
                const Placement& p = r.placements[i];
                ASSERT_TRUE(p.placed) << "picture " << i;
                ASSERT_GE(p.page, 0);
                ASSERT_LT(p.page, r.pages);
                onPage[p.page].push_back(i);
                EXPECT_GE(p.rect.left, kMargin - 1e-9) << i;
                EXPECT_GE(p.rect.top, kMargin - 1e-9) << i;
                EXPECT_LE(p.rect.right, paper.width - kMargin + 1e-9) << i;
                EXPECT_LE(p.rect.bottom, paper.height - kMargin + 1e-9) << i;
                // Each side must be at least 1 cm, with the same small tolerance used for the
                // margins.
                EXPECT_GE(std::min(p.rect.right - p.rect.left, p.rect.bottom - p.rect.top), 1 - 1e-9) << i;
            }
            // The map holds only pages that received a picture, so its size equals r.pages only if
            // no page in the range is empty.
            EXPECT_EQ(int(onPage.size()), r.pages) << "no page left empty";
            for (const auto& [page, placed] : onPage) {
                // Pages follow the pictures' order: a page holds a run of them.
                EXPECT_EQ(placed.back() - placed.front() + 1, placed.size()) << "page " << page;
                for (size_t a = 0; a < placed.size(); ++a) {
                    for (size_t b = a + 1; b < placed.size(); ++b) {
                        const PageRect &x = r.placements[placed[a]].rect, &y = r.placements[placed[b]].rect;
                        // across is positive when the two rectangles are apart side by side, and
                        // down when they are apart vertically. Example: x ending at 10 and y
                        // starting at 10.5 gives across = 0.5.
                        const double across = std::max(x.left - y.right, y.left - x.right);
                        const double down = std::max(x.top - y.bottom, y.top - x.bottom);
                        // Pairs must be apart by the gap along at least one axis, with 0.01 cm
                        // allowed for rounding.
                        EXPECT_GE(std::max(across, down), kGap - 0.01)
                            << "pictures " << placed[a] << " and " << placed[b] << " on page " << page;
                    }
                }
            }
            // Run last, after every placement has been checked on this paper and count.
            layout.fewest(items, paper, r);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Flow, ::testing::ValuesIn(flowCases()));

TEST(FlowingCollage, PicturesAreBalancedOverThePages)
{
    const Result r = collagePages(pictures(29), 29.7, 21, CollageOptions{kMargin, kGap, 1}, 10);
    ASSERT_TRUE(r.ok) << r.message;
    std::vector<int> counts(size_t(r.pages));
    for (const Placement& p : r.placements)
        ++counts[size_t(p.page)];
    // 29 pictures at up to 10 a page take three pages, split 10, 10 and 9 rather than being spread
    // more evenly.
    EXPECT_EQ(counts, (std::vector<int>{10, 10, 9}));
}

TEST(FlowingGrid, EveryPageHasTheShapeOfTheFirst)
{
    // 7 pictures at 4 a page: the first picture of the second page sits in the first
    // page's first cell, not alone filling the room.
    const Result r = gridPages(alike(7), 29.7, 21, GridOptions{0, 0, kMargin, kGap, true, 4});
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.pages, 2);
    // With 4 a page, placements 0 to 3 fill page 0, so placement 4 is the first on page 1 and must
    // take the same cell as placement 0.
    const PageRect &first = r.placements[0].rect, &last = r.placements[4].rect;
    EXPECT_EQ(r.placements[4].page, 1);
    EXPECT_NEAR(last.left, first.left, 1e-9);
    EXPECT_NEAR(last.right, first.right, 1e-9);
    EXPECT_NEAR(last.bottom, first.bottom, 1e-9);
}

TEST(FlowingGrid, APageCountTheGridCannotHoldIsRefused)
{
    // The sixth field asks for 5 a page, more than the 4 cells of a 2 x 2 grid, so the whole
    // result is refused and nothing is placed.
    const Result r = gridPages(alike(7), 29.7, 21, GridOptions{2, 2, kMargin, kGap, false, 5});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "A grid of 2 rows and 2 columns has room for 4 pictures, not 5.");
    EXPECT_TRUE(std::none_of(r.placements.begin(), r.placements.end(), [](const Placement& p) { return p.placed; }));
}

TEST(FlowingPhotoSize, NoPictureIsLeftOut)
{
    // 30 prints of 10 x 15 cm on A4 portrait: two a page, fifteen pages, nothing told.
    const Result r = photoSizePages(alike(30), 21, 29.7, PhotoSizeOptions{10, 15, kMargin, kGap});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.pages, 15);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(r.placements.back().page, 14);
}

// --- with words: captions beside the pictures, a header and a footer ---

struct WordsCase {
    const char* name;
    // The caption of picture i (an empty template: none).
    std::function<Caption(int)> caption;
    HeaderFooter header, footer;
};

// The caption's size defaults to 9 unless a case asks for more.
Caption captionOf(const char* templ, CaptionPlace place, double size = 9)
{
    Caption caption;
    caption.templ = templ;
    caption.place = place;
    caption.style.size = size;
    return caption;
}

HeaderFooter pageLine(const char* centre, double size = 9)
{
    HeaderFooter line;
    line.centre = centre;
    line.style.size = size;
    return line;
}

const std::vector<WordsCase>& wordsCases()
{
    static const std::vector<WordsCase> cases = {
        {"two lines below each", [](int) { return captionOf("{name}\n{date}", CaptionPlace::Below); }, {}, {}},
        {"one large line above each", [](int) { return captionOf("{name}", CaptionPlace::Above, 14); }, {}, {}},
        {"over each picture's edge", [](int) { return captionOf("{name}", CaptionPlace::Over); }, {}, {}},
        {"mixed: below, none, above, over",
         [](int i) {
             const CaptionPlace places[] = {CaptionPlace::Below, CaptionPlace::Below, CaptionPlace::Above,
                                            CaptionPlace::Over};
             // Every fourth picture, from index 1, has an empty template and so no caption. Sizes
             // run 6, 7, 8 by index.
             return captionOf(i % 4 == 1 ? "" : "{name}\n{camera}\n{date}", places[i % 4], 6 + i % 3);
         },
         {},
         {}},
        {"header and footer alone", [](int) { return Caption{}; }, pageLine("Trip"), pageLine("Page {page} of {pages}")},
        {"a large footer and captions below",
         [](int) { return captionOf("{name}\n{page}", CaptionPlace::Below); },
         {},
         pageLine("Page {page} of {pages}", 30)},
    };
    return cases;
}

// The items with their captions' room, as layoutItems gives it.
std::vector<Item> captioned(std::vector<Item> items, const WordsCase& words)
{
    // Any place other than Above, Over included, writes the caption's reserve() into captionBelow.
    for (size_t i = 0; i < items.size(); ++i) {
        const Caption caption = words.caption(int(i));
        (caption.place == CaptionPlace::Above ? items[i].captionAbove : items[i].captionBelow) = caption.reserve();
    }
    return items;
}

struct WordsLayout {
    const char* name;
    std::function<Result(const std::vector<Item>&, const Paper&, const Reserve&)> arrange;
};

const std::vector<WordsLayout>& wordsLayouts()
{
    static const std::vector<WordsLayout> layouts = {
        {"grid of 3 x 4 a page",
         [](const std::vector<Item>& items, const Paper& p, const Reserve& r) {
             // The reserve is the last field here, so the same three grid set-ups as above now
             // keep room for the header and footer.
             return gridPages(items, p.width, p.height, GridOptions{3, 4, kMargin, kGap, false, 0, r});
         }},
        {"grid of 10 a page, filled",
         [](const std::vector<Item>& items, const Paper& p, const Reserve& r) {
             return gridPages(items, p.width, p.height, GridOptions{0, 0, kMargin, kGap, true, 10, r});
         }},
        {"grid of its own choice",
         [](const std::vector<Item>& items, const Paper& p, const Reserve& r) {
             return gridPages(items, p.width, p.height, GridOptions{0, 0, kMargin, kGap, false, 0, r});
         }},
        {"photo size 10 x 15",
         [](const std::vector<Item>& items, const Paper& p, const Reserve& r) {
             return photoSizePages(items, p.width, p.height, PhotoSizeOptions{10, 15, kMargin, kGap, r});
         }},
        {"collage of 10 a page",
         [](const std::vector<Item>& items, const Paper& p, const Reserve& r) {
             return collagePages(items, p.width, p.height, CollageOptions{kMargin, kGap, 3, r}, 10);
         }},
        {"collage of its own choice",
         [](const std::vector<Item>& items, const Paper& p, const Reserve& r) {
             return collagePages(items, p.width, p.height, CollageOptions{kMargin, kGap, 3, r}, 0);
         }},
    };
    return layouts;
}

struct WordsFlowCase {
    size_t layout, words;
};

void PrintTo(const WordsFlowCase& c, std::ostream* os)
{
    *os << wordsLayouts()[c.layout].name << " with " << wordsCases()[c.words].name;
}

std::vector<WordsFlowCase> wordsFlowCases()
{
    // Every layout is paired with every set of words, 6 x 6 = 36 cases, named through PrintTo.
    std::vector<WordsFlowCase> cases;
    for (size_t l = 0; l < wordsLayouts().size(); ++l)
        for (size_t w = 0; w < wordsCases().size(); ++w)
            cases.push_back({l, w});
    return cases;
}

// How far two rectangles overlap each way (positive both ways: they overlap).
bool overlap(const PageRect& a, const PageRect& b)
{
    // Rectangles that only touch, or overlap by no more than the tolerance, do not count as
    // overlapping.
    const double tolerance = 1e-9;
    return std::min(a.right, b.right) - std::max(a.left, b.left) > tolerance &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > tolerance;
}

bool inside(const PageRect& inner, const PageRect& outer)
{
    const double tolerance = 1e-9;
    return inner.left >= outer.left - tolerance && inner.right <= outer.right + tolerance &&
           inner.top >= outer.top - tolerance && inner.bottom <= outer.bottom + tolerance;
}

// Shows a rectangle in failure messages.
std::string text(const PageRect& r)
{
    return "{top " + std::to_string(r.top) + ", bottom " + std::to_string(r.bottom) + ", left " +
           std::to_string(r.left) + ", right " + std::to_string(r.right) + "}";
}

class FlowWithWords : public ::testing::TestWithParam<WordsFlowCase> {};

TEST_P(FlowWithWords, WordsOverlapNoPictureNoOtherWordsAndNoEdge)
{
    const WordsLayout& layout = wordsLayouts()[GetParam().layout];
    const WordsCase& words = wordsCases()[GetParam().words];
    const Reserve reserve{words.header.reserve(), words.footer.reserve()};
    for (const Paper& paper : kPapers) {
        // Where pictures and captions may lie: the paper less the margin and the header's and
        // footer's room.
        const PageRect room{std::max(kMargin, reserve.top), paper.height - std::max(kMargin, reserve.bottom), kMargin,
                            paper.width - kMargin};
        const PageRect sheet{0, paper.height, 0, paper.width};
        for (const int count : kCounts) {
            SCOPED_TRACE(std::to_string(count) + " pictures on " + paper.name);
            const std::vector<Item> items = captioned(pictures(count), words);
            const Result r = layout.arrange(items, paper, reserve);
            ASSERT_TRUE(r.ok) << r.message;
            ASSERT_EQ(r.placements.size(), items.size());
            // Every box on each page: pictures, then captions beside them (a caption over its
            // picture lies inside it), then the header's and footer's parts.
            struct Box {
                PageRect rect;
                std::string what;
                size_t picture;
                bool ownPicture; // a picture's own rectangle, which its caption over it may overlap
            };
            std::map<int, std::vector<Box>> boxes;
            for (size_t i = 0; i < items.size(); ++i) {
                const Placement& p = r.placements[i];
                ASSERT_TRUE(p.placed) << "picture " << i;
                ASSERT_TRUE(inside(p.rect, room)) << "picture " << i << " at " << text(p.rect);
                const double w = p.rect.right - p.rect.left, h = p.rect.bottom - p.rect.top;
                EXPECT_GE(std::min(w, h), 1 - 1e-9) << "picture " << i << " readable";
                // Proportions are checked only for placements that carry no crop, since a crop may
                // change the shown shape.
                if (!p.crop) {
                    EXPECT_NEAR(w / h, items[i].aspect, 1e-9 * items[i].aspect) << "picture " << i << " proportions";
                }
                boxes[p.page].push_back({p.rect, "picture " + std::to_string(i), i, true});
                const Caption caption = words.caption(int(i));
                if (!caption.present())
                    continue;
                // The caption's box is derived from the placed rectangle, so its position follows
                // the arrangement.
                const PageRect box = caption.box(p.rect);
                if (caption.place == CaptionPlace::Over) {
                    EXPECT_TRUE(inside(box, p.rect)) << "caption " << i << " over its picture";
                    boxes[p.page].push_back({box, "caption " + std::to_string(i), i, false});
                    continue;
                }
                // A caption beside its picture must stay on the sheet and also inside the room
                // left by the margin, header and footer.
                EXPECT_TRUE(inside(box, sheet)) << "caption " << i << " at " << text(box);
                EXPECT_TRUE(inside(box, room)) << "caption " << i << " at " << text(box);
                boxes[p.page].push_back({box, "caption " + std::to_string(i), i, false});
            }
            for (auto& [page, onPage] : boxes) {
                // Each of the three parts of the header and footer is added as its own box on
                // every page that holds pictures. The last argument is true for the footer.
                for (int part = 0; part < 3; ++part) {
                    if (words.header.present())
                        onPage.push_back({words.header.box(part, paper.width, paper.height, false), "header",
                                          items.size(), false});
                    if (words.footer.present())
                        onPage.push_back({words.footer.box(part, paper.width, paper.height, true), "footer",
                                          items.size(), false});
                }
                for (size_t a = 0; a < onPage.size(); ++a) {
                    for (size_t b = a + 1; b < onPage.size(); ++b) {
                        const Box &x = onPage[a], &y = onPage[b];
                        // A caption over its own picture, and the three parts of one line, touch.
                        if (x.picture == y.picture && x.picture < items.size() && (x.ownPicture || y.ownPicture) &&
                            words.caption(int(x.picture)).place == CaptionPlace::Over)
                            continue;
                        // Boxes with the same name and no picture index are parts of one header or
                        // footer line, which may touch each other.
                        if (x.what == y.what && x.picture == items.size())
                            continue;
                        EXPECT_FALSE(overlap(x.rect, y.rect))
                            << x.what << " " << text(x.rect) << " and " << y.what << " " << text(y.rect) << " on page " << page;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FlowWithWords, ::testing::ValuesIn(wordsFlowCases()));

TEST(WordsRoom, ACaptionTooTallForThePaperIsRefusedWithNothingPlaced)
{
    // Four lines of 200 pt leave no readable picture on a photo paper of 15 x 10 cm.
    std::vector<Item> items = alike(2);
    for (Item& item : items)
        item.captionBelow = captionOf("a\nb\nc\nd", CaptionPlace::Below, 200).reserve();
    for (const Result& r : {gridPages(items, 15, 10, GridOptions{}), photoSizePages(items, 15, 10, PhotoSizeOptions{5, 5}),
                            collagePages(items, 15, 10, CollageOptions{}, 0)}) {
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.empty());
        EXPECT_TRUE(std::none_of(r.placements.begin(), r.placements.end(), [](const Placement& p) { return p.placed; }));
    }
}

TEST(WordsRoom, AHeaderAndFooterTallerThanThePaperLeaveNoRoom)
{
    // A 1000 pt header reserves more than the 21 cm height, and the grid reports that the page
    // leaves no room.
    const Reserve reserve{pageLine("Title", 1000).reserve(), 0};
    const Result r = gridPages(alike(3), 29.7, 21, GridOptions{0, 0, kMargin, kGap, false, 0, reserve});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "The margin, the header and the footer leave no room on the paper.");
}

// Seven photos on page 2 of three pages, arranged as prints of 10 x 15 cm on A4 portrait.
class FlowOnComposition : public testing::DocumentFixture {
protected:
    void SetUp() override
    {
        m_doc.OnNewDocument();
        m_doc.setPaperSize(21, 29.7);
        // The seven pictures go onto page 1, the page just added, which leaves page 0 empty.
        m_doc.newPage();
        for (int i = 0; i < 7; ++i) {
            const std::string picture = path(("p" + std::to_string(i) + ".png").c_str());
            writeQuadrantPicture(picture, 60 + i, 40);
            ASSERT_TRUE(m_doc.addImage(picture));
        }
        m_doc.newPage();
        // A third, empty page is added before page 1 is made current again. The history is then
        // cleared, so only the arrangement counts.
        m_doc.setCurrentPage(1);
        m_doc.history().clear();
    }
    // The pictures' file names, page by page.
    std::vector<std::vector<std::string>> names() const
    {
        // Each page's pictures are listed by the last part of their file path, in the order of the
        // page's objects.
        std::vector<std::vector<std::string>> pages;
        for (int p = 0; p < m_doc.pageCount(); ++p) {
            pages.emplace_back();
            for (const auto& object : m_doc.pageAt(p).objects())
                pages.back().push_back(
                    QString::fromStdString(static_cast<const CDrawableImage&>(*object).m_file_name)
                        .section('/', -1)
                        .toStdString());
        }
        return pages;
    }
};

TEST_F(FlowOnComposition, PagesAreAddedAfterTheCurrentOneInOneStepThatUndoes)
{
    const std::string before = saved("before.tavol");
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6};
    m_doc.beginChange();
    const Result r = photoSizePages(layoutItems(m_doc, all), 21, 29.7, PhotoSizeOptions{10, 15, kMargin, kGap});
    // Seven prints at two a page need four pages. The arranged page keeps the first two and three
    // pages are inserted after it, ahead of the empty last page, giving six in all.
    ASSERT_EQ(r.pages, 4);
    ASSERT_TRUE(applyArrangement(m_doc, all, r));
    ASSERT_TRUE(m_doc.commitChange("Photo size"));
    EXPECT_EQ(m_doc.history().count(), 1);
    EXPECT_EQ(m_doc.currentPage(), 1) << "the page arranged stays shown";
    EXPECT_EQ(names(), (std::vector<std::vector<std::string>>{
                           {}, {"p0.png", "p1.png"}, {"p2.png", "p3.png"}, {"p4.png", "p5.png"}, {"p6.png"}, {}}));
    // Each moved picture kept the place the arrangement gave it.
    EXPECT_NEAR(m_doc.pageAt(4).objectAt(0)->m_position.left, r.placements[6].rect.left, 1e-9);
    EXPECT_NEAR(m_doc.pageAt(4).objectAt(0)->m_position.top, r.placements[6].rect.top, 1e-9);
    const std::string after = saved("after.tavol");
    m_doc.history().undo();
    EXPECT_EQ(saved("undone.tavol"), before);
    // Undo removes the three inserted pages as well as moving the pictures back.
    EXPECT_EQ(m_doc.pageCount(), 3);
    m_doc.history().redo();
    EXPECT_EQ(saved("redone.tavol"), after);
}

} // namespace
} // namespace tavol
