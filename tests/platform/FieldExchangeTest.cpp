/*
 * Tests how numbers pass between values and line edits. text and parse convert one double or int
 * to and from a string, and a FieldExchange made for one direction moves each value with field,
 * either filling the edit or reading it back. When reading, the first field that fails to parse
 * ends the reading: it is reported once through the message service, shown again with its stored
 * value, and failed turns true.
 */
#include "platform/FieldExchange.h"

#include "platform/RecordingMessageService.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace tavol {
namespace {

struct TextCase {
    double value;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.text;
}

class DoubleText : public ::testing::TestWithParam<TextCase> {};

// Round trip: the text must parse back to within a relative 1e-14 of the value, which for zero
// means exactly.
TEST_P(DoubleText, IsTheShortestFormWithUpTo15SignificantDigits)
{
    EXPECT_EQ(FieldExchange::text(GetParam().value).toStdString(), GetParam().text);
    double back = 0;
    ASSERT_TRUE(FieldExchange::parse(QString::fromLatin1(GetParam().text), back));
    EXPECT_NEAR(back, GetParam().value, std::abs(GetParam().value) * 1e-14);
}

// 1/3 keeps fifteen significant digits, all threes; values that need an exponent, whether large or
// small, switch to e notation, as 1e-05 shows.
const TextCase kTextCases[] = {
    {29.7, "29.7"},
    {21.0, "21"},
    {0.1, "0.1"},
    {1.0 / 3.0, "0.333333333333333"},
    {-2.5, "-2.5"},
    {123456789012345678.0, "1.23456789012346e+17"},
    {0.00001, "1e-05"},
    {0.0, "0"},
};

INSTANTIATE_TEST_SUITE_P(Values, DoubleText, ::testing::ValuesIn(kTextCases));

struct ParseCase {
    const char* text;
    bool isDouble; // reads as a double
    bool isInt;    // reads as an int
};

void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class FieldParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FieldParse, TakesNumbersAndNothingElse)
{
    // 7 is a sentinel: a refused text must leave the target as it was.
    double d = 7;
    int i = 7;
    EXPECT_EQ(FieldExchange::parse(QString::fromUtf8(GetParam().text), d), GetParam().isDouble);
    EXPECT_EQ(FieldExchange::parse(QString::fromUtf8(GetParam().text), i), GetParam().isInt);
    if (!GetParam().isDouble) {
        EXPECT_EQ(d, 7); // untouched
    }
    if (!GetParam().isInt) {
        EXPECT_EQ(i, 7);
    }
}

// Surrounding spaces and one leading sign are accepted, while a comma, hex, nan and inf are not.
// 1e400 overflows a double, and 99999999999 is a valid double but beyond the int range, whose top
// is 2147483647.
const ParseCase kParseCases[] = {
    {"42", true, true},         {" -7 ", true, true},       {"+3", true, true},
    {"12.5", true, false},      {"1e3", true, false},       {"12,5", false, false},
    {"", false, false},         {"   ", false, false},      {"abc", false, false},
    {"3x", false, false},       {"+-3", false, false},      {"1e400", false, false},
    {"nan", false, false},      {"inf", false, false},      {"99999999999", true, false},
    {"0x10", false, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, FieldParse, ::testing::ValuesIn(kParseCases));

TEST(FieldExchangeTest, FillsFieldsAndReadsThemBack)
{
    RecordingMessageService messages;
    QLineEdit width, count;
    double w = 29.7;
    int n = 3;
    // ToFields only writes the values into the edits, so nothing can fail and no message appears.
    FieldExchange show(messages, FieldExchange::Direction::ToFields);
    show.field(width, w);
    show.field(count, n);
    EXPECT_EQ(width.text(), "29.7");
    EXPECT_EQ(count.text(), "3");

    // Spaces around the number are accepted when reading back.
    width.setText(" 42.25 ");
    count.setText("12");
    FieldExchange read(messages, FieldExchange::Direction::FromFields);
    read.field(width, w);
    read.field(count, n);
    EXPECT_FALSE(read.failed());
    EXPECT_EQ(w, 42.25);
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(messages.shown().empty());
}

TEST(FieldExchangeTest, AFieldThatDoesNotParseIsReportedAndShowsTheStoredValueAgain)
{
    RecordingMessageService messages;
    QLineEdit first, second, third;
    double a = 1.5, b = 2.5;
    int c = 4;
    first.setText("8");
    // Two decimal points do not parse, so reading stops at this field.
    second.setText("2.5.1");
    third.setText("9");
    FieldExchange read(messages, FieldExchange::Direction::FromFields);
    read.field(first, a);
    read.field(second, b);
    read.field(third, c);
    EXPECT_TRUE(read.failed());
    EXPECT_EQ(a, 8);   // read before the bad field
    EXPECT_EQ(b, 2.5); // kept
    EXPECT_EQ(c, 4);   // left alone after it
    // The bad field shows its stored value again, formatted as text would format it.
    EXPECT_EQ(second.text(), "2.5");
    EXPECT_EQ(third.text(), "9");
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Please enter a number.");

    // An int field refuses a fraction with its own message and shows the stored 4 again.
    QLineEdit integer;
    integer.setText("4.5");
    FieldExchange again(messages, FieldExchange::Direction::FromFields);
    again.field(integer, c);
    EXPECT_EQ(messages.texts().back(), "Please enter an integer.");
    EXPECT_EQ(integer.text(), "4");
}

} // namespace
} // namespace tavol
