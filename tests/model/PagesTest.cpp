// A composition of several pages: the file keeps page 1 as a one-page composition is written and
// the others after it, reads back byte for byte, refuses a malformed page as any malformed file;
// every page operation is one undo step that gives back exactly the composition before and after.
#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/DocumentFixture.h"
#include "support/Pictures.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace tavol {
namespace {

using namespace testing;

// Three pages: two pictures on the first (the second cropped and turned), one on the second, none
// on the third; the second page shown.
class Book : public DocumentFixture {
protected:
    // Pictures go into the fixture's directory through path(). Once the three pages are built, the
    // history is cleared and the document marked unchanged, so each test starts with no undo step,
    // which PageHistory relies on when it expects exactly one.
    void SetUp() override
    {
        ASSERT_TRUE(m_doc.OnNewDocument());
        ASSERT_TRUE(m_doc.addImage(writeQuadrantPicture(path("a.png"), 80, 60)));
        ASSERT_TRUE(m_doc.addImage(writeQuadrantPicture(path("b.png"), 50, 90)));
        auto& b = static_cast<CDrawableImage&>(*m_doc.page().objectAt(1));
        // Cropping the second picture makes page 1 carry a picture sizes line, 1;50;90, for object
        // 1, whose picture is 50 by 90.
        b.SetCrop(5, 10, 45, 70);
        b.m_rotated = true;
        b.m_angle = 12.5;
        m_doc.newPage();
        ASSERT_TRUE(m_doc.addImage(writeSolidPicture(path("c.png"), 30, 40, kGreen)));
        m_doc.page().objectAt(0)->MoveBy(2, 1);
        m_doc.newPage();
        // Page 2 is left shown; the reopened file in the first test shows the first page again.
        m_doc.setCurrentPage(1);
        m_doc.history().clear();
        m_doc.setChanged(false);
    }
};

TEST_F(Book, PageOneIsWrittenAsAOnePageCompositionAndTheOthersFollowIt)
{
    const std::string text = saved("book.tavol");
    // This is the first page written alone as a one-page composition; the full save must begin
    // with exactly these bytes.
    const std::string pageOne = CompositionWriter::text(m_doc, m_dir.path().toStdString(), false, 0);
    // What a reader of one page reads: everything up to the first "page" line.
    ASSERT_EQ(text.substr(0, pageOne.size()), pageOne);
    const std::string rest = text.substr(pageOne.size());
    // The second page follows as a page line, its object count of 1, then the record of c.png
    // named without its directory.
    EXPECT_EQ(rest.rfind("page\r\n1\r\nimage|c.png|", 0), 0u) << rest;
    // Page 2 ends with its one-entry order; page 3 is a page line, a count of 0 and an empty
    // order.
    const std::string tail = "\r\nz order\r\n0\r\npage\r\n0\r\nz order\r\n";
    ASSERT_GT(rest.size(), tail.size());
    EXPECT_EQ(rest.substr(rest.size() - tail.size()), tail);

    CTavolDoc again(m_messages);
    ASSERT_TRUE(again.OnOpenDocument(path("book.tavol")));
    ASSERT_EQ(again.pageCount(), 3);
    // The shown page is not kept in the file, so the reopened book shows the first page.
    EXPECT_EQ(again.currentPage(), 0);
    EXPECT_EQ(again.pageAt(0).getObjectCount(), 2);
    EXPECT_EQ(again.pageAt(1).getObjectCount(), 1);
    EXPECT_EQ(again.pageAt(2).getObjectCount(), 0);
    ASSERT_TRUE(again.OnSaveDocument(path("again.tavol")));
    // Reading and writing again gives the same bytes, so no field is lost or reformatted on the
    // way.
    EXPECT_EQ(readFile(path("again.tavol")), text);

    // The first page alone, as an older program keeps it when it saves: one page, the same bytes.
    ASSERT_TRUE(writeFile(path("old.tavol"), pageOne));
    CTavolDoc old(m_messages);
    ASSERT_TRUE(old.OnOpenDocument(path("old.tavol")));
    EXPECT_EQ(old.pageCount(), 1);
    ASSERT_TRUE(old.OnSaveDocument(path("old2.tavol")));
    EXPECT_EQ(readFile(path("old2.tavol")), pageOne);
}

TEST_F(Book, ThePaperColourAndTheCropSizesOfEveryPageComeBack)
{
    m_doc.setBackgroundColor(RGB(1, 2, 3));
    m_doc.setCurrentPage(0);
    // Copying page 1 inserts the copy as page 2, giving four pages, two of which hold the cropped
    // picture.
    m_doc.duplicatePage(); // a cropped picture on page 2 too
    const std::string text = saved("coloured.tavol");
    // The colour once, with page 1; the sizes of each page's cropped pictures with that page.
    EXPECT_EQ(text.find("background\r\n1;2;3\r\npicture sizes\r\n1;50;90\r\npage\r\n2\r\n"), text.find("background"));
    // The copy ends with the order 1, 0 and its own sizes line, before the page of c.png with its
    // one object.
    EXPECT_NE(text.find("z order\r\n1\r\n0\r\npicture sizes\r\n1;50;90\r\npage\r\n1\r\n"), std::string::npos);
    CTavolDoc again(m_messages);
    ASSERT_TRUE(again.OnOpenDocument(path("coloured.tavol")));
    EXPECT_EQ(again.pageCount(), 4);
    EXPECT_EQ(again.getBackgroundColor(), RGB(1, 2, 3));
    ASSERT_TRUE(again.OnSaveDocument(path("again.tavol")));
    EXPECT_EQ(readFile(path("again.tavol")), text);
}

struct Malformed {
    const char* name;
    const char* section; // after a valid first page
};

void PrintTo(const Malformed& m, std::ostream* os)
{
    *os << m.name;
}

class MalformedPage : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedPage, IsRefusedAsAnyMalformedCompositionAndNothingIsKept)
{
    QTemporaryDir dir;
    const std::string picture = writeSolidPicture(dir.filePath("p.png").toStdString(), 20, 10, kRed);
    const std::string record = "image|" + picture + "|5;10;5;15|false|0;0;0;0|false|0\r\n";
    std::string section = GetParam().section;
    // Each R line becomes the record. The search restarts from the front each time, which ends
    // because the record itself ends in 0 and never in R.
    for (size_t at; (at = section.find("R\r\n")) != std::string::npos;)
        section.replace(at, 3, record);
    const std::string file = dir.filePath("bad.tavol").toStdString();
    // The two opening numbers and a first page of one record with order 0 are valid by themselves,
    // so only the appended section can make the file malformed.
    ASSERT_TRUE(writeFile(file, "29.7\r\n21\r\n1\r\n" + record + "z order\r\n0\r\n" + section));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    EXPECT_FALSE(doc.OnOpenDocument(file));
    EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::Malformed);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "File " + file + " is not a valid composition");
    // Nothing of the good first page is kept; the document is left with a single empty page.
    EXPECT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.page().getObjectCount(), 0);
}

// OrderEntryNegative writes -0, which is refused though its value is zero. GoodPageThenBadOne
// shows that one bad page throws away the pages read before it.
INSTANTIATE_TEST_SUITE_P(
    EveryPart, MalformedPage,
    ::testing::ValuesIn(std::vector<Malformed>{
        {"NoCount", "page\r\n"},
        {"CountNotANumber", "page\r\ntwo\r\nR\r\nz order\r\n0\r\n"},
        {"NegativeCount", "page\r\n-1\r\nz order\r\n"},
        {"CountWithMore", "page\r\n1 1\r\nR\r\nz order\r\n0\r\n"},
        {"CountTooLarge", "page\r\n99999999999999999999999\r\nR\r\nz order\r\n0\r\n"},
        {"FewerRecordsThanCounted", "page\r\n3\r\nR\r\nR\r\nz order\r\n0\r\n1\r\n"},
        {"RecordOfAnotherKind", "page\r\n1\r\ntext|x|1;2;3;4|false|0;0;0;0|false|0\r\nz order\r\n0\r\n"},
        {"RecordNonFinite", "page\r\n1\r\nimage|p.png|nan;10;5;15|false|0;0;0;0|false|0\r\nz order\r\n0\r\n"},
        {"NoOrderLine", "page\r\n1\r\nR\r\n0\r\n"},
        {"OrderEntryMissing", "page\r\n2\r\nR\r\nR\r\nz order\r\n1\r\n"},
        {"OrderEntryTwice", "page\r\n2\r\nR\r\nR\r\nz order\r\n1\r\n1\r\n"},
        {"OrderEntryOutOfRange", "page\r\n1\r\nR\r\nz order\r\n1\r\n"},
        {"OrderEntryNegative", "page\r\n1\r\nR\r\nz order\r\n-0\r\n"},
        {"SizeOfNoPicture", "page\r\n1\r\nR\r\nz order\r\n0\r\npicture sizes\r\n4;20;10\r\n"},
        {"SizeOfNothing", "page\r\n1\r\nR\r\nz order\r\n0\r\npicture sizes\r\n0;0;10\r\n"},
        {"GoodPageThenBadOne", "page\r\n1\r\nR\r\nz order\r\n0\r\npage\r\n1\r\nz order\r\n"},
    }));

TEST(ManyPages, AFileOfMorePagesThanAnyBookIsRefused)
{
    QTemporaryDir dir;
    std::string text = "29.7\r\n21\r\n0\r\nz order\r\n";
    // The opening page counts as one, so kMaxPages - 1 more make exactly the most a file may hold.
    for (int i = 1; i < CompositionReader::kMaxPages; ++i)
        text += "page\r\n0\r\nz order\r\n";
    const std::string file = dir.filePath("thick.tavol").toStdString();
    ASSERT_TRUE(writeFile(file, text));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnOpenDocument(file)); // the most there may be
    EXPECT_EQ(doc.pageCount(), CompositionReader::kMaxPages);
    // One page more is refused, even when opened into a document that already holds a book.
    ASSERT_TRUE(writeFile(file, text + "page\r\n0\r\nz order\r\n"));
    EXPECT_FALSE(doc.OnOpenDocument(file));
    EXPECT_EQ(doc.lastOpenResult(), CTavolDoc::OpenResult::Malformed);
}

