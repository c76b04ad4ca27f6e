/*
 * Tests where and how the program's settings persist and what they accept. CSettingsRegistry opens
 * keys only if told to create them, and caps text at 254 characters counted as UTF-8 sequences.
 * The frame reads CProfile sections and registry values when it is made and writes them on exit.
 * Output options are kept per printer under an escaped key, and the recent-file list keeps raw
 * bytes. Throughout, the fixture places the settings file in its own directory, and that file is
 * used only when it is a regular file or a link to one.
 */
#include "AppFixture.h"

#include "app/FrameSettings.h"
#include "app/OutputSettings.h"
#include "app/MainFrame.h"
#include "app/Profile.h"
#include "app/RecentFileList.h"
#include "app/SettingsHive.h"
#include "app/SettingsRegistry.h"
#include "app/WebAddress.h"
#include "view/TavolView.h"
#include "platform/CommandIds.h"
#include "platform/RegularFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace tavol {
namespace {

using testing::AppFixture;

// Written with backslashes; UseKey stores it with slashes, as the "Software/Other" check below
// shows.
const std::string kKey = "Software\\Ombrelay\\Settings";

using Settings = AppFixture;

TEST_F(Settings, UseKeyCreatesOnlyWhenAllowedAndKeepsThePreviousKeyOnFailure)
{
    CSettingsRegistry registry;
    // Opening without permission to create fails on a fresh store, sets a nonzero error and leaves
    // no current key.
    EXPECT_FALSE(registry.UseKey(kKey, false));
    EXPECT_NE(registry.lastError(), 0);
    EXPECT_TRUE(registry.currentKey().empty());
    ASSERT_TRUE(registry.UseKey("Software\\Other", true));
    // A failed open keeps the key that was already current rather than clearing it.
    EXPECT_FALSE(registry.UseKey(kKey, false));
    EXPECT_EQ(registry.currentKey(), "Software/Other");
    ASSERT_TRUE(registry.UseKey(kKey, true));
    EXPECT_EQ(registry.lastError(), 0);
    // A key made without values still exists for the next store.
    CSettingsRegistry later;
    EXPECT_TRUE(later.UseKey(kKey, false));
    // An existing key that holds no such value reports kind 0.
    EXPECT_EQ(later.ValueKind("FolderGenerated"), 0);
    // An empty path succeeds and leaves no key current.
    EXPECT_TRUE(later.UseKey("", false));
    EXPECT_TRUE(later.currentKey().empty());
}

TEST_F(Settings, FirstStartUsesDefaultsAndCreatesTheSettingsKeyOnlyOnExit)
{
    ASSERT_TRUE(start());
    CMainFrame* frame = app->mainFrame();
    // 214 is the default look, shown by the VS 2005 action being the checked one.
    EXPECT_EQ(frame->appLook(), 214);
    EXPECT_TRUE(frame->commandAction(ID_VIEW_APPLOOK_VS_2005)->isChecked());
    EXPECT_FALSE(frame->commandAction(ID_VIEW_APPLOOK_OFF_2003)->isChecked());
    EXPECT_TRUE(frame->lastOutputFolder().empty());
    EXPECT_TRUE(app->recentFiles().paths().empty());
    EXPECT_EQ(app->profile().GetProfileInt("Workspace", "ApplicationLook", -1), 214);
    // While the program runs, the settings key is still absent even though the profile already
    // answers 214.
    EXPECT_FALSE(CSettingsRegistry().UseKey(kKey, false));

    ASSERT_TRUE(frame->close());
    stop();
    CSettingsRegistry registry;
    ASSERT_TRUE(registry.UseKey(kKey, false));
    // On exit the empty output folder is written as text, and the default "x" is not returned
    // because a value now exists.
    EXPECT_EQ(registry.ValueKind("FolderGenerated"), CSettingsRegistry::KindText);
    EXPECT_EQ(registry.ReadText("FolderGenerated", "x"), "");
}

// Snapping is the frame's setting, read when it is made, shared by every page view, toggled from
// any of them and stored on exit under its old name.
TEST_F(Settings, SnappingIsTheFramesSettingForEveryViewAndIsStoredOnExit)
{
    {
        // Written in its own scope, so this profile object is gone before the program starts and
        // reads it.
        CProfile profile("Ombrelay", "Tavol");
        ASSERT_TRUE(profile.WriteProfileInt("Workspace", "Snapping", 0));
    }
    ASSERT_TRUE(start());
    CMainFrame* frame = app->mainFrame();
    EXPECT_FALSE(frame->snapping());
    CTavolView* view = frame->activeView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->snapping());
    ASSERT_TRUE(frame->routeCommand(ID_OPTIONS_SNAPPING));
    EXPECT_TRUE(frame->snapping());
    EXPECT_TRUE(view->snapping());
    ASSERT_TRUE(frame->routeCommand(ID_FILE_NEW));
    CTavolView* other = frame->activeView();
    // A new document gets a new view, which takes the frame's snapping state rather than a stored
    // one.
    ASSERT_NE(other, view);
    EXPECT_TRUE(other->snapping());
    // The toggle changed only the frame's state; the profile keeps 0 until the exit.
    EXPECT_EQ(app->profile().GetProfileInt("Workspace", "Snapping", -1), 0); // not before the exit

