// The usual papers by name: what the dialog lists and the command line reads, from one table.
#include "model/PaperPresets.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tavol {
namespace {

struct NameCase {
    const char* text;
    bool read;
    // These are sizes in centimetres as parsed, left at 0 for text that is not read.
    double width = 0, height = 0;
    int turned = 0; // 0 none given, 1 portrait, 2 landscape
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class PaperName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PaperName, ReadsAsThePaperItNames)
{
    const NameCase& c = GetParam();
    const std::optional<PaperText> paper = parsePaper(c.text);
    ASSERT_EQ(paper.has_value(), c.read);
    if (!c.read)
        return;
    EXPECT_DOUBLE_EQ(paper->width, c.width);
    EXPECT_DOUBLE_EQ(paper->height, c.height);
    // Folds the optional orientation into the same 0, 1, 2 code the table uses.
    const int turned = !paper->orientation ? 0 : *paper->orientation == PaperOrientation::Portrait ? 1 : 2;
    EXPECT_EQ(turned, c.turned);
}

// An orientation suffix puts the shorter side across for portrait and the longer for landscape,
// whatever order was written, so 15x10-portrait gives 10 by 15. Millimetres are divided by ten,
// and a side outside 1 to 1000 is refused, so 9x150mm (0.9 by 15) fails.
const NameCase kNames[] = {
    // A name alone is the paper with its longer side across: "A4" is the default paper.
    {"A4", true, 29.7, 21},
    {"a4", true, 29.7, 21},
    {"A4-portrait", true, 21, 29.7, 1},
    {"A4-Landscape", true, 29.7, 21, 2},
    {"A3", true, 42, 29.7},
    {"A5-portrait", true, 14.8, 21, 1},
    {"A6", true, 14.8, 10.5},
    {"LETTER", true, 27.94, 21.59},
    {"Legal-portrait", true, 21.59, 35.56, 1},
    // Sizes in numbers are as written; a photo paper is named so.
    {"10x15", true, 10, 15},
    {"10x15-landscape", true, 15, 10, 2},
    {"15x10-portrait", true, 10, 15, 1},
    {"20X30", true, 20, 30},
    {"21x29.7", true, 21, 29.7},
    {"29.7x21-landscape", true, 29.7, 21, 2},
    {"20x20-portrait", true, 20, 20, 1},
    {"100x150mm", true, 10, 15},
    {"297x210mm-portrait", true, 21, 29.7, 1},
    {"1x1000", true, 1, 1000},
    // Not a paper.
    {"B5", false},
    {"A4-sideways", false},
    {"A4portrait", false},
    {"-portrait", false},
    {"A4 ", false},
    {"10x", false},
    {"x10", false},
    {"10x15cm", false},
    {"10x15x2", false},
    {"", false},
    // Not one the program can lay out.
    {"0x21", false},
    {"0.999x21", false},
    {"1000.5x10", false},
    {"9x150mm", false},
    {"nanx10", false},
    {"1e308x1e308", false},
};

INSTANTIATE_TEST_SUITE_P(Table, PaperName, ::testing::ValuesIn(kNames));

TEST(PaperPresets, EveryPresetIsReadBackFromItsNameInBothOrientations)
{
    ASSERT_EQ(paperPresets().size(), 10u);
    for (const PaperPreset& preset : paperPresets()) {
        SCOPED_TRACE(preset.name);
        // The shorter side is strictly less, so portrait and landscape always give different
        // sizes.
        EXPECT_LT(preset.shortSide, preset.longSide);
        for (const auto& [suffix, orientation] : {std::pair{"-portrait", PaperOrientation::Portrait},
                                                  std::pair{"-landscape", PaperOrientation::Landscape}}) {
            const auto paper = parsePaper(std::string(preset.name) + suffix);
            ASSERT_TRUE(paper.has_value());
            double width = 0, height = 0;
            presetSize(preset, orientation, width, height);
            EXPECT_DOUBLE_EQ(paper->width, width);
            EXPECT_DOUBLE_EQ(paper->height, height);
            // presetMatching returns a pointer into the same table, so the address identifies the
            // preset.
            EXPECT_EQ(presetMatching(width, height), &preset);
        }
    }
    // The names come in table order, joined by a comma and a space.
    EXPECT_EQ(paperNames(), "A3, A4, A5, A6, Letter, Legal, 10x15, 13x18, 15x20, 20x30");
}

struct MatchCase {
    double width, height;
    const char* preset; // null for none
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height;
}

class PaperMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(PaperMatch, ATypedSizeNamesItsPaperWithinHalfAMillimetre)
{
    const PaperPreset* preset = presetMatching(GetParam().width, GetParam().height);
    if (!GetParam().preset) {
        // The text after << is only built when the check fails, which is when preset is not null,
        // so it never dereferences null.
        EXPECT_EQ(preset, nullptr) << preset->name;
        return;
    }
    ASSERT_NE(preset, nullptr);
    EXPECT_STREQ(preset->name, GetParam().preset);
}

// Letter is 21.59 by 27.94, so 21.6 by 27.9 is within half a millimetre on both sides. 21.6 by
// 27.8 misses by 1.4 mm, and 10 by 14.9 misses 10x15 by 1 mm.
INSTANTIATE_TEST_SUITE_P(Table, PaperMatch,
                         ::testing::ValuesIn(std::vector<MatchCase>{
                             {29.7, 21, "A4"},
                             {21, 29.7, "A4"},
                             {21.6, 27.9, "Letter"},
                             {21.6, 35.6, "Legal"},
                             {14.8, 21, "A5"},
                             {15, 10, "10x15"},
                             {18, 13, "13x18"},
                             {21.6, 27.8, nullptr},
                             {21, 29.8, nullptr},
                             {20, 20, nullptr},
                             {10, 14.9, nullptr},
                         }));

} // namespace
} // namespace tavol