TEST(LaterLines, WhatFollowsThePagesIsIgnoredAsTodayAfterTheOrder)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("later.tavol").toStdString();
    // The unknown lines after the last page's order do not make the file malformed.
    ASSERT_TRUE(writeFile(file, "29.7\r\n21\r\n0\r\nz order\r\npage\r\n0\r\nz order\r\nsomething newer\r\n1;2\r\n"));
    RecordingMessageService messages;
    CTavolDoc doc(messages);
    ASSERT_TRUE(doc.OnOpenDocument(file));
    EXPECT_EQ(doc.pageCount(), 2);
}

struct PageChange {
    const char* name;
    std::function<void(CTavolDoc&)> make;
};

void PrintTo(const PageChange& c, std::ostream* os)
{
    *os << c.name;
}

class PageHistory : public Book, public ::testing::WithParamInterface<PageChange> {};

TEST_P(PageHistory, UndoneTheBookIsAsBeforeRedoneAsAfter)
{
    // The saved bytes stand for the whole book, so equality after undo or redo shows that nothing
    // else moved.
    const std::string before = saved("before.tavol");
    const int shownBefore = m_doc.currentPage();
    GetParam().make(m_doc);
    ASSERT_EQ(m_doc.history().count(), 1);
    EXPECT_EQ(m_doc.history().undoText(), QString::fromLatin1(GetParam().name));
    const std::string after = saved("after.tavol");
    const int shownAfter = m_doc.currentPage();
    ASSERT_NE(after, before);
    // Two rounds check that a step once undone and redone can be undone and redone again.
    for (int round = 0; round < 2; ++round) {
        m_doc.history().undo();
        EXPECT_EQ(saved("undone.tavol"), before);
        EXPECT_EQ(m_doc.currentPage(), shownBefore);
        m_doc.history().redo();
        EXPECT_EQ(saved("redone.tavol"), after);
        EXPECT_EQ(m_doc.currentPage(), shownAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryPageOperation, PageHistory,
    ::testing::ValuesIn(std::vector<PageChange>{
        {"New page", [](CTavolDoc& d) { d.newPage(); }},
        {"Duplicate page", [](CTavolDoc& d) { d.duplicatePage(); }},
        {"Delete page", [](CTavolDoc& d) { ASSERT_TRUE(d.deletePage(1)); }},
        {"Delete page", [](CTavolDoc& d) { ASSERT_TRUE(d.deletePage(0)); }},
        {"Delete page", [](CTavolDoc& d) { ASSERT_TRUE(d.deletePage(2)); }},
        {"Move page", [](CTavolDoc& d) { ASSERT_TRUE(d.movePage(1, 0)); }},
        {"Move page", [](CTavolDoc& d) { ASSERT_TRUE(d.movePage(0, 2)); }},
        {"Move to page", [](CTavolDoc& d) { ASSERT_TRUE(d.moveObjectToPage(0, 0)); }},
        {"Move to page", [](CTavolDoc& d) { ASSERT_TRUE(d.moveObjectToPage(0, 2)); }},
        {"Move picture",
         [](CTavolDoc& d) {
             // beginChange before the edit and commitChange after it turn a direct change to an
             // object into one named undo step.
             d.beginChange();
             d.page().objectAt(0)->MoveBy(1, 1);
             d.commitChange("Move picture");
         }},
        {"Delete picture",
         [](CTavolDoc& d) {
             d.beginChange();
             d.deleteObject(0);
             d.commitChange("Delete picture");
         }},
    }));

TEST_F(Book, UndoShowsThePageTheStepChanged)
{
    m_doc.setCurrentPage(0);
    m_doc.beginChange();
    m_doc.page().objectAt(1)->MoveBy(1, 0);
    ASSERT_TRUE(m_doc.commitChange("Move picture"));
    // Another page is shown before the undo; undo must switch back to page 0, where the move
    // happened.
    m_doc.setCurrentPage(2);
    m_doc.history().undo();
    EXPECT_EQ(m_doc.currentPage(), 0);
}

TEST_F(Book, TheOnlyPageDeletedIsEmptiedAndComesBack)
{
    ASSERT_TRUE(m_doc.deletePage(2));
    ASSERT_TRUE(m_doc.deletePage(1));
    ASSERT_EQ(m_doc.pageCount(), 1);
    const std::string one = saved("one.tavol");
    // Deleting the only page leaves one empty page rather than none, still as one step that undo
    // reverses; deletePage(1) then has no page to delete.
    ASSERT_TRUE(m_doc.deletePage(0));
    EXPECT_EQ(m_doc.pageCount(), 1);
    EXPECT_EQ(m_doc.page().getObjectCount(), 0);
    EXPECT_FALSE(m_doc.deletePage(1));
    m_doc.history().undo();
    EXPECT_EQ(saved("back.tavol"), one);
}

} // namespace
} // namespace tavol
