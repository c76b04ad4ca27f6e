/*
 * Tests readPhotoMetadata and cleanMetadataText. Each table case writes a 40 x 30 picture with
 * given tags into a temporary folder, sets its modification time to kFileTime, reads it back and
 * compares every field at once. Separate tests cover a huge hostile description, a file that is no
 * picture, and paths that are no regular file. A table of cleaning cases must each come out as the
 * expected text, within the byte limit and as valid UTF-8. kFileTime ties the fixtures' file time
 * to the expectations of every case whose date comes from the file.
 */
#include "platform/PhotoMetadata.h"

#include "support/Pictures.h"
#include "support/TaggedPictures.h"
#include "support/TemporaryFolder.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tavol {
namespace {

using testing::MetadataTags;

// Text that Qt reads as UTF-8 without replacing anything: valid UTF-8.
bool validUtf8(const std::string& text)
{
    // Round trip through QString: decoding replaces invalid bytes, so the re-encoded bytes differ
    // from the input unless it was valid UTF-8 to begin with.
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8() ==
           QByteArray(text.data(), qsizetype(text.size()));
}

bool hasControl(const std::string& text)
{
    // Only single bytes below 0x20 and DEL count; a C1 control encoded as two UTF-8 bytes passes,
    // since both of its bytes are 0x80 or above.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Every fixture's file time, local: what a file without a date tells instead.
const QDateTime kFileTime(QDate(2015, 1, 1), QTime(12, 34, 56));

bool setFileTime(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    // QFile::setFileTime works only on an open file, hence the open first; a failure of either
    // step returns false, which callers assert on.
    return file.open(QIODevice::ReadWrite) && file.setFileTime(kFileTime, QFileDevice::FileModificationTime);
}

// Every field, named, on a line of its own: one comparison shows all that differ.
std::string shown(const PhotoMetadata& m)
{
    return "date=" + m.date + "\ntime=" + m.time + "\ntaken=" + m.taken +
           "\nfromFile=" + (m.dateFromFile ? "yes" : "no") + "\ncamera=" + m.camera + "\nlens=" + m.lens +
           "\nexposure=" + m.exposure + "\naperture=" + m.aperture + "\niso=" + m.iso + "\ntitle=" + m.title +
           "\ndescription=" + m.description + "\nsize=" + std::to_string(m.width) + "x" + std::to_string(m.height) +
           "\nread=" + (m.read ? "yes" : "no");
}

// One table row: name becomes the test instance's name, tags are written into the picture, and
// expected is compared through shown.
struct FileCase {
    const char* name;
    const char* file; // its extension chooses the format
    MetadataTags tags;
    PhotoMetadata expected; // width and height 40 x 30 unless told otherwise
};

// gtest prints a parameter through this overload, so a failure names the case instead of dumping
// the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Sets read, since every file case expects a successful read; width and height default to the 40 x
// 30 the test writes.
PhotoMetadata expect(std::string date, std::string time, std::string taken, bool fromFile, std::string camera,
                     std::string lens, std::string exposure, std::string aperture, std::string iso,
                     std::string title, std::string description, int width = 40, int height = 30)
{
    PhotoMetadata m;
    m.date = std::move(date), m.time = std::move(time), m.taken = std::move(taken), m.dateFromFile = fromFile;
    m.camera = std::move(camera), m.lens = std::move(lens), m.exposure = std::move(exposure);
    m.aperture = std::move(aperture), m.iso = std::move(iso), m.title = std::move(title);
    m.description = std::move(description), m.width = width, m.height = height;
    m.read = true;
    return m;
}

// Date, time and taken all come from kFileTime, 2015-01-01 12:34:56, with time cut to minutes and
// dateFromFile set.
const PhotoMetadata kFileDateOnly =
    expect("2015-01-01", "12:34", "2015:01:01 12:34:56", true, "", "", "", "", "", "", "");

// Each row checks which source wins for a field. EveryField has three EXIF dates and expects
// DateTimeOriginal; it has an XMP title and an IPTC ObjectName and expects the XMP one; it has
// EXIF and IPTC descriptions and expects the IPTC caption. Rationals come out reduced:
// ExposureTime 10/3000 gives 1/300 s, 8/10 gives 0.8 s, and FNumber 16/10 gives f/1.6.
const std::vector<FileCase> kFiles = {
    {"EveryField",
     "full.jpg",
     testing::joinedTags(testing::cameraTags(), {{"Exif.Photo.DateTimeOriginal", "2019:06:30 14:05:09"},
                                                 {"Exif.Photo.DateTimeDigitized", "2019:06:30 15:00:00"},
                                                 {"Exif.Image.DateTime", "2020:01:01 00:00:00"},
                                                 {"Exif.Image.ImageDescription", "From EXIF"},
                                                 {"Xmp.dc.title", "Boats"},
                                                 {"Iptc.Application2.ObjectName", "Not the title"},
                                                 {"Iptc.Application2.Caption", "Harbour at dusk"}}),
     expect("2019-06-30", "14:05", "2019:06:30 14:05:09", false, "Canon EOS 5D Mark IV", "EF24-105mm f/4L IS USM",
            "1/250 s", "f/5.6", "ISO 400", "Boats", "Harbour at dusk")},
    {"DigitizedDateIptcTitleLatin1AndExifDescription",
     "nikon.jpg",
     {{"Exif.Photo.DateTimeDigitized", "2001:02:03 04:05:06"},
      {"Exif.Image.DateTime", "2020:01:01 00:00:00"},
      {"Exif.Image.Make", "NIKON CORPORATION"},
      {"Exif.Image.Model", "NIKON D750"},
      {"Exif.Photo.ExposureTime", "2/1"},
      {"Exif.Photo.FNumber", "8/1"},
      {"Iptc.Application2.ObjectName", "\xDC" "ber"}, // Latin-1, as old software wrote IPTC
      {"Exif.Image.ImageDescription", "  Only EXIF   "}},
     expect("2001-02-03", "04:05", "2001:02:03 04:05:06", false, "NIKON D750", "", "2 s", "f/8", "",
            "\xC3\x9C" "ber", "Only EXIF")},
    {"ImageDateXmpDescriptionAndAMakeTheModelLacks",
     "phone.jpg",
     {{"Exif.Image.DateTime", "2022:12:24 18:00:00"},
      {"Exif.Image.Make", "Apple"},
      {"Exif.Image.Model", "iPhone 12"},
      {"Exif.Photo.ExposureTime", "10/3000"},
      {"Exif.Photo.FNumber", "16/10"},
      {"Exif.Photo.UserComment", "charset=Ascii A comment"},
      {"Xmp.dc.description", "From XMP"}},
     expect("2022-12-24", "18:00", "2022:12:24 18:00:00", false, "Apple iPhone 12", "", "1/300 s", "f/1.6", "", "",
            "From XMP")},
    {"UserCommentLastAndSecondsNoFractionNames",
     "comment.jpg",
     {{"Exif.Photo.UserComment", "charset=Ascii A comment"}, {"Exif.Photo.ExposureTime", "8/10"}},
     expect("2015-01-01", "12:34", "2015:01:01 12:34:56", true, "", "", "0.8 s", "", "", "", "A comment")},
    {"NoMetadataAtAll", "plain.jpg", {}, kFileDateOnly},
    {"AClocklessCameraTheFilesTime",
     "zero.jpg",
     {{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}, {"Exif.Image.DateTime", "    :  :     :  :  "}},
     kFileDateOnly},
    {"APng", "tagged.png", {{"Exif.Image.Make", "Pentax"}, {"Xmp.dc.title", "Png title"}},
     expect("2015-01-01", "12:34", "2015:01:01 12:34:56", true, "Pentax", "", "", "", "", "Png title", "")},
    {"ATiff", "tagged.tif", {{"Exif.Photo.DateTimeOriginal", "2011:11:11 11:11:11"}, {"Exif.Photo.FNumber", "11/1"}},
     // Its size is the picture loader's to tell (captionFieldsOf asks it).
     expect("2011-11-11", "11:11", "2011:11:11 11:11:11", false, "", "", "", "f/11", "", "", "", 0, 0)},
    {"HostileText",
     "hostile.jpg",
     {{"Exif.Image.Make", "Evil\tCam\xC3"},
      {"Exif.Image.Model", ""},
      {"Iptc.Application2.Caption", "Caf\xC3\xA9\nby\rnight\x01\x7F"},
      {"Exif.Image.ImageDescription", "\xFF\xFE"}},
     expect("2015-01-01", "12:34", "2015:01:01 12:34:56", true, "Evil Cam\xEF\xBF\xBD", "", "", "", "", "",
            "Caf\xC3\xA9 by night")},
};

class PhotoMetadataOfFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(PhotoMetadataOfFiles, ReadsEachFieldFromItsFirstSource)
{
    const FileCase& c = GetParam();
    testing::TemporaryFolder folder;
    const std::string path = folder.path() + "/" + c.file;
    testing::writeTaggedPicture(path, 40, 30, c.tags);
    // The time is set after writing, because writing the picture updates the modification time
    // itself.
    ASSERT_TRUE(setFileTime(path));

    const PhotoMetadata m = readPhotoMetadata(path);
    EXPECT_EQ(shown(m), shown(c.expected));
    EXPECT_TRUE(m.read);
}

// gtest needs instance names that are unique and made only of letters, digits and underscores,
// which every name in the table is.
INSTANTIATE_TEST_SUITE_P(Files, PhotoMetadataOfFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A description of 100 kB, as a file may carry (a TIFF keeps it whole in its EXIF; a JPEG's EXIF
// segment could not), with invalid bytes and control characters all through it.
TEST(PhotoMetadata, AHugeHostileDescriptionComesOutValidOnOneLineAndClamped)
{
    std::string huge;
    // Each piece is 9 bytes: a valid two-byte character, a line break, an invalid byte, a control
    // byte and a space, repeated until the text passes 100000 bytes.
    while (huge.size() < 100000)
        huge += "caf\xC3\xA9\n\xFF\x01 ";
    testing::TemporaryFolder folder;
    const std::string path =
        testing::writeTaggedPicture(folder.path() + "/huge.tif", 40, 30, {{"Exif.Image.ImageDescription", huge}});
    const PhotoMetadata m = readPhotoMetadata(path);
    // Up to 4 bytes short of the limit is allowed, since clamping keeps whole characters and a
    // UTF-8 character takes at most 4 bytes.
    EXPECT_GE(m.description.size(), kMaxMetadataFieldBytes - 4);
    EXPECT_LE(m.description.size(), kMaxMetadataFieldBytes);
    // Checks the prefix with rfind at position 0. The line break and the control byte each become
    // a space, and the invalid byte becomes the replacement character.
    EXPECT_EQ(m.description.rfind("caf\xC3\xA9 \xEF\xBF\xBD  caf", 0), 0u) << m.description.substr(0, 40);
    EXPECT_TRUE(validUtf8(m.description));
    EXPECT_FALSE(hasControl(m.description));
}

// A file named like a photo that holds none: nothing but the file's time, and no message.
TEST(PhotoMetadata, AFileThatIsNoPictureGivesOnlyItsTime)
{
    testing::TemporaryFolder folder;
    const std::string path = folder.path() + "/notes.jpg";
    ASSERT_TRUE(testing::writeFile(path, "These are words, not a photo.\n"));
    ASSERT_TRUE(setFileTime(path));
    ::testing::internal::CaptureStderr();
    // stderr is captured around the read alone, so any warning printed about the undecodable file
    // fails the test.
    const PhotoMetadata m = readPhotoMetadata(path);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m.taken, "2015:01:01 12:34:56");
    EXPECT_TRUE(m.dateFromFile);
    EXPECT_EQ(m.camera + m.title + m.description + m.exposure, "");
    // Nothing could be decoded, so the size stays 0 x 0.
    EXPECT_EQ(m.width, 0);
    EXPECT_EQ(m.height, 0);
}

// A FIFO would block a reader until somebody writes; a folder and a missing file are no photos.
TEST(PhotoMetadata, WhatIsNoRegularFileGivesNothingAndDoesNotBlock)
{
    testing::TemporaryFolder folder;
    const std::string fifo = folder.path() + "/pipe.jpg";
    // Opening a named pipe for reading waits for a writer, so this test hangs if the read opens
    // it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Unlike a file that is no picture, none of these gets even a file time: taken and date stay
    // empty and dateFromFile false.
    for (const std::string& path : {fifo, folder.path(), folder.path() + "/missing.jpg"}) {
        const PhotoMetadata m = readPhotoMetadata(path);
        EXPECT_EQ(m.taken, "") << path;
        EXPECT_EQ(m.date, "") << path;
        EXPECT_FALSE(m.dateFromFile) << path;
    }
}

// in is a std::string so that rows can hold NUL bytes, given an explicit length as in the Nul row.
struct CleanCase {
    const char* name;
    std::string in;
    size_t maxBytes;
    std::string expected;
};

void PrintTo(const CleanCase& c, std::ostream* os)
{
    *os << c.name;
}

class CleanText : public ::testing::TestWithParam<CleanCase> {};

TEST_P(CleanText, MakesOneValidLineOfAtMostTheBytesAllowed)
{
    const CleanCase& c = GetParam();
    // Besides the exact text, the byte limit and valid UTF-8 are checked on their own for every
    // row.
    const std::string out = cleanMetadataText(c.in, c.maxBytes);
    EXPECT_EQ(out, c.expected);
    EXPECT_LE(out.size(), c.maxBytes);
    EXPECT_TRUE(validUtf8(out));
}

std::string repeated(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// The UTF-8 bytes of the replacement character that stands for an invalid byte.
const std::string kReplacement = "\xEF\xBF\xBD";

// Invalid input gives one replacement per byte, not per sequence: an overlong pair gives two, an
// encoded surrogate three, a cut-short pair two. \r and \n each become a space, so a\r\nc shows
// two. Clamping keeps whole characters: 600 two-byte characters under 1000 bytes keep 500, while
// one ASCII byte in front leaves room for only 499, 999 bytes in all. Trimming follows clamping:
// nine x's and a space fill 10 bytes, then the space goes.
INSTANTIATE_TEST_SUITE_P(
    Table, CleanText,
    ::testing::ValuesIn(std::vector<CleanCase>{
        {"Plain", "Lena is 7!", 1000, "Lena is 7!"},
        {"Unicode", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7", 1000, "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x93\xB7"},
        {"BlanksAtTheEnds", "  \t padded \n", 1000, "padded"},
        {"LineBreaksAndTabs", "a\nb\r\nc\td", 1000, "a b  c d"},
        {"DeleteAndC1", std::string("a\x7F" "b\xC2\x85" "c", 6), 1000, "a b c"},
        {"LineAndParagraphSeparators", "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c", 1000, "a b c"},
        {"Nul", std::string("a\0b\0", 4), 1000, "a b"},
        {"InvalidByte", "caf\xE9!", 1000, "caf" + kReplacement + "!"},
        {"Overlong", "\xC0\xAF", 1000, kReplacement + kReplacement},
        {"Surrogate", "\xED\xA0\x80", 1000, kReplacement + kReplacement + kReplacement},
        {"BeyondUnicode", "\xF4\x90\x80\x80", 1000, repeated(kReplacement, 4)},
        {"CutShortSequence", "ab\xE6\x97", 1000, "ab" + kReplacement + kReplacement},
        {"ClampedAtACharactersEnd", repeated("\xC3\xA9", 600), 1000, repeated("\xC3\xA9", 500)},
        {"ClampedBeforeACharacterThatDoesNotFit", "a" + repeated("\xC3\xA9", 600), 1000,
         "a" + repeated("\xC3\xA9", 499)},
        {"ClampedThenTrimmed", repeated("x", 9) + "  yy", 10, repeated("x", 9)},
        {"OnlyControls", "\x01\x02\n", 1000, ""},
    }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavol
