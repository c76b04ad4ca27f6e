// What a CUPS printer is told of a page converted into its profile already: the job option that
// keeps cups-filters from colour-managing it again, merged into the options the job has, and only
// for a CUPS printer printing in colour with a profile chosen. (Qt keeps a printer's name when
// told one CUPS does not know, so an unknown printer is no case of its own.)
#include "output/CupsColour.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace tavol {
namespace {

struct Merge {
    const char* name;
    QStringList before;
    QStringList after;
};

void PrintTo(const Merge& c, std::ostream* os)
{
    *os << c.name;
}

class CupsOptionMerge : public ::testing::TestWithParam<Merge> {};

TEST_P(CupsOptionMerge, SetsTheOptionAndKeepsTheOthers)
{
    EXPECT_EQ(withCupsOption(GetParam().before, kCupsNoColourManagement, "true"), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CupsOptionMerge,
    ::testing::ValuesIn(std::vector<Merge>{
        {"None", {}, {"cm-calibration", "true"}},
        {"Others", {"media", "A4", "sides", "one-sided"}, {"media", "A4", "sides", "one-sided", "cm-calibration", "true"}},
        {"SetAlready", {"cm-calibration", "false", "media", "A4"}, {"cm-calibration", "true", "media", "A4"}},
        {"ANameWithoutValue", {"media", "A4", "sides"}, {"media", "A4", "cm-calibration", "true"}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// Where Qt's CUPS engine keeps a job's options (qcups_p.h's PPK_CupsOptions).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A printer CUPS knows that prints colour, if this computer has one.
std::optional<QString> cupsColourPrinter()
{
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        if (info.supportedColorModes().contains(QPrinter::Color))
            return info.printerName();
    return std::nullopt;
}

OutputOptions withProfile()
{
    OutputOptions options;
    options.printerProfile = "/somewhere/printer-glossy.icc";
    return options;
}

// A PDF, and a page not converted on whatever printer this computer prints to, are left alone.
TEST(CupsColour, LeavesAloneWhatItDidNotConvertForACupsPrinter)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName("/tmp/never-printed.pdf");
    EXPECT_FALSE(askCupsNotToColourManage(pdf, withProfile()));
    EXPECT_FALSE(pdf.printEngine()->property(kCupsOptions).toStringList().contains(kCupsNoColourManagement));

    QPrinter srgb(QPrinter::HighResolution);
    if (const auto name = cupsColourPrinter())
        srgb.setPrinterName(*name);
    EXPECT_FALSE(askCupsNotToColourManage(srgb, OutputOptions{}));
    EXPECT_FALSE(srgb.printEngine()->property(kCupsOptions).toStringList().contains(kCupsNoColourManagement));
}

// On a real CUPS printer the job's options gain the option, and keep what the print dialog set.
TEST(CupsColour, AsksACupsColourPrinterNotToColourManage)
{
    const auto name = cupsColourPrinter();
    if (!name)
        GTEST_SKIP() << "no CUPS printer that prints colour here (lpadmin adds one: a CUPS-PDF queue does)";
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(*name);
    QPrintEngine* engine = printer.printEngine();
    const QStringList before = withCupsOption(engine->property(kCupsOptions).toStringList(), "job-sheets", "none,none");
    engine->setProperty(kCupsOptions, before);
    ASSERT_TRUE(askCupsNotToColourManage(printer, withProfile()));
    EXPECT_EQ(engine->property(kCupsOptions).toStringList(), withCupsOption(before, "cm-calibration", "true"));
    EXPECT_TRUE(before.contains("job-sheets"));
}

} // namespace
} // namespace tavol