    ASSERT_TRUE(frame->close());
    stop();
    EXPECT_EQ(CProfile("Ombrelay", "Tavol").GetProfileInt("Workspace", "Snapping", -1), 1);
}

// Every setting the frame keeps, under the name, kind and default it always had.
struct FrameSetting {
    const char* name;
    // Writes the setting the way an older version left it, so the read check proves compatibility.
    std::function<void(CProfile&)> store;            // as an older version left it
    std::function<bool(const FrameSettings&)> reads; // what the frame starts from
    std::function<void(FrameSettings&)> change;
    std::function<bool(const CProfile&)> stored;     // after the exit
};

void PrintTo(const FrameSetting& c, std::ostream* os) { *os << c.name; }

// Each row stores, reads, changes and checks one setting. Rows whose change does nothing check
// that saveOnExit keeps what was stored.
const FrameSetting kFrameSettings[] = {
    {"look", [](CProfile& p) { p.WriteProfileInt("Workspace", "ApplicationLook", 211); },
     [](const FrameSettings& s) { return s.applicationLook() == 211; },
     [](FrameSettings& s) { s.setApplicationLook(216); },
     [](const CProfile& p) { return p.GetProfileInt("Workspace", "ApplicationLook", 0) == 216; }},
    {"snapping", [](CProfile& p) { p.WriteProfileInt("Workspace", "Snapping", 0); },
     [](const FrameSettings& s) { return !s.snapping(); }, [](FrameSettings& s) { s.setSnapping(true); },
     [](const CProfile& p) { return p.GetProfileInt("Workspace", "Snapping", 0) == 1; }},
    {"picture folder", [](CProfile& p) { p.WriteProfileBinary("Settings", "ThumbnailFolder", "/photos/\xff"); },
     [](const FrameSettings& s) { return s.pictureFolder() == "/photos/\xff"; },
     [](FrameSettings& s) { s.setPictureFolder("/elsewhere"); },
     [](const CProfile& p) { return p.GetProfileString("Settings", "ThumbnailFolder") == "/elsewhere"; }},
    {"window state", [](CProfile& p) { p.WriteProfileString("Workspace", "WindowState", "AAAA"); },
     [](const FrameSettings& s) { return s.windowState() == "AAAA"; },
     [](FrameSettings& s) { s.setWindowState("BBBB"); },
     [](const CProfile& p) { return p.GetProfileString("Workspace", "WindowState") == "BBBB"; }},
    {"animation", [](CProfile& p) { p.WriteProfileInt("Workspace", "OutlookAnimation", 0); },
     [](const FrameSettings& s) { return !s.outlookAnimation(); }, [](FrameSettings&) {},
     [](const CProfile& p) { return p.GetProfileInt("Workspace", "OutlookAnimation", 1) == 0; }},
    {"web address", [](CProfile& p) { p.WriteProfileString("Settings", "WebAddress", "https://a.example/"); },
     [](const FrameSettings& s) { return s.webAddress() == "https://a.example/"; }, [](FrameSettings&) {},
     [](const CProfile& p) { return p.GetProfileString("Settings", "WebAddress") == "https://a.example/"; }},
    {"output folder",
     [](CProfile&) {
         // The output folder lives in the registry key, not the profile, so this row ignores its
         // CProfile argument.
         CSettingsRegistry registry;
         registry.UseKey(kKey, true);
         registry.WriteText("FolderGenerated", "/out");
     },
     [](const FrameSettings& s) { return s.lastOutputFolder() == "/out"; },
     [](FrameSettings& s) { s.setLastOutputFolder("/out2"); },
     [](const CProfile&) {
         CSettingsRegistry registry;
         return registry.UseKey(kKey, false) && registry.ReadText("FolderGenerated", "") == "/out2";
     }},
};

