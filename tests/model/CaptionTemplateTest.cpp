/*
 * Tests how a caption template turns into text for one photo. expandCaption replaces each known
 * braced field name with that photo's value or the page numbers, and leaves unknown names,
 * unmatched braces and text as they stand; doubled braces write a single brace.
 * captionNeedsMetadata and captionNamesPage report what a template names. captionFieldsOf builds
 * the fields from a path and a PhotoMetadata, and the tests check it against real files written
 * into a temporary folder. Most cases are table rows run by parameterised tests.
 */
#include "model/CaptionTemplate.h"

#include "support/ColourPictures.h"
#include "support/Pictures.h"
#include "support/TaggedPictures.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace tavol {
namespace {

// A photo whose every field is set, each to a text of its own.
CaptionFields everyField()
{
    // Every text differs, so a field swapped for another shows at once. The description holds
    // braces of its own, which the TitleAndDescription row expects to come out unchanged rather
    // than be expanded a second time.
    CaptionFields f;
    f.name = "IMG_0042";
    f.file = "IMG_0042.jpg";
    f.folder = "Holidays";
    f.date = "2019-06-30";
    f.time = "14:05";
    f.camera = "Canon EOS 5D";
    f.lens = "EF 50mm";
    f.exposure = "1/250 s";
    f.aperture = "f/5.6";
    f.iso = "ISO 400";
    f.title = "Boats";
    f.description = "Harbour {at} dusk";
    f.width = 6000;
    f.height = 4000;
    return f;
}

// Rows that leave out page and pages expand with 3 of 12. The NoPage row sets both to 0, where
// "[{page}/{pages}]" must give "[/]".
struct ExpandCase {
    const char* name;
    std::string templ;
    std::string expected;
    int page = 3, pages = 12;
};

// Lets gtest name a failing row by its name rather than dump its bytes.
void PrintTo(const ExpandCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExpandCaption : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandCaption, WritesEachFieldOutAndTheRestAsItStands)
{
    const ExpandCase& c = GetParam();
    EXPECT_EQ(expandCaption(c.templ, everyField(), c.page, c.pages), c.expected);
}

// The name generator makes each row's name the test's name, so names must stay unique and made of
// letters. Trace of "{{{name}}}": "{{" writes "{", "{name}" expands, "}}" writes "}", giving
// "{IMG_0042}". In "{a{name}}" the "{a" is kept as text, "{name}" expands and the last "}" stays
// alone. Names are matched exactly, so "{Name}" and "{name }" stay as written.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpandCaption,
    ::testing::ValuesIn(std::vector<ExpandCase>{
        {"Name", "{name}", "IMG_0042"},
        {"File", "{file}", "IMG_0042.jpg"},
        {"Folder", "{folder}", "Holidays"},
        {"DateAndTime", "{date} {time}", "2019-06-30 14:05"},
        {"Camera", "{camera}", "Canon EOS 5D"},
        {"Lens", "{lens}", "EF 50mm"},
        {"Exposure", "{exposure}, {aperture}, {iso}", "1/250 s, f/5.6, ISO 400"},
        {"TitleAndDescription", "{title}: {description}", "Boats: Harbour {at} dusk"},
        {"Size", "{width} \xC3\x97 {height}", "6000 \xC3\x97 4000"},
        {"Pages", "Page {page} of {pages}", "Page 3 of 12"},
        {"NoPage", "[{page}/{pages}]", "[/]", 0, 0},
        {"Dash", "{name} \xE2\x80\x93 {date}", "IMG_0042 \xE2\x80\x93 2019-06-30"},
        {"LineBreaksStay", "{name}\n{date}\n", "IMG_0042\n2019-06-30\n"},
        {"DoubledBracesWriteOne", "{{name}} {{{name}}}", "{name} {IMG_0042}"},
        {"UnknownFieldStays", "{foo} {Name} {} {name }", "{foo} {Name} {} {name }"},
        {"OpenBraceStays", "{name", "{name"},
        {"LoneClosingBraceStays", "a}b", "a}b"},
        {"BraceInsideAnUnknownName", "{a{name}}", "{aIMG_0042}"},
        {"FieldsSideBySide", "{name}{file}", "IMG_0042IMG_0042.jpg"},
        {"Empty", "", ""},
        {"NoFields", "Lena is 7!", "Lena is 7!"},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A field the photo does not tell writes nothing; what stands around it stays.
TEST(ExpandCaptionOfAPhotoThatTellsLittle, AbsentFieldsWriteNothing)
{
    // Only the name is set, so each unset text field and the unset width and height expand to
    // nothing while the punctuation around them is kept.
    CaptionFields f;
    f.name = "scan";
    EXPECT_EQ(expandCaption("{name}: {camera}, {lens} ({width}x{height})", f, 1, 1), "scan: ,  (x)");
}

// The two flags are what one template must give: whether it names any field that needs the photo's
// metadata, and whether it names page or pages.
struct NeedsCase {
    const char* templ;
    bool metadata;
    bool page;
};

void PrintTo(const NeedsCase& c, std::ostream* os)
{
    *os << c.templ;
}

class CaptionNeeds : public ::testing::TestWithParam<NeedsCase> {};

TEST_P(CaptionNeeds, TellsWhatTheTemplateNames)
{
    // Name, file and folder come from the path alone, so they need no metadata. Doubled braces and
    // near names such as "{dates}" or "{pag}" count as nothing.
    EXPECT_EQ(captionNeedsMetadata(GetParam().templ), GetParam().metadata);
    EXPECT_EQ(captionNamesPage(GetParam().templ), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(Table, CaptionNeeds,
                         ::testing::ValuesIn(std::vector<NeedsCase>{
                             {"{name} {file} {folder}", false, false},
                             {"{name}\n{date}", true, false},
                             {"{width}", true, false},
                             {"{description}", true, false},
                             {"Page {page}", false, true},
                             {"{pages}: {iso}", true, true},
                             {"{{date}} {{page}}", false, false},
                             {"{dates} {pag}", false, false},
                             {"", false, false},
                         }));

// Name is the file less its last extension only, so "archive.tar.gz" gives "archive.tar", and
// ".hidden" keeps its whole name. Folder is only the nearest parent, which is empty for a file at
// the root. A line break in the file name comes back as a space.
struct PathCase {
    const char* path;
    const char* name;
    const char* file;
    const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.path;
}

class CaptionFieldsOfPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(CaptionFieldsOfPath, NamesTheFileAndItsOwnFolder)
{
    const CaptionFields f = captionFieldsOf(GetParam().path, PhotoMetadata());
    EXPECT_EQ(f.name, GetParam().name);
    EXPECT_EQ(f.file, GetParam().file);
    EXPECT_EQ(f.folder, GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Table, CaptionFieldsOfPath,
                         ::testing::ValuesIn(std::vector<PathCase>{
                             {"/home/lena/Holidays/IMG_0042.jpg", "IMG_0042", "IMG_0042.jpg", "Holidays"},
                             {"/photos/archive.tar.gz", "archive.tar", "archive.tar.gz", "photos"},
                             {"/photos/.hidden", ".hidden", ".hidden", "photos"},
                             {"/photos/no extension", "no extension", "no extension", "photos"},
                             {"/top.png", "top", "top.png", ""},
                             {"/odd/line\nbreak\xFF.jpg", "line break\xEF\xBF\xBD", "line break\xEF\xBF\xBD.jpg", "odd"},
                         }));

TEST(CaptionFieldsOfAPhoto, TakeTheMetadataAsItWasRead)
{
    testing::TemporaryFolder folder;
    // The date tag "2019:06:30 14:05:09" must give date "2019-06-30" and time "14:05" without
    // seconds. The camera field joins make and model with a space.
    const std::string path = testing::writeTaggedPicture(
        folder.path() + "/IMG_7.jpg", 48, 32,
        {{"Exif.Photo.DateTimeOriginal", "2019:06:30 14:05:09"}, {"Exif.Image.Model", "X100V"},
         {"Exif.Image.Make", "FUJIFILM"}, {"Xmp.dc.title", "Lena is 7!"}});
    const CaptionFields f = captionFieldsOf(path, readPhotoMetadata(path));
    EXPECT_EQ(expandCaption("{name} \xE2\x80\x93 {date} {time}\n{camera}, {width}x{height}: {title}", f, 1, 1),
              "IMG_7 \xE2\x80\x93 2019-06-30 14:05\nFUJIFILM X100V, 48x32: Lena is 7!");
}

// When Exiv2 found no size, the picture loader's header read tells it.
TEST(CaptionFieldsOfAPhoto, TheSizeExiv2DidNotFindComesFromThePicturesHeader)
{
    testing::TemporaryFolder folder;
    const std::string path = testing::writeQuadrantPicture(folder.path() + "/plain.jpg", 48, 32);
    // Metadata marked as read but holding no size: captionFieldsOf must then take 48 x 32 from the
    // picture file itself.
    PhotoMetadata read;
    read.read = true;
    const CaptionFields f = captionFieldsOf(path, read);
    EXPECT_EQ(f.width, 48);
    EXPECT_EQ(f.height, 32);
    // A metadata never read (the template named no field of it): the file is not opened for its size.
    const CaptionFields unread = captionFieldsOf(path, PhotoMetadata());
    EXPECT_EQ(unread.width, 0);
    EXPECT_EQ(unread.height, 0);
    // And a file that is no picture has no size at all.
    const std::string words = folder.path() + "/words.jpg";
    ASSERT_TRUE(testing::writeFile(words, "no picture"));
    // Readable bytes that are no picture leave both sizes at 0 rather than failing.
    const CaptionFields none = captionFieldsOf(words, readPhotoMetadata(words));
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}

// Phones' HEIC photos: the size comes from Exiv2 or the loader, and a file without a date tells its
// file's.
TEST(CaptionFieldsOfAPhoto, AHeicPhotoHasItsSize)
{
    // Without a HEIC encoder no such photo can be written, so the test is skipped and gives the
    // reason.
    if (const std::string missing = testing::heicEncoderMissing(); !missing.empty())
        GTEST_SKIP() << missing;
    testing::TemporaryFolder folder;
    const std::string path = folder.path() + "/phone.heic";
    ASSERT_TRUE(testing::writeHeicPatches(path, 64, 48, testing::HeicPicture()));
    const PhotoMetadata meta = readPhotoMetadata(path);
    // The written HEIC has no date tag, so the metadata reader marks its date as taken from the
    // file.
    EXPECT_TRUE(meta.dateFromFile);
    const CaptionFields f = captionFieldsOf(path, meta);
    EXPECT_EQ(expandCaption("{file} {width}x{height}", f, 1, 1), "phone.heic 64x48");
}

} // namespace
} // namespace tavol
