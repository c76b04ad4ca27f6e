/*
 * Tests that the proof settings read for a printer join the output options kept under that
 * printer's name with a separate simulate-paper value in the settings key. When that value was
 * never written, paper simulation defaults to on. Each parameterised case stores what it lists, or
 * nothing, and compares both parts of what is read back. The second test checks that View > Proof
 * colours toggles proofing only once the printer Print... uses has a stored profile, and shows one
 * message otherwise.
 */
#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/OutputSettings.h"
#include "app/ProofSettingsStore.h"
#include "app/SettingsRegistry.h"
#include "platform/CommandIds.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"
#include "view/TavolView.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol::testing {
namespace {

// What the output dialogs kept for a printer, and the paper setting (-1: never written).
struct StoredCase {
    // Shown by PrintTo as the case's name in test output and used as the instantiated test's
    // suffix.
    const char* name;
    OutputOptions kept;
    // Any value of 0 or more is written as an integer under kSimulatePaperValue before reading.
    int simulatePaper;
    ProofSettings expected;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds the three fields a case varies and leaves every other option at its default.
OutputOptions kept(const char* profile, RenderingIntent intent, bool blackPoint)
{
    OutputOptions o;
    o.printerProfile = profile;
    o.intent = intent;
    o.blackPointCompensation = blackPoint;
    return o;
}

ProofSettings settings(const OutputOptions& output, bool simulatePaper)
{
    ProofSettings s;
    s.output = output;
    s.simulatePaper = simulatePaper;
    return s;
}

class ProofSettingsStore : public AppFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(ProofSettingsStore, ReadsWhatThePrinterKeeps)
{
    const StoredCase& c = GetParam();
    // A case equal to default options stores nothing, so the "Nothing" case reads a printer with
    // no kept options at all.
    if (!(c.kept == OutputOptions{}))
        OutputSettings::store("Studio printer", c.kept);
    // Skipping the write for -1 exercises the reader's own default, which the "Nothing" and
    // "Profile" cases expect to be true.
    if (c.simulatePaper >= 0) {
        CSettingsRegistry registry;
        ASSERT_TRUE(registry.UseKey("Software\\Ombrelay\\Settings", true));
        ASSERT_TRUE(registry.WriteInt(kSimulatePaperValue, c.simulatePaper));
    }
    const ProofSettings read = storedProofSettings("Studio printer");
    EXPECT_EQ(read.output, c.expected.output);
    EXPECT_EQ(read.simulatePaper, c.expected.simulatePaper);
    // Another printer keeps its own: none.
    EXPECT_EQ(storedProofSettings("Office printer").output.printerProfile, "");
}

// Cases 0 and 1 show that the stored integer decides simulatePaper; the printer options are read
// back unchanged either way.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProofSettingsStore,
    ::testing::ValuesIn(std::vector<StoredCase>{
        {"Nothing", {}, -1, settings({}, true)},
        {"Profile", kept("/p/paper.icc", RenderingIntent::RelativeColorimetric, true), -1,
         settings(kept("/p/paper.icc", RenderingIntent::RelativeColorimetric, true), true)},
        {"PerceptualNoPaper", kept("/p/paper.icc", RenderingIntent::Perceptual, false), 0,
         settings(kept("/p/paper.icc", RenderingIntent::Perceptual, false), false)},
        {"PaperSet", kept("/p/paper.icc", RenderingIntent::Perceptual, true), 1,
         settings(kept("/p/paper.icc", RenderingIntent::Perceptual, true), true)}}),
    [](const auto& info) { return std::string(info.param.name); });

// View > Proof colours of the program itself proofs the active composition through the profile
// its settings name, and tells when they name none.
class ProofColours : public AppFixture {};

TEST_F(ProofColours, TheMenuCommandProofsThroughTheStoredProfile)
{
    const QString file = writeComposition(QStringLiteral("red.tavol"), {RGB(255, 0, 0)});
    ASSERT_TRUE(start({file}));
    ASSERT_TRUE(waitForPictures());
    CTavolView* view = frame()->activeView();
    ASSERT_NE(view, nullptr);
    // With no profile stored, the command leaves proofing off and adds exactly one message.
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_PROOF_COLOURS));
    EXPECT_FALSE(view->proofColours());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Choose a printer profile in the print options first.");

    const std::string profile = path(QStringLiteral("paper.icc")).toStdString();
    ASSERT_TRUE(writeFile(profile, paperPrinterProfile()));
    OutputOptions options;
    options.printerProfile = profile;
    OutputSettings::store(QPrinterInfo::defaultPrinterName().toStdString(), options); // the printer Print... uses
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_PROOF_COLOURS));
    EXPECT_TRUE(view->proofColours());
    // Still one message, so a successful toggle adds none.
    EXPECT_EQ(messages.texts().size(), 1u);
    // The same command turns proofing off again, so it is a toggle.
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_PROOF_COLOURS));
    EXPECT_FALSE(view->proofColours());
}

} // namespace
} // namespace tavol::testing