class FrameSettingsKept : public AppFixture, public ::testing::WithParamInterface<FrameSetting> {};

TEST_P(FrameSettingsKept, AreReadAsStoredAndStoredUnderTheirNames)
{
    const FrameSetting& c = GetParam();
    // One profile object serves the default check, the store and the frame settings that read and
    // save.
    CProfile profile("Ombrelay", "Tavol");
    {
        // Nothing stored: the defaults of a first start.
        FrameSettings first(profile);
        EXPECT_EQ(first.applicationLook(), FrameSettings::kDefaultLook);
        EXPECT_TRUE(first.snapping());
        EXPECT_TRUE(first.outlookAnimation());
        EXPECT_EQ(first.webAddress(), kDefaultWebAddress);
        EXPECT_TRUE(first.lastOutputFolder().empty());
        EXPECT_TRUE(first.pictureFolder().empty());
    }
    c.store(profile);
    FrameSettings settings(profile);
    EXPECT_TRUE(c.reads(settings));
    c.change(settings);
    settings.saveOnExit();
    // A new CProfile reads what saveOnExit left, independent of the object used to save.
    EXPECT_TRUE(c.stored(CProfile("Ombrelay", "Tavol")));
}

INSTANTIATE_TEST_SUITE_P(Table, FrameSettingsKept, ::testing::ValuesIn(kFrameSettings));

struct StoredFolder {
    const char* name;
    int kind;
    // Counts the leading slash, so 254 builds "/" followed by 253 'f' characters.
    int length;
    // When false, the frame is expected to start with an empty folder.
    bool readBack; // the frame starts with it
};

void PrintTo(const StoredFolder& c, std::ostream* os) { *os << c.name; }

class StoredFolders : public AppFixture, public ::testing::WithParamInterface<StoredFolder> {};

TEST_P(StoredFolders, AreLoadedWhenTheFrameIsMade)
{
    const StoredFolder& c = GetParam();
    // For example, a length of 255 gives one slash and 254 'f' characters, one over the limit.
    const std::string stored = "/" + std::string(size_t(c.length - 1), 'f');
    CSettingsRegistry registry;
    ASSERT_TRUE(registry.UseKey(kKey, true));
    ASSERT_TRUE(registry.WriteValue("FolderGenerated", c.kind, stored));

    CProfile profile("Ombrelay", "Tavol");
    // The frame is made directly from profile and messages, without start(), so only its
    // constructor reads the value.
    auto frame = std::make_unique<CMainFrame>(profile, messages);
    EXPECT_EQ(frame->lastOutputFolder(), c.readBack ? stored : "");
}

