#include "browser/ImageLoadingThread.h"

#include "HeldDecode.h"
#include "browser/MyThread.h"
#include "browser/ThumbnailReader.h"
#include "browser/ThumbnailRun.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace tavol {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// What the worker reported, in the order it reported it.
class Reports {
public:
    ThumbnailRun::ReadySink sink()
    {
        return [this](const std::shared_ptr<ThumbnailRun>& run, int index) {
            const std::lock_guard lock(m_mutex);
            m_marked.push_back(index);
            m_all_ready_when_told = m_all_ready_when_told && run->isReady(index);
        };
    }
    std::vector<int> marked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_marked;
    }
    bool readyWhenTold() const
    {
        const std::lock_guard lock(m_mutex);
        return m_all_ready_when_told;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int> m_marked;
    bool m_all_ready_when_told = true;
};

class Worker : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        for (int i = 0; i < 20; ++i)
            small.push_back(writeQuadrantPicture(folder->filePath(QString("p%1.jpg").arg(i)).toStdString(), 64, 48));
    }
    static void TearDownTestSuite()
    {
        small.clear();
        folder.reset();
    }
    void TearDown() override
    {
        // No worker of one test runs on into the next.
        EXPECT_TRUE(CMyThread::WaitForAll(20s));
    }
    static std::string path(const char* name) { return folder->filePath(name).toStdString(); }

    static std::unique_ptr<QTemporaryDir> folder;
    static std::vector<std::string> small;
};

std::unique_ptr<QTemporaryDir> Worker::folder;
std::vector<std::string> Worker::small;

TEST_F(Worker, AnEmptyListEndsAtOnce)
{
    Reports reports;
    auto run = std::make_shared<ThumbnailRun>(std::vector<std::string>{}, ThumbnailRun::Reader{}, reports.sink());
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    EXPECT_TRUE(run->finished());
    EXPECT_TRUE(reports.marked().empty());
}

