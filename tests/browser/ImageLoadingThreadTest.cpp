#include "browser/ImageLoadingThread.h"

#include "browser/ReadyBits.h"
#include "browser/ThumbnailOwner.h"
#include "support/Pictures.h"

#include <FreeImagePlus.h>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavol {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

// Waits, a bounded while, for a condition another thread makes true.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// An owner as the strip is one: paths, slots and ready bits, and a record of what the worker
// touched. It can hold the worker inside one picture until a stop has been asked for.
class Shelf : public ThumbnailOwner {
public:
    explicit Shelf(std::vector<std::string> paths) : m_paths(std::move(paths)), m_slots(m_paths.size())
    {
        m_ready.reset(m_paths.size());
    }

    int pictureCount() const override { return int(m_paths.size()); }
    const std::string& fullPath(int index) const override
    {
        touch(index);
        if (index == m_hold_at) {
            m_held = true;
            // Inside this picture until the controlling thread asks the worker to stop.
            waitUntil([this] { return m_worker && m_worker->stopRequested(); });
        }
        return m_paths[size_t(index)];
    }
    fipImage& pictureSlot(int index) override
    {
        touch(index);
        return m_slots[size_t(index)];
    }
    void MarkReady(int index) override
    {
        m_ready.set(size_t(index));
        std::lock_guard lock(m_mutex);
        m_marked.push_back(index);
    }

    void holdInside(int index, const CImageLoadingThread* worker)
    {
        m_hold_at = index;
        m_worker = worker;
    }
    bool held() const { return m_held; }
    int highestTouched() const { return m_highest; }
    std::vector<int> marked() const
    {
        std::lock_guard lock(m_mutex);
        return m_marked;
    }
    bool ready(int i) const { return m_ready.test(size_t(i)); }
    // Read only once the worker has ended or marked the slot ready.
    const fipImage& slot(int i) const { return m_slots[size_t(i)]; }

private:
    void touch(int index) const
    {
        int seen = m_highest.load();
        while (index > seen && !m_highest.compare_exchange_weak(seen, index)) {
        }
    }

    std::vector<std::string> m_paths;
    std::vector<fipImage> m_slots;
    ReadyBits m_ready;
    int m_hold_at = -1;
    const CImageLoadingThread* m_worker = nullptr;
    mutable std::atomic<bool> m_held{false};
    mutable std::atomic<int> m_highest{-1};
    mutable std::mutex m_mutex;
    std::vector<int> m_marked;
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
    static std::string path(const char* name) { return folder->filePath(name).toStdString(); }

    static std::unique_ptr<QTemporaryDir> folder;
    static std::vector<std::string> small;
};

std::unique_ptr<QTemporaryDir> Worker::folder;
std::vector<std::string> Worker::small;

TEST_F(Worker, AnEmptyListEndsAtOnce)
{
    Shelf shelf({});
    CImageLoadingThread worker;
    ASSERT_TRUE(worker.Start(&shelf));
    EXPECT_TRUE(waitUntil([&] { return !worker.isRunning(); }));
    worker.Stop();
    EXPECT_EQ(shelf.highestTouched(), -1);
}

TEST_F(Worker, ReadsEveryPictureInListOrderAndSkipsWhatItCannotRead)
{
    const std::string big = writeQuadrantPicture(path("big.jpg"), 4000, 3000);
    writeQuadrantPicture(path("png.png"), 300, 200);
    ASSERT_TRUE(QFile::rename(QString::fromStdString(path("png.png")), QString::fromStdString(path("png.jpg"))));
    ASSERT_TRUE(writeFile(path("text.jpg"), "no picture"));

    Shelf shelf({big, path("text.jpg"), path("png.jpg"), small[0]});
    CImageLoadingThread worker;
    ASSERT_TRUE(worker.Start(&shelf));
    ASSERT_TRUE(waitUntil([&] { return !worker.isRunning(); }));
    worker.Stop();

    EXPECT_EQ(shelf.marked(), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(shelf.slot(0).getWidth(), 400u);
    EXPECT_EQ(shelf.slot(0).getHeight(), 300u);
    EXPECT_FALSE(shelf.ready(1));
    EXPECT_FALSE(shelf.slot(1).isValid());
    EXPECT_EQ(shelf.slot(2).getWidth(), 300u);
    EXPECT_EQ(shelf.slot(2).getHeight(), 200u);
}

TEST_F(Worker, AStopDuringPictureFiveFinishesItAndTouchesNothingAfter)
{
    Shelf shelf(small);
    CImageLoadingThread worker;
    shelf.holdInside(4, &worker);
    ASSERT_TRUE(worker.Start(&shelf));
    ASSERT_TRUE(waitUntil([&] { return shelf.held(); }));
    worker.Stop(); // returns once picture 5 is done
    EXPECT_FALSE(worker.isRunning());
    EXPECT_FALSE(worker.stopRequested());
    EXPECT_EQ(shelf.marked(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(shelf.slot(4).isValid());
    EXPECT_EQ(shelf.highestTouched(), 4);
    for (int i = 5; i < 20; ++i)
        EXPECT_FALSE(shelf.slot(i).isValid()) << i;

    // The same worker runs again for the next list.
    Shelf next({small[0], small[1]});
    ASSERT_TRUE(worker.Start(&next));
    ASSERT_TRUE(waitUntil([&] { return !worker.isRunning(); }));
    worker.Stop();
    EXPECT_EQ(next.marked(), (std::vector<int>{0, 1}));
}

TEST_F(Worker, AStopRightAfterTheStartWaitsForTheNewWorker)
{
    for (int round = 0; round < 20; ++round) {
        Shelf shelf(small);
        CImageLoadingThread worker;
        ASSERT_TRUE(worker.Start(&shelf));
        worker.Stop();
        EXPECT_FALSE(worker.isRunning());
        const int touched = shelf.highestTouched();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(shelf.highestTouched(), touched); // nothing runs on after Stop
    }
}

TEST_F(Worker, DestroyingTheWorkerDuringARunWaitsForThePictureInProgress)
{
    Shelf shelf(small);
    auto worker = std::make_unique<CImageLoadingThread>();
    ASSERT_TRUE(worker->Start(&shelf));
    ASSERT_TRUE(waitUntil([&] { return !shelf.marked().empty(); }));
    worker.reset();
    // Every picture the worker began was finished and marked, in order; nothing after it.
    const std::vector<int> marked = shelf.marked();
    for (size_t i = 0; i < marked.size(); ++i)
        EXPECT_EQ(marked[i], int(i));
    EXPECT_EQ(shelf.highestTouched(), marked.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(shelf.marked(), marked);
}

} // namespace
} // namespace tavol
