#include "browser/ImageLoadingThread.h"

#include "browser/ThumbnailOwner.h"
#include "browser/ThumbnailReader.h"

namespace tavol {

CImageLoadingThread::~CImageLoadingThread()
{
    Stop();
}

bool CImageLoadingThread::Start(ThumbnailOwner* owner)
{
    Stop(); // the owner changes only while no run uses it
    m_owner = owner;
    return CMyThread::Start();
}

int CImageLoadingThread::Run()
{
    if (!m_owner)
        return 0;
    const int count = m_owner->pictureCount();
    for (int i = 0; i < count && !stopRequested(); ++i) {
        const std::string path = m_owner->fullPath(i);
        fipImage& slot = m_owner->pictureSlot(i);
        // A picture that cannot be read or reduced leaves its slot empty: its cell stays a
        // placeholder.
        if (ThumbnailReader::read(slot, path))
            m_owner->MarkReady(i);
    }
    return 0;
}

} // namespace tavol
