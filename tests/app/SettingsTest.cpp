#include "AppFixture.h"

#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/RecentFileList.h"
#include "app/SettingsRegistry.h"
#include "platform/CommandIds.h"

#include <QAction>
#include <string>

namespace tavol {
namespace {

using testing::AppFixture;

const std::string kKey = "Software\\Ombrelay\\Settings";

using Settings = AppFixture;

TEST_F(Settings, UseKeyCreatesOnlyWhenAllowedAndKeepsThePreviousKeyOnFailure)
{
    CSettingsRegistry registry;
    EXPECT_FALSE(registry.UseKey(kKey, false));
    EXPECT_NE(registry.lastError(), 0);
    EXPECT_TRUE(registry.currentKey().empty());
    ASSERT_TRUE(registry.UseKey("Software\\Other", true));
    EXPECT_FALSE(registry.UseKey(kKey, false));
    EXPECT_EQ(registry.currentKey(), "Software/Other");
    ASSERT_TRUE(registry.UseKey(kKey, true));
    EXPECT_EQ(registry.lastError(), 0);
    // A key made without values still exists for the next store.
    CSettingsRegistry later;
    EXPECT_TRUE(later.UseKey(kKey, false));
    EXPECT_EQ(later.ValueKind("FolderGenerated"), 0);
    EXPECT_TRUE(later.UseKey("", false));
    EXPECT_TRUE(later.currentKey().empty());
}

TEST_F(Settings, FirstStartUsesDefaultsAndCreatesTheSettingsKeyOnlyOnExit)
{
    ASSERT_TRUE(start());
    CMainFrame* frame = app->mainFrame();
    EXPECT_EQ(frame->appLook(), 214);
    EXPECT_TRUE(frame->commandAction(ID_VIEW_APPLOOK_VS_2005)->isChecked());
    EXPECT_FALSE(frame->commandAction(ID_VIEW_APPLOOK_OFF_2003)->isChecked());
    EXPECT_TRUE(frame->lastOutputFolder().empty());
    EXPECT_TRUE(app->recentFiles().paths().empty());
    EXPECT_EQ(app->profile().GetProfileInt("Workspace", "ApplicationLook", -1), 214);
    EXPECT_FALSE(CSettingsRegistry().UseKey(kKey, false));

    ASSERT_TRUE(frame->close());
    stop();
    CSettingsRegistry registry;
    ASSERT_TRUE(registry.UseKey(kKey, false));
    EXPECT_EQ(registry.ValueKind("FolderGenerated"), CSettingsRegistry::KindText);
    EXPECT_EQ(registry.ReadText("FolderGenerated", "x"), "");
}

struct StoredFolder {
    const char* name;
    int kind;
    int length;
    bool readBack; // the frame starts with it
};

void PrintTo(const StoredFolder& c, std::ostream* os) { *os << c.name; }

class StoredFolders : public AppFixture, public ::testing::WithParamInterface<StoredFolder> {};

TEST_P(StoredFolders, AreLoadedWhenTheFrameIsMade)
{
    const StoredFolder& c = GetParam();
    const std::string stored = "/" + std::string(size_t(c.length - 1), 'f');
    CSettingsRegistry registry;
    ASSERT_TRUE(registry.UseKey(kKey, true));
    ASSERT_TRUE(registry.WriteValue("FolderGenerated", c.kind, stored));

    CProfile profile("Ombrelay", "Tavol");
    auto frame = std::make_unique<CMainFrame>(profile, messages);
    EXPECT_EQ(frame->lastOutputFolder(), c.readBack ? stored : "");
}

const StoredFolder kStoredFolders[] = {
    {"text of 254 characters", CSettingsRegistry::KindText, 254, true},
    {"text of 255 characters", CSettingsRegistry::KindText, 255, false},
    {"text of 400 characters", CSettingsRegistry::KindText, 400, false},
    {"expandable text, unexpanded", CSettingsRegistry::KindExpandableText, 12, true},
    {"integer", CSettingsRegistry::KindInteger, 3, false},
};
INSTANTIATE_TEST_SUITE_P(Table, StoredFolders, ::testing::ValuesIn(kStoredFolders));

TEST_F(Settings, AnExpandableTextIsUsedAsStored)
{
    CSettingsRegistry registry;
    ASSERT_TRUE(registry.UseKey(kKey, true));
    ASSERT_TRUE(registry.WriteValue("FolderGenerated", CSettingsRegistry::KindExpandableText, "$HOME/out"));
    CProfile profile("Ombrelay", "Tavol");
    CMainFrame frame(profile, messages);
    EXPECT_EQ(frame.lastOutputFolder(), "$HOME/out");
}

TEST_F(Settings, AFolderOf254IsSavedWhileALongerOneLeavesTheStoredValue)
{
    CProfile profile("Ombrelay", "Tavol");
    const std::string fits = "/" + std::string(253, 'a');
    {
        CMainFrame frame(profile, messages);
        frame.setLastOutputFolder(fits);
    }
    {
        CMainFrame frame(profile, messages);
        EXPECT_EQ(frame.lastOutputFolder(), fits);
        frame.setLastOutputFolder("/" + std::string(254, 'b'));
    }
    CMainFrame frame(profile, messages);
    EXPECT_EQ(frame.lastOutputFolder(), fits);
}

TEST_F(Settings, WriteTextRefusesMoreThan254Characters)
{
    CSettingsRegistry registry;
    ASSERT_TRUE(registry.UseKey(kKey, true));
    EXPECT_TRUE(registry.WriteText("v", std::string(254, 'x')));
    EXPECT_FALSE(registry.WriteText("v", std::string(255, 'y')));
    EXPECT_EQ(registry.ReadText("v", ""), std::string(254, 'x'));
}

TEST_F(Settings, TheLimitCountsCharactersNotBytes)
{
    std::string accented; // 254 characters, 508 bytes of UTF-8
    for (int i = 0; i < 254; ++i)
        accented += "\xc3\xa9";
    CSettingsRegistry registry;
    ASSERT_TRUE(registry.UseKey(kKey, true));
    EXPECT_TRUE(registry.WriteText("v", accented));
    EXPECT_EQ(registry.ReadText("v", ""), accented);
    EXPECT_FALSE(registry.WriteText("v", accented + "\xc3\xa9"));

    // A folder of 130 characters, not all ASCII, is remembered from one run to the next.
    CProfile profile("Ombrelay", "Tavol");
    const std::string folder = "/" + accented.substr(0, 2 * 129);
    {
        CMainFrame frame(profile, messages);
        frame.setLastOutputFolder(folder);
    }
    CMainFrame frame(profile, messages);
    EXPECT_EQ(frame.lastOutputFolder(), folder);

    EXPECT_EQ(CSettingsRegistry::characterCount("a\xe2\x82\xac\xf0\x9f\x93\xb7"), 3u);
    EXPECT_EQ(CSettingsRegistry::characterCount("\xff\xc3(\xe2\x82"), 5u); // stray bytes count one each
}

struct Abbreviation {
    const char* path;
    const char* shown;
};

void PrintTo(const Abbreviation& c, std::ostream* os) { *os << c.path; }

class Abbreviations : public ::testing::TestWithParam<Abbreviation> {};

TEST_P(Abbreviations, KeepTheNameAndFitThirtyCharacters)
{
    const std::string shown = abbreviatePath(GetParam().path, 30);
    EXPECT_EQ(shown, GetParam().shown);
}

const Abbreviation kAbbreviations[] = {
    {"/home/ann/a.tavol", "/home/ann/a.tavol"},
    {"/home/ann/photos/2024/x.tavol", "/home/ann/photos/2024/x.tavol"}, // 29 characters
    {"/home/ann/photos/2024/summer/beach.tavol", "/home/.../summer/beach.tavol"},
    {"/home/ann/photos/a-very-long-name-of-a-composition.tavol", "a-very-long-name-of-a-composition.tavol"},
    {"/home/ann/photos/holidays/2024/b.tavol", "/home/.../2024/b.tavol"},
};
INSTANTIATE_TEST_SUITE_P(Table, Abbreviations, ::testing::ValuesIn(kAbbreviations));

TEST_F(Settings, RecentFilesKeepFourNewestFirstAndSurviveARestart)
{
    CProfile profile("Ombrelay", "Tavol");
    RecentFileList list("Recent File List", 4, 30);
    for (const char* name : {"/a/1.tavol", "/a/2.tavol", "/a/3.tavol", "/a/4.tavol", "/a/5.tavol", "/a/3.tavol"})
        list.Add(name);
    const std::vector<std::string> expected{"/a/3.tavol", "/a/5.tavol", "/a/4.tavol", "/a/2.tavol"};
    EXPECT_EQ(list.paths(), expected);
    list.WriteList(profile);
    RecentFileList again("Recent File List", 4, 30);
    again.ReadList(profile);
    EXPECT_EQ(again.paths(), expected);
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/a/3.tavol");
}

TEST(RecentFiles, KeepTheFileSystemsBytesOfANameThatIsNotUtf8)
{
    RecentFileList list("Recent File List", 4, 30);
    const std::string name = "/photos/caf\xe9.tavol"; // Latin-1, not UTF-8
    list.Add(name);
    list.Add("/photos/./other.tavol");
    list.Add(name);
    const std::vector<std::string> expected{name, "/photos/other.tavol"};
    EXPECT_EQ(list.paths(), expected);
}

} // namespace
} // namespace tavol