// Text of up to 254 characters is read; longer text is ignored, expandable text is taken
// unexpanded, and an integer is ignored.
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
    // One slash and 253 characters make exactly the 254-character limit.
    const std::string fits = "/" + std::string(253, 'a');
    {
        CMainFrame frame(profile, messages);
        frame.setLastOutputFolder(fits);
    }
    {
        CMainFrame frame(profile, messages);
        EXPECT_EQ(frame.lastOutputFolder(), fits);
        // 255 characters: the third frame still reads `fits`, so the longer folder left the stored
        // value untouched.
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
    // A refused write keeps the earlier value, as the read that follows shows.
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
    // One more two-byte character makes 255 characters, so the write is refused although bytes
    // were never the measure.
    EXPECT_FALSE(registry.WriteText("v", accented + "\xc3\xa9"));

    // A folder of 130 characters, not all ASCII, is remembered from one run to the next.
    CProfile profile("Ombrelay", "Tavol");
    // One slash and 129 two-byte characters give 130 characters in 259 bytes, more bytes than the
    // limit but fewer characters.
    const std::string folder = "/" + accented.substr(0, 2 * 129);
    {
        CMainFrame frame(profile, messages);
        frame.setLastOutputFolder(folder);
    }
    CMainFrame frame(profile, messages);
    EXPECT_EQ(frame.lastOutputFolder(), folder);

    // "a", a three-byte sequence and a four-byte sequence count as 3.
    EXPECT_EQ(CSettingsRegistry::characterCount("a\xe2\x82\xac\xf0\x9f\x93\xb7"), 3u);
    // 0xff, a lead byte followed by "(", and a two-byte tail cut short of its third byte count
    // 1+1+1+1+1.
    EXPECT_EQ(CSettingsRegistry::characterCount("\xff\xc3(\xe2\x82"), 5u); // stray bytes count one each
}

struct Abbreviation {
    const char* path;
    const char* shown;
};

void PrintTo(const Abbreviation& c, std::ostream* os) { *os << c.path; }

// No fixture: abbreviation touches no settings.
class Abbreviations : public ::testing::TestWithParam<Abbreviation> {};

TEST_P(Abbreviations, KeepTheNameAndFitThirtyCharacters)
{
    const std::string shown = abbreviatePath(GetParam().path, 30);
    EXPECT_EQ(shown, GetParam().shown);
}

// A path of up to 30 characters stays whole. Otherwise the first folder and "..." stay, followed
// by as many trailing folders as fit. A name longer than 30 is shown alone even though it exceeds
// the limit.
const Abbreviation kAbbreviations[] = {
    {"/home/ann/a.tavol", "/home/ann/a.tavol"},
    {"/home/ann/photos/2024/x.tavol", "/home/ann/photos/2024/x.tavol"}, // 29 characters
    {"/home/ann/photos/2024/summer/beach.tavol", "/home/.../summer/beach.tavol"},
    {"/home/ann/photos/a-very-long-name-of-a-composition.tavol", "a-very-long-name-of-a-composition.tavol"},
    {"/home/ann/photos/holidays/2024/b.tavol", "/home/.../2024/b.tavol"},
};
INSTANTIATE_TEST_SUITE_P(Table, Abbreviations, ::testing::ValuesIn(kAbbreviations));

