#include "browser/MyThread.h"

#include <system_error>

namespace tavol {

CMyThread::~CMyThread()
{
    Stop();
}

bool CMyThread::Start()
{
    Stop();
    m_stop = false;
    m_running = true;
    try {
        m_thread = std::thread(&CMyThread::threadEntry, this);
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit): no worker runs, and the caller goes without.
        m_running = false;
        return false;
    }
    return true;
}

void CMyThread::Stop()
{
    if (!m_thread.joinable())
        return;
    if (m_running)
        m_stop = true;
    // Joining returns as soon as the body has returned: no later than a 10 ms poll would.
    m_thread.join();
}

void CMyThread::threadEntry(CMyThread* self)
{
    self->m_running = true;
    self->Run();
    self->m_running = false;
    self->m_stop = false;
}

} // namespace tavol
