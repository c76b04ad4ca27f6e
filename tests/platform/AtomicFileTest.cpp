#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {
namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return m_dir.filePath(name).toStdString(); }

    static std::string read(const std::string& file)
    {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<unreadable>");
    }
    static void put(const std::string& file, const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(AtomicFile::write(file, text, error)) << error;
    }
    static mode_t modeOf(const std::string& file)
    {
        struct stat s {};
        return lstat(file.c_str(), &s) == 0 ? s.st_mode : 0;
    }
    // Files in the folder, temporaries included.
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden); }

    QTemporaryDir m_dir;
};

TEST_F(AtomicFileTest, WritesThroughASymbolicLinkToItsTarget)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    const std::string target = path("real/page.tavol");
    put(target, "old");
    // A relative link, through a second link: both stay links, the file at the end changes.
    ASSERT_EQ(symlink("real/page.tavol", path("link.tavol").c_str()), 0);
    ASSERT_EQ(symlink("link.tavol", path("again.tavol").c_str()), 0);
    put(path("again.tavol"), "new");
    EXPECT_TRUE(S_ISLNK(modeOf(path("link.tavol"))));
    EXPECT_TRUE(S_ISLNK(modeOf(path("again.tavol"))));
    EXPECT_EQ(read(target), "new");
    EXPECT_EQ(QDir(m_dir.filePath("real")).entryList(QDir::Files).size(), 1); // no temporary left
    EXPECT_EQ(AtomicFile::targetOf(path("again.tavol")), target);

    // A link whose file is missing gets it made.
    ASSERT_EQ(symlink("real/later.tavol", path("dangling.tavol").c_str()), 0);
    put(path("dangling.tavol"), "made");
    EXPECT_EQ(read(path("real/later.tavol")), "made");
    EXPECT_TRUE(S_ISLNK(modeOf(path("dangling.tavol"))));
}

TEST_F(AtomicFileTest, AWriteProtectedFileIsRefusedAndLeftAsItWas)
{
    const std::string file = path("kept.png");
    put(file, "precious");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const QStringList before = entries();
    std::string error;
    // Refused also for root, who could write it: nobody may.
    EXPECT_TRUE(AtomicFile::writeProtected(file));
    EXPECT_FALSE(AtomicFile::write(file, std::string("replaced"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read(file), "precious");
    EXPECT_EQ(modeOf(file) & 07777, 0444u);
    EXPECT_EQ(entries(), before);
    EXPECT_FALSE(AtomicFile::writeProtected(path("absent.png")));
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsPermissionsANewOneFollowsTheUmask)
{
    const std::string file = path("private.tavol");
    put(file, "one");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    put(file, "two");
    EXPECT_EQ(read(file), "two");
    EXPECT_EQ(modeOf(file) & 07777, 0640u);

    // The umask is the process's: this test sets it, the writer only lets the kernel apply it.
    const mode_t old = umask(027);
    put(path("fresh.tavol"), "three");
    umask(old);
    EXPECT_EQ(modeOf(path("fresh.tavol")) & 07777, 0640u);
}

TEST_F(AtomicFileTest, ANameOfTheLongestLengthIsWrittenAndReplaced)
{
    // 255 bytes is the longest name a Linux file system takes; the temporary file must not need
    // a longer one.
    const std::string name = std::string(255 - 6, 'n') + ".tavol";
    ASSERT_EQ(name.size(), 255u);
    const std::string file = path(name.c_str());
    put(file, "first");
    EXPECT_EQ(read(file), "first");
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    put(file, "second");
    EXPECT_EQ(read(file), "second");
    EXPECT_EQ(modeOf(file) & 07777, 0640u);

    // A link of the longest length to it stays a link; its file changes.
    const std::string link = std::string(255 - 5, 'l') + ".link";
    ASSERT_EQ(symlink(name.c_str(), path(link.c_str()).c_str()), 0);
    put(path(link.c_str()), "third");
    EXPECT_TRUE(S_ISLNK(modeOf(path(link.c_str()))));
    EXPECT_EQ(read(file), "third");
    EXPECT_EQ(entries().size(), 2); // the file and the link, no temporary left
}

} // namespace
} // namespace tavol