// What the output dialogs chose, kept per printer: names the settings file cannot take as they
// are stay apart and reach no other key, and values out of their range read as the defaults.
TEST_F(Settings, OutputOptionsAreKeptForEachPrinterByItsName)
{
    OutputOptions chosen;
    chosen.printerProfile = "/home/ann/profiles/Canon Pro-300 Lustre \xc3\xa9.icc";
    chosen.intent = RenderingIntent::Perceptual;
    chosen.blackPointCompensation = false;
    chosen.sharpening = Sharpening::High;
    chosen.finish = PaperFinish::Matte;
    chosen.cutMarks = true;
    chosen.bleed = true;
    chosen.scaleX = 1.0125;
    chosen.scaleY = 0.985;
    // Covers names with a slash, a backslash, "..", the empty name and non-ASCII text, besides the
    // plain printer and "Picture files".
    const std::vector<std::string> printers = {"Canon_Pro-300", "HP/OfficeJet", "..", "", "Epson\\ET-8550 \xc3\xa9",
                                               "Picture files"};
    for (const std::string& printer : printers) {
        // Before anything is stored, each printer loads the defaults.
        EXPECT_EQ(OutputSettings::load(printer), OutputOptions{}) << printer;
        OutputOptions options = chosen;
        // Appending the name gives each printer a distinct profile, so two names sharing a key
        // would read the wrong one.
        options.printerProfile += printer; // each its own
        OutputSettings::store(printer, options);
    }
    for (const std::string& printer : printers) {
        OutputOptions expected = chosen;
        expected.printerProfile += printer;
        EXPECT_EQ(OutputSettings::load(printer), expected) << printer;
        // No key holds a slash or backslash, so no name can open a sub-key or reach a parent.
        EXPECT_EQ(OutputSettings::keyOf(printer).find_first_of("/\\"), std::string::npos) << printer;
    }
    EXPECT_NE(OutputSettings::keyOf(".."), "..");

    // Values written by hand or by another program: out of range, not numbers, a scale no
    // printer has.
    CSettingsRegistry key;
    // Opened without creating, so the store above must already have made this printer's key.
    ASSERT_TRUE(key.UseKey("Software\\Ombrelay\\Settings\\Printers\\" + OutputSettings::keyOf("HP/OfficeJet"), false));
    key.WriteInt("Intent", 7);
    key.WriteInt("Sharpening", -1);
    key.WriteInt("PaperFinish", 2);
    key.WriteValue("ScaleX", CSettingsRegistry::KindText, "1.5");
    key.WriteValue("ScaleY", CSettingsRegistry::KindText, "nan");
    const OutputOptions read = OutputSettings::load("HP/OfficeJet");
    // Intent 7 is out of range and falls back to the default options' intent.
    EXPECT_EQ(read.intent, OutputOptions{}.intent);
    EXPECT_EQ(read.sharpening, Sharpening::None);
    EXPECT_EQ(read.finish, OutputOptions{}.finish);
    // Both bad scales, "1.5" and "nan", read as 1.0.
    EXPECT_EQ(read.scaleX, 1.0);
    EXPECT_EQ(read.scaleY, 1.0);
    // Fields not overwritten here keep what the store wrote.
    EXPECT_TRUE(read.cutMarks); // what was right stays
}

TEST_F(Settings, RecentFilesKeepFourNewestFirstAndSurviveARestart)
{
    CProfile profile("Ombrelay", "Tavol");
    RecentFileList list("Recent File List", 4, 30);
    // After five adds the oldest, 1, is gone, leaving 5,4,3,2; adding 3 again moves it to the
    // front without a duplicate, giving 3,5,4,2.
    for (const char* name : {"/a/1.tavol", "/a/2.tavol", "/a/3.tavol", "/a/4.tavol", "/a/5.tavol", "/a/3.tavol"})
        list.Add(name);
    const std::vector<std::string> expected{"/a/3.tavol", "/a/5.tavol", "/a/4.tavol", "/a/2.tavol"};
    EXPECT_EQ(list.paths(), expected);
    list.WriteList(profile);
    RecentFileList again("Recent File List", 4, 30);
    again.ReadList(profile);
    EXPECT_EQ(again.paths(), expected);
    // File1 holds the newest entry.
    EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/a/3.tavol");
}

// No fixture: the list is checked in memory only.
TEST(RecentFiles, KeepTheFileSystemsBytesOfANameThatIsNotUtf8)
{
    RecentFileList list("Recent File List", 4, 30);
    const std::string name = "/photos/caf\xe9.tavol"; // Latin-1, not UTF-8
    list.Add(name);
    // Stored with "./" removed, as the expected "/photos/other.tavol" shows.
    list.Add("/photos/./other.tavol");
    // Re-adding the same bytes moves the entry to the front rather than adding a second copy.
    list.Add(name);
    const std::vector<std::string> expected{name, "/photos/other.tavol"};
    EXPECT_EQ(list.paths(), expected);
}

