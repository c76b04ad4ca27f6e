// Work that needs no pixels (describing, writing again, making a composition of files): pictures
// read from their headers only give the very records that decoding them gives, and hold nothing.
#include "model/CompositionWriter.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/RecordingMessageService.h"
#include "support/Pictures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <functional>

namespace tavol {
namespace {

using namespace testing;

// Pictures, and a composition naming them, written into folder; the composition's path.
struct HeadersCase {
    const char* name;
    std::function<std::vector<std::string>(const std::string& folder)> pictures; // added in order
    // The records of a composition of those pictures (by file name), opened and saved again.
    const char* records;
};

void PrintTo(const HeadersCase& c, std::ostream* os)
{
    *os << c.name;
}

const HeadersCase kCases[] = {
    {"a PNG and a JPEG",
     [](const std::string& f) {
         return std::vector<std::string>{writeSolidPicture(f + "/a.png", 120, 80, kRed),
                                         writeQuadrantPicture(f + "/b.jpg", 64, 48)};
     },
     "image|a.png|2;6;3;9|false|0;0;0;0|false|0\nimage|b.jpg|1;5;1;5|true|4;40;8;60|true|12.5\nz order\n1\n0\n"},
    // Stored sideways with a tag that turns it upright: added, it takes the tag's quarter turns.
    {"a JPEG turned by its orientation tag",
     [](const std::string& f) { return std::vector<std::string>{writeOrientedJpeg(f + "/side.jpg", 90, 60, 6)}; },
     "image|side.jpg|2;8;3;7|false|0;0;0;0|false|0|3\nz order\n0\n"},
    {"a missing picture kept as its record",
     [](const std::string& f) { return std::vector<std::string>{writeSolidPicture(f + "/here.png", 50, 50, kBlue)}; },
     "image|gone.png|1.5;5;1;5|true|1;9;2;8|false|0|1\nimage|here.png|2;6;3;9|false|0;0;0;0|false|0\n"
     "z order\n0\n1\n"},
};

class HeadersOnly : public ::testing::TestWithParam<HeadersCase> {
protected:
    TemporaryFolder folder;
    RecordingMessageService messages;

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = folder.path() + "/" + name;
        EXPECT_TRUE(writeFile(path, text));
        return path;
    }

    static void expectNoPixels(const CTavolDoc& doc)
    {
        for (int i = 0; i < doc.page().getObjectCount(); ++i)
            EXPECT_FALSE(static_cast<const CDrawableImage&>(*doc.page().objectAt(i)).hasPicture()) << i;
    }
};

TEST_P(HeadersOnly, AddingGivesTheRecordsDecodingGives)
{
    const std::vector<std::string> pictures = GetParam().pictures(folder.path());
    CTavolDoc decoded(messages), headers(messages);
    headers.setHeadersOnly(true);
    for (CTavolDoc* doc : {&decoded, &headers}) {
        ASSERT_TRUE(doc->OnNewDocument());
        for (const std::string& picture : pictures)
            ASSERT_TRUE(doc->addImage(picture)) << picture;
    }
    EXPECT_EQ(CompositionWriter::text(headers, folder.path()), CompositionWriter::text(decoded, folder.path()));
    for (int i = 0; i < headers.page().getObjectCount(); ++i) {
        const auto& a = static_cast<const CDrawableImage&>(*headers.page().objectAt(i));
        const auto& b = static_cast<const CDrawableImage&>(*decoded.page().objectAt(i));
        EXPECT_EQ(a.trueWidth(), b.trueWidth());
        EXPECT_EQ(a.trueHeight(), b.trueHeight());
        EXPECT_EQ(a.quarterTurns(), b.quarterTurns());
    }
    expectNoPixels(headers);
    EXPECT_TRUE(messages.texts().empty());
}

TEST_P(HeadersOnly, OpeningAndSavingWritesWhatDecodingWrites)
{
    GetParam().pictures(folder.path());
    // The paper, the count of records, then the records.
    const std::string records = GetParam().records;
    int count = 0;
    for (size_t at = records.find("image|"); at != std::string::npos; at = records.find("image|", at + 1))
        ++count;
    const std::string composition = write("page.tavol", "29.7\n21\n" + std::to_string(count) + "\n" + records);
    CTavolDoc decoded(messages), headers(messages);
    headers.setHeadersOnly(true);
    for (CTavolDoc* doc : {&decoded, &headers}) {
        doc->setKeepMissing(true);
        ASSERT_TRUE(doc->OnOpenDocument(composition));
    }
    ASSERT_EQ(headers.page().getObjectCount(), count);
    const std::string a = folder.path() + "/decoded.tavol", b = folder.path() + "/headers.tavol";
    ASSERT_TRUE(decoded.OnSaveDocument(a));
    ASSERT_TRUE(headers.OnSaveDocument(b));
    EXPECT_EQ(readFile(b), readFile(a));
    expectNoPixels(headers);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeadersOnly, ::testing::ValuesIn(kCases));

} // namespace
} // namespace tavol