TEST_F(Worker, ReadsEveryPictureInListOrderAndSkipsWhatItCannotRead)
{
    const std::string big = writeQuadrantPicture(path("big.jpg"), 4000, 3000);
    writeQuadrantPicture(path("png.png"), 300, 200);
    ASSERT_TRUE(QFile::rename(QString::fromStdString(path("png.png")), QString::fromStdString(path("png.jpg"))));
    ASSERT_TRUE(writeFile(path("text.jpg"), "no picture"));

    Reports reports;
    auto run = std::make_shared<ThumbnailRun>(std::vector<std::string>{big, path("text.jpg"), path("png.jpg"), small[0]},
                                              ThumbnailRun::Reader{}, reports.sink());
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    EXPECT_TRUE(run->finished());

    EXPECT_EQ(reports.marked(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(reports.readyWhenTold());
    EXPECT_EQ(run->thumbnail(0).getWidth(), 400u);
    EXPECT_EQ(run->thumbnail(0).getHeight(), 300u);
    EXPECT_FALSE(run->isReady(1));
    EXPECT_FALSE(run->thumbnail(1).isValid());
    EXPECT_EQ(run->thumbnail(2).getWidth(), 300u);
    EXPECT_EQ(run->thumbnail(2).getHeight(), 200u);
}

// A cancel while picture 5 is decoding: the worker drops that picture and asks for no other,
// and the run is finished.
// A reader that runs out of memory (a planted file asking for gigabytes) costs its cell its
// thumbnail, and nothing more: the exception does not leave the worker, which reads the others.
TEST_F(Worker, APictureThatThrowsGoesWithoutAThumbnailAndTheOthersAreRead)
{
    Reports reports;
    const ThumbnailRun::Reader throwing = [](fipImage& thumbnail, const std::string& file, int maxSide, int& w,
                                             int& h, const std::atomic<bool>* cancel) {
        if (file == small[1])
            throw std::bad_alloc();
        return ThumbnailReader::read(thumbnail, file, maxSide, w, h, cancel);
    };
    auto run = std::make_shared<ThumbnailRun>(std::vector<std::string>{small[0], small[1], small[2]}, throwing,
                                              reports.sink());
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    EXPECT_TRUE(run->finished());
    EXPECT_EQ(reports.marked(), (std::vector<int>{0, 2}));
    EXPECT_FALSE(run->isReady(1));
}

TEST_F(Worker, ACancelDuringPictureFiveDropsItAndReadsNothingAfter)
{
    HeldDecode held("p4.jpg");
    Reports reports;
    auto run = std::make_shared<ThumbnailRun>(small, held.reader(), reports.sink());
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(held.waitUntilHeld());
    run->cancel();
    held.release();
    ASSERT_TRUE(CMyThread::WaitForAll(20s));

    EXPECT_TRUE(run->finished());
    EXPECT_TRUE(held.sawCancel()); // the reader is handed the flag, to end its decode early
    EXPECT_EQ(reports.marked(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(run->isReady(4));
    EXPECT_EQ(held.asked().size(), 5u);
    EXPECT_EQ(held.asked().back(), small[4]);
    for (int i = 5; i < 20; ++i)
        EXPECT_FALSE(run->isReady(i)) << i;
}

// The cells in view are read first, then the others outwards from them, the right side first.
TEST_F(Worker, ReadsTheCellsInViewFirstThenOutwards)
{
    HeldDecode recorded("none");
    auto run = std::make_shared<ThumbnailRun>(small, recorded.reader());
    run->setView({10, 12});
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    std::vector<std::string> expected;
    for (const int i : {10, 11, 12, 13, 9, 14, 8, 15, 7, 16, 6, 17, 5, 18, 4, 19, 3, 2, 1, 0})
        expected.push_back(small[size_t(i)]);
    EXPECT_EQ(recorded.asked(), expected);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(run->isReady(i)) << i;
}

// The view moves while a picture far from it decodes: that picture is given up (not marked, not
// failed), the new view's cells come next, and the thumbnails far from the view are freed.
TEST_F(Worker, AViewMovedAwayTakesPriorityAndFreesWhatIsFarFromIt)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 60; ++i)
        paths.push_back(i < 20 ? small[size_t(i)] : writeQuadrantPicture(path(("q" + std::to_string(i) + ".jpg").c_str()), 64, 48));
    HeldDecode held("p3.jpg");
    auto run = std::make_shared<ThumbnailRun>(paths, held.reader());
    run->setView({0, 2});
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(held.waitUntilHeld());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(run->isReady(i)) << i;

    ASSERT_TRUE(run->setView({50, 52}));
    EXPECT_EQ(run->keepWindow(), (ThumbnailOrder::Window{34, 59}));
    EXPECT_EQ(run->releaseUnneeded(), 3);
    EXPECT_FALSE(run->isReady(0));
    EXPECT_TRUE(CImageLoadingThread::Start(run)); // the worker present sees the new view
    held.release();
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    EXPECT_TRUE(held.sawCancel());
    EXPECT_FALSE(run->isReady(3));
    const std::vector<std::string> asked = held.asked();
    ASSERT_GE(asked.size(), 8u);
    EXPECT_EQ(asked[4], paths[50]);
    EXPECT_EQ(asked[5], paths[51]);
    EXPECT_EQ(asked[6], paths[52]);
    EXPECT_EQ(asked[7], paths[53]);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(run->isReady(i), i >= 34) << i; // only near the view: nothing else was read

    // Back at the start, the picture given up is read after all.
    ASSERT_TRUE(run->setView({0, 4}));
    run->releaseUnneeded();
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    EXPECT_TRUE(run->isReady(3));
    EXPECT_FALSE(run->isReady(59));
}

// The drawn size changes while a picture is read at the old one (the pane is laid out at start):
// that thumbnail is not kept, and is made again at the new size.
TEST_F(Worker, AThumbnailMadeForAnOldSizeIsMadeAgain)
{
    HeldDecode held("p0.jpg");
    auto run = std::make_shared<ThumbnailRun>(std::vector<std::string>{small[0], small[1]}, held.reader());
    run->setDrawnSide(8);
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(held.waitUntilHeld());
    ASSERT_TRUE(run->setDrawnSide(32));
    held.release();
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    ASSERT_TRUE(run->isReady(0));
    ASSERT_TRUE(run->isReady(1));
    EXPECT_EQ(run->thumbnail(0).getWidth(), 8u); // finished at the size it was begun at
    EXPECT_EQ(run->thumbnail(1).getWidth(), 32u);

    EXPECT_EQ(run->releaseUnneeded(), 1);
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    ASSERT_TRUE(run->isReady(0));
    EXPECT_EQ(run->thumbnail(0).getWidth(), 32u);
    EXPECT_EQ(run->thumbnail(0).getHeight(), 24u);
}

// The window that started a run may let go of it at once: the worker holds the run until it
// ends and frees it then.
TEST_F(Worker, TheWorkerHoldsItsRunUntilItEndsWhoeverLetGoFirst)
{
    HeldDecode held("p2.jpg");
    auto run = std::make_shared<ThumbnailRun>(small, held.reader());
    const std::weak_ptr<ThumbnailRun> watched = run;
    ASSERT_TRUE(CImageLoadingThread::Start(run));
    ASSERT_TRUE(held.waitUntilHeld());
    run->cancel();
    run.reset();
    EXPECT_FALSE(watched.expired());
    held.release();
    ASSERT_TRUE(CMyThread::WaitForAll(20s));
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(held.timedOut());
}

// Start counts the worker before its thread exists: a wait right after it cannot miss the new
// worker, and the count drops only once the worker has ended.
TEST_F(Worker, AWaitRightAfterTheStartSeesTheNewWorker)
{
    for (int round = 0; round < 20; ++round) {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<bool> bodyEnded{false};
        ASSERT_TRUE(CMyThread::Start([&] {
            std::unique_lock lock(mutex);
            opened.wait_for(lock, 20s, [&] { return open; });
            bodyEnded = true;
        }));
        EXPECT_EQ(CMyThread::running(), 1) << round;
        EXPECT_FALSE(CMyThread::WaitForAll(0ms)) << round;
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
        ASSERT_TRUE(CMyThread::WaitForAll(20s));
        EXPECT_TRUE(bodyEnded) << round;
        EXPECT_EQ(CMyThread::running(), 0);
    }
}

} // namespace
} // namespace tavol