TEST_F(Settings, RecentFilesKeepTheBytesOfANameThatIsNotUtf8ThroughTheSettingsFile)
{
    const std::string odd = "/photos/\xff" "dd.tavol";          // byte 0xFF: never UTF-8
    const std::string latin = "/photos/caf\xe9.tavol";          // Latin-1
    const std::string utf8 = "/photos/caf\xc3\xa9.tavol";       // the same name in UTF-8
    CProfile profile("Ombrelay", "Tavol");
    RecentFileList list("Recent File List", 4, 30);
    for (const std::string& name : {utf8, latin, odd})
        list.Add(name);
    list.WriteList(profile);

    // A restart: a new list read from the file on disk.
    RecentFileList again("Recent File List", 4, 30);
    again.ReadList(CProfile("Ombrelay", "Tavol"));
    // Newest first, so File1 holds odd, File2 latin and File3 utf8, as the checks on the file
    // show.
    const std::vector<std::string> expected{odd, latin, utf8};
    EXPECT_EQ(again.paths(), expected);

    // The file itself: a UTF-8 name is text as before, the others are kept as bytes.
    const QString file = QString::fromStdString(userHiveFile());
    EXPECT_EQ(file, dir.filePath("config/Ombrelay/Tavol.ini"));
    QSettings ini(file, QSettings::IniFormat);
    const QString at = "Software/Ombrelay/Tavol/Recent File List/";
    // A valid UTF-8 name is stored as a string value.
    EXPECT_EQ(ini.value(at + "File3").typeId(), QMetaType::QString);
    EXPECT_EQ(ini.value(at + "File3").toString(), QString::fromUtf8("/photos/caf\u00e9.tavol"));
    // Names that are not UTF-8 come back as byte arrays with their bytes unchanged.
    EXPECT_EQ(ini.value(at + "File1").toByteArray().toStdString(), odd);
    EXPECT_EQ(ini.value(at + "File2").toByteArray().toStdString(), latin);
}

// What stands where the settings file should be.
// No case links to a device of the system: were the check missing, a writer replacing the file
// a link names would replace the device itself.
enum class HiveFile { Missing, Regular, LinkToRegular, Fifo, LinkToFifo, Folder, Socket };

struct HiveCase {
    const char* name;
    HiveFile file;
    // Also decides whether opening the key, with or without creating it, succeeds afterwards.
    bool used; // the settings are read from and written to it
};

void PrintTo(const HiveCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsFile : public AppFixture, public ::testing::WithParamInterface<HiveCase> {
protected:
    // Should a reader block on the FIFO, this opens its other end after a while and closes it,
    // which gives the reader the end of the file: the test then fails instead of hanging.
    void startWatchdog(const std::string& fifo)
    {
        // Waits up to 20 seconds for the test to finish, then every 100 ms tries the FIFO's write
        // end until TearDown sets m_finished.
        m_watchdog = std::thread([this, fifo] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(20), [this] { return m_finished; }))
                return;
            // A writer's open succeeds only while somebody reads; until the test ends, try again.
            while (!m_done.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_finished; })) {
                // Non-blocking, so this open fails at once when nobody reads instead of blocking
                // the watchdog itself.
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    // Set under the lock the loop holds, and read through released().
                    m_released = true;
                    ::close(fd);
                }
            }
        });
    }

    // Sets m_finished under the lock and wakes the watchdog, then joins it before the base
    // teardown, so the thread never outlives the fixture.
    void TearDown() override
    {
        if (m_watchdog.joinable()) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_finished = true;
            }
            m_done.notify_all();
            m_watchdog.join();
        }
        AppFixture::TearDown();
    }

    bool released()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_released;
    }

    std::thread m_watchdog;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_released = false; // a reader had blocked on the FIFO
};

