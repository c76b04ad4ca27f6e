#include "browser/ThumbnailRun.h"

#include "browser/ThumbnailReader.h"

namespace tavol {

namespace {

bool readThumbnail(fipImage& thumbnail, const std::string& path, const std::atomic<bool>* cancel)
{
    return ThumbnailReader::read(thumbnail, path, cancel);
}

} // namespace

ThumbnailRun::ThumbnailRun(std::vector<std::string> paths, Reader reader, ReadySink onReady)
    : m_paths(std::move(paths)), m_slots(m_paths.size()), m_reader(reader ? std::move(reader) : Reader(&readThumbnail)),
      m_on_ready(std::move(onReady))
{
    m_ready.reset(m_paths.size());
}

} // namespace tavol
