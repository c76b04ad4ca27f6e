#pragma once

// The pictures of a composition as the reader planned them, before any is decoded: for each
// record, what its header says and the size it is decoded at for a page; the one-render supply
// that decodes them batch by batch while that page is drawn, on a JobRunner. Never parses the
// file and never chooses how a composition is opened: the reader does both.

#include "model/JobRunner.h"
#include "model/PictureCover.h"
#include "model/PictureRecord.h"
#include "model/PictureSupply.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavol {

class CDrawableImage;
class ColourConversion;

// What a record's picture needs before it is decoded: its size from its header, the size it is
// decoded at, and what the object holds of it once ready to draw.
struct PicturePlan {
    bool readable = false;
    int storedW = 0, storedH = 0, coverW = 0, coverH = 0;
    bool reduce = false;
    double pixels = 0;    // decoded
    double heldBytes = 0; // once ready to draw
    std::string failure;  // why the picture is not readable, when there is more to say than that
};


// Why a picture could not be had: read failures and memory that ran out are told apart.
enum class PictureOutcome : char { Loaded, Unreadable, OutOfMemory };


// The plan of a record's picture, from its header: page, when given, is the page of a render the
// picture is decoded for (no larger than that page shows it); without one, the whole picture.
PicturePlan planPicture(const PictureRecord& r, const std::string& folder, const ShownPage* page);

// Gives a loaded picture what its record says: place, quarter turns, crop (in the picture's true
// pixels, whatever size it was decoded at), rotation; for a render's page, also the resampling
// the render would do. Any thread that holds the object.
void finishPicture(CDrawableImage& image, const PictureRecord& r, const ShownPage* page);

// Decodes one record's picture into image as the plan says and finishes it when the record is
// whole; for a render's page, its colours converted too (into sRGB, then by printColours when
// given). False when the picture cannot be read. Any thread that holds the object.
bool loadPicture(CDrawableImage& image, const PictureRecord& r, const PicturePlan& plan, const std::string& folder,
                 const ShownPage* page, const ColourConversion* printColours = nullptr);

// The pictures of a composition opened for one render: checked from their headers when the file
// is read, decoded at the size the page shows them batch by batch while the page is drawn, on
// threads that run ahead of the drawing within the batch.
// User-interface thread, as PictureSupply says; an object is a decoding job's from start() until
// wait() hands it back.
class DeferredPictures : public PictureSupply {
public:
    // What the objects of one batch may hold at once, beyond the page itself.
    static constexpr double kBatchBytes = 64.0 * (1 << 20);

    // threads: decoding threads, 0 for one per core.
    DeferredPictures(std::vector<PictureRecord> records, std::vector<PicturePlan> plans, std::string folder,
                     const ShownPage& page, int threads);
    ~DeferredPictures() override;

    std::vector<std::vector<int>> batches(const std::vector<int>& order) const override;
    void start(CTavolDoc& doc, const std::vector<int>& batch) override;
    bool wait(CTavolDoc& doc, std::vector<int>& ready, std::string& failure) override;
    void stop() override;
    void release(CTavolDoc& doc, const std::vector<int>& objects) override;
    void convertInto(std::shared_ptr<const ColourConversion> colours) override;

private:
    struct Failure {
        size_t position = 0; // in the batch as given: the lowest one is told
        int index = 0;
        PictureOutcome outcome = PictureOutcome::Unreadable;
        std::string said;
    };

    // Decodes the picture of object i; the object is the caller's until it is listed as ready.
    void decode(int i);
    // The message of the lowest picture of the batch that failed. After stop().
    std::string failureMessage() const;

    std::vector<PictureRecord> m_records;
    std::vector<PicturePlan> m_plans;
    std::string m_folder;
    ShownPage m_page;
    // Set before a batch starts; only read while its jobs run.
    std::shared_ptr<const ColourConversion> m_print_colours;

    // The batch being decoded. Set by start() before its jobs run; read only while they do.
    CTavolDoc* m_doc = nullptr;
    size_t m_jobs = 0;              // objects of the batch with a picture to decode
    std::vector<int> m_unchecked;   // objects of the batch without a record
    std::vector<int> m_here;        // jobs no thread could take: wait() decodes them itself
    std::vector<size_t> m_position; // each record's place in the batch
    size_t m_handedBack = 0;        // user-interface thread only

    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::vector<int> m_ready;
    std::vector<Failure> m_failures;

    JobRunner m_runner; // last: its threads end before what they fill goes
};

} // namespace tavol