TEST_P(SettingsFile, IsUsedOnlyWhenItIsARegularFile)
{
    const std::string ini = userHiveFile();
    ASSERT_EQ(QString::fromStdString(ini), dir.filePath("config/Ombrelay/Tavol.ini"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config/Ombrelay")));
    const std::string fifo = path("settings.fifo").toStdString();
    const std::string regular = path("settings.ini").toStdString();
    // An ini file that sets ApplicationLook to 215, so a started program shows whether it read the
    // file.
    const QByteArray stored = "[Software]\nOmbrelay\\Tavol\\Workspace\\ApplicationLook=215\n";
    auto writeRegular = [&](const std::string& at) {
        QFile f(QString::fromStdString(at));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
    };
    switch (GetParam().file) {
    case HiveFile::Missing: break;
    case HiveFile::Regular: writeRegular(ini); break;
    case HiveFile::LinkToRegular:
        writeRegular(regular);
        // The settings path becomes a link to a regular file holding the same content.
        ASSERT_EQ(symlink(regular.c_str(), ini.c_str()), 0);
        break;
    case HiveFile::Fifo: ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); break;
    case HiveFile::LinkToFifo:
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ASSERT_EQ(symlink(fifo.c_str(), ini.c_str()), 0);
        break;
    // A folder is created where the file should be.
    case HiveFile::Folder: ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ini))); break;
    case HiveFile::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The path must be strictly shorter than sun_path to leave room for its terminating NUL,
        // which the memcpy copies.
        ASSERT_LT(ini.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, ini.c_str(), ini.size() + 1);
        // Binding creates the socket file at the settings path; closing the descriptor leaves that
        // file in place.
        const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(fd);
        ASSERT_EQ(bound, 0);
        break;
    }
    }
    struct stat before {};
    // lstat does not follow links, so both link cases count as present; only Missing has nothing
    // there.
    ASSERT_EQ(lstat(ini.c_str(), &before) == 0, GetParam().file != HiveFile::Missing);
    if (GetParam().file == HiveFile::Fifo || GetParam().file == HiveFile::LinkToFifo)
        startWatchdog(GetParam().file == HiveFile::Fifo ? ini : fifo);

    // Checked before QSettings opens anything.
    const auto hive = openUserHive();
    // openUserHive returns null for every kind that is not a regular file or a link to one.
    EXPECT_EQ(hive != nullptr, GetParam().used);

    // The program starts, with its window, on what the file holds or on the defaults.
    ASSERT_TRUE(start());
    EXPECT_NE(frame(), nullptr);
    const bool filled = GetParam().file == HiveFile::Regular || GetParam().file == HiveFile::LinkToRegular;
    // Only the regular file and the link to it give 215; Missing and the rejected kinds start on
    // the default 214.
    EXPECT_EQ(frame()->appLook(), filled ? 215 : 214);
    ASSERT_TRUE(frame()->close());
    stop();
    EXPECT_FALSE(released()) << "a reader blocked on the FIFO";

    // Written only to a regular file; anything else is left as it was.
    CSettingsRegistry registry;
    // Opening the key fails for the rejected kinds even when creation is allowed.
    EXPECT_EQ(registry.UseKey(kKey, true), GetParam().used);
    EXPECT_EQ(registry.UseKey(kKey, false), GetParam().used);
    struct stat after {};
    if (GetParam().used) {
        // In the Missing case the program has created a regular file by this point.
        EXPECT_TRUE(RegularFile::isRegular(ini));
    } else {
        ASSERT_EQ(lstat(ini.c_str(), &after), 0);
        // The same mode and inode show the object at the path was neither replaced nor changed
        // into another kind.
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(registry.ValueKind("FolderGenerated"), CSettingsRegistry::KindNone);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsFile,
                         ::testing::ValuesIn(std::vector<HiveCase>{
                             {"Missing", HiveFile::Missing, true},
                             {"Regular", HiveFile::Regular, true},
                             {"LinkToRegular", HiveFile::LinkToRegular, true},
                             {"Fifo", HiveFile::Fifo, false},
                             {"LinkToFifo", HiveFile::LinkToFifo, false},
                             {"Folder", HiveFile::Folder, false},
                             {"Socket", HiveFile::Socket, false},
                         }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavol
