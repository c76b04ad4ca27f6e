// Arrangements that flow over pages: every picture placed exactly once, inside its page, none
// overlapping another of its page, on as few pages as each layout's rule allows, over counts from
// one picture to a whole trip; and given to a composition, the pages added and the pictures moved
// there as one step that undoes.
#include "layout/Layouts.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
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

constexpr double kMargin = 1, kGap = 0.5;

struct Paper {
    const char* name;
    double width, height;
};

const Paper kPapers[] = {{"A4 landscape", 29.7, 21}, {"A4 portrait", 21, 29.7}};
const int kCounts[] = {1, 2, 29, 300};

// count photos whose proportions go round landscape, portrait, square and wide; every sixth shows
// a crop of itself.
std::vector<Item> pictures(int count)
{
    const double aspects[] = {1.5, 2.0 / 3, 1, 16.0 / 9};
    std::vector<Item> items;
    for (int i = 0; i < count; ++i) {
        Item item;
        item.aspect = aspects[i % 4];
        item.trueHeight = 1000 + i;
        item.trueWidth = int(std::lround(item.trueHeight * item.aspect));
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
    Item item;
    item.trueWidth = 1500;
    item.trueHeight = 1000;
    item.aspect = 1.5;
    return std::vector<Item>(size_t(count), item);
}

int ceilDiv(int a, int b)
{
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
    static const std::vector<FlowCase> cases = {
        {"grid of 3 x 4 a page",
         [](const std::vector<Item>& items, const Paper& p) {
             return gridPages(items, p.width, p.height, GridOptions{3, 4, kMargin, kGap, false});
         },
         [](const std::vector<Item>& items, const Paper&, const Result& r) {
             EXPECT_EQ(r.pages, ceilDiv(int(items.size()), 12));
         }},
        {"grid of 10 a page, filled",
         [](const std::vector<Item>& items, const Paper& p) {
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
                EXPECT_GE(std::min(p.rect.right - p.rect.left, p.rect.bottom - p.rect.top), 1 - 1e-9) << i;
            }
            EXPECT_EQ(int(onPage.size()), r.pages) << "no page left empty";
            for (const auto& [page, placed] : onPage) {
                // Pages follow the pictures' order: a page holds a run of them.
                EXPECT_EQ(placed.back() - placed.front() + 1, placed.size()) << "page " << page;
                for (size_t a = 0; a < placed.size(); ++a) {
                    for (size_t b = a + 1; b < placed.size(); ++b) {
                        const PageRect &x = r.placements[placed[a]].rect, &y = r.placements[placed[b]].rect;
                        const double across = std::max(x.left - y.right, y.left - x.right);
                        const double down = std::max(x.top - y.bottom, y.top - x.bottom);
                        EXPECT_GE(std::max(across, down), kGap - 0.01)
                            << "pictures " << placed[a] << " and " << placed[b] << " on page " << page;
                    }
                }
            }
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
    EXPECT_EQ(counts, (std::vector<int>{10, 10, 9}));
}

TEST(FlowingGrid, EveryPageHasTheShapeOfTheFirst)
{
    // 7 pictures at 4 a page: the first picture of the second page sits in the first
    // page's first cell, not alone filling the room.
    const Result r = gridPages(alike(7), 29.7, 21, GridOptions{0, 0, kMargin, kGap, true, 4});
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.pages, 2);
    const PageRect &first = r.placements[0].rect, &last = r.placements[4].rect;
    EXPECT_EQ(r.placements[4].page, 1);
    EXPECT_NEAR(last.left, first.left, 1e-9);
    EXPECT_NEAR(last.right, first.right, 1e-9);
    EXPECT_NEAR(last.bottom, first.bottom, 1e-9);
}

TEST(FlowingGrid, APageCountTheGridCannotHoldIsRefused)
{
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

// Seven photos on page 2 of three pages, arranged as prints of 10 x 15 cm on A4 portrait.
class FlowOnComposition : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_doc.OnNewDocument();
        m_doc.setPaperSize(21, 29.7);
        m_doc.newPage();
        for (int i = 0; i < 7; ++i) {
            const std::string picture = path(("p" + std::to_string(i) + ".png").c_str());
            writeQuadrantPicture(picture, 60 + i, 40);
            ASSERT_TRUE(m_doc.addImage(picture));
        }
        m_doc.newPage();
        m_doc.setCurrentPage(1);
        m_doc.history().clear();
    }
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }
    std::string saved(const char* name)
    {
        EXPECT_TRUE(m_doc.OnSaveDocument(path(name)));
        return readFile(path(name));
    }
    // The pictures' file names, page by page.
    std::vector<std::vector<std::string>> names() const
    {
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

    QTemporaryDir m_dir;
    RecordingMessageService m_messages;
    CTavolDoc m_doc{m_messages};
};

TEST_F(FlowOnComposition, PagesAreAddedAfterTheCurrentOneInOneStepThatUndoes)
{
    const std::string before = saved("before.tavol");
    const std::vector<int> all{0, 1, 2, 3, 4, 5, 6};
    m_doc.beginChange();
    const Result r = photoSizePages(layoutItems(m_doc, all), 21, 29.7, PhotoSizeOptions{10, 15, kMargin, kGap});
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
    EXPECT_EQ(m_doc.pageCount(), 3);
    m_doc.history().redo();
    EXPECT_EQ(saved("redone.tavol"), after);
}

} // namespace
} // namespace tavol
