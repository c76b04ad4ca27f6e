#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/ProofSettingsStore.h"
#include "platform/CommandIds.h"
#include "support/ColourPictures.h"
#include "support/Pictures.h"
#include "view/TavolView.h"

#include <QSettings>
#include <gtest/gtest.h>
#include <ostream>

namespace tavol::testing {
namespace {

// The keys the soft proof reads, as the user's settings file holds them (absent: not written).
struct StoredCase {
    const char* name;
    const char* profile;
    const char* intent;
    const char* blackPoint;
    const char* simulatePaper;
    ProofSettings expected;
};

void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

ProofSettings settings(const char* profile, RenderingIntent intent, bool blackPoint, bool simulatePaper)
{
    ProofSettings s;
    s.output.printerProfile = profile;
    s.output.intent = intent;
    s.output.blackPointCompensation = blackPoint;
    s.simulatePaper = simulatePaper;
    return s;
}

class ProofSettingsStore : public AppFixture, public ::testing::WithParamInterface<StoredCase> {
protected:
    void store(const char* key, const char* value)
    {
        if (!value)
            return;
        QSettings hive(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ombrelay"), QStringLiteral("Tavol"));
        hive.setValue(QStringLiteral("%1/%2").arg(QLatin1String(kProofGroup), QLatin1String(key)), QString::fromUtf8(value));
    }
};

TEST_P(ProofSettingsStore, ReadsTheOutputGroup)
{
    const StoredCase& c = GetParam();
    store(kPrinterProfileKey, c.profile);
    store(kIntentKey, c.intent);
    store(kBlackPointKey, c.blackPoint);
    store(kSimulatePaperKey, c.simulatePaper);
    const ProofSettings read = storedProofSettings();
    EXPECT_EQ(read.output, c.expected.output);
    EXPECT_EQ(read.simulatePaper, c.expected.simulatePaper);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProofSettingsStore,
    ::testing::ValuesIn(std::vector<StoredCase>{
        {"Nothing", nullptr, nullptr, nullptr, nullptr, settings("", RenderingIntent::RelativeColorimetric, true, true)},
        {"ProfileOnly", "/p/paper.icc", nullptr, nullptr, nullptr,
         settings("/p/paper.icc", RenderingIntent::RelativeColorimetric, true, true)},
        {"Perceptual", "/p/paper.icc", "perceptual", "false", "false",
         settings("/p/paper.icc", RenderingIntent::Perceptual, false, false)},
        {"UnknownIntent", "/p/paper.icc", "saturation", "true", "true",
         settings("/p/paper.icc", RenderingIntent::RelativeColorimetric, true, true)}}),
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
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_PROOF_COLOURS));
    EXPECT_FALSE(view->proofColours());
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_EQ(messages.texts()[0], "Choose a printer profile in the print options first.");

    const std::string profile = path(QStringLiteral("paper.icc")).toStdString();
    ASSERT_TRUE(writeFile(profile, paperPrinterProfile()));
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ombrelay"), QStringLiteral("Tavol"))
        .setValue(QStringLiteral("Output/PrinterProfile"), QString::fromStdString(profile));
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_PROOF_COLOURS));
    EXPECT_TRUE(view->proofColours());
    EXPECT_EQ(messages.texts().size(), 1u);
    ASSERT_TRUE(frame()->routeCommand(ID_VIEW_PROOF_COLOURS));
    EXPECT_FALSE(view->proofColours());
}

} // namespace
} // namespace tavol::testing
