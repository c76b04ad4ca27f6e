#include "browser/ThumbnailRun.h"

#include "browser/ThumbnailReader.h"

namespace tavol {

namespace {

// The reader passes the cancel flag on where ThumbnailReader takes one, so that a decode ends
// early; otherwise a cancelled picture is read to its end and dropped.
template <typename Thumbnails = ThumbnailReader>
bool readThumbnail(fipImage& thumbnail, const std::string& path, const std::atomic<bool>* cancel)
{
    if constexpr (requires { Thumbnails::read(thumbnail, path, cancel); })
        return Thumbnails::read(thumbnail, path, cancel);
    else
        return Thumbnails::read(thumbnail, path);
}

} // namespace

ThumbnailRun::ThumbnailRun(std::vector<std::string> paths, Reader reader, ReadySink onReady)
    : m_paths(std::move(paths)), m_slots(m_paths.size()), m_reader(reader ? std::move(reader) : Reader(&readThumbnail<>)),
      m_on_ready(std::move(onReady))
{
    m_ready.reset(m_paths.size());
}

} // namespace tavol
