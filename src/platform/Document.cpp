/*
 * Sets a document's path and title, and checks before any reading or writing that a file can be
 * opened or saved where it is named, reporting failures through the message service. Closing hands
 * the document to the handler set by its manager.
 */
#include "platform/Document.h"

#include "platform/AtomicFile.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavol {

CDocument::CDocument(MessageService& messages) : m_messages(messages) {}

CDocument::~CDocument() = default;

bool CDocument::OnNewDocument()
{
    m_path.clear();
    m_modified = false;
    return true;
}

bool CDocument::OnOpenDocument(const std::string& path)
{
    // Only a regular file is opened: a FIFO would block here until somebody wrote to it.
    const int fd = RegularFile::isRegular(path) ? open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    // A path that is no regular file gets descriptor -1 and the same report as one that cannot be
    // opened.
    if (fd < 0) {
        m_messages.showMessage(formatMessage("Cannot open the file %s.", path));
        return false;
    }
    // The file is only opened to prove it can be; nothing is read here.
    close(fd);
    m_modified = false;
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path)
{
    // The file is written beside the one a link points to.
    const std::string target = AtomicFile::targetOf(path);
    struct stat info {}, folder {};
    const std::string folderPath = FilePath::folderOf(target);
    // A target that does not exist yet passes, since only its folder must exist and be writable.
    const bool isDir = stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    const bool folderWritable =
        stat(folderPath.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && access(folderPath.c_str(), W_OK) == 0;
    if (isDir || !folderWritable || AtomicFile::writeProtected(target)) {
        m_messages.showMessage(formatMessage("Cannot save the file %s: the folder does not exist or cannot be written.", path));
        return false;
    }
    return true;
}

bool CDocument::OnCloseDocument()
{
    if (m_closeHandler)
        m_closeHandler(this); // may delete this
    return true;
}

void CDocument::SetPathName(const std::string& path)
{
    m_path = path;
    m_title = FilePath::fileNameOf(path);
}

} // namespace tavol
