#include "platform/Document.h"

#include "platform/MessageService.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    QFile file(QString::fromStdString(path));
    if (!RegularFile::isRegular(path) || !file.open(QIODevice::ReadOnly)) {
        m_messages.showMessage(formatMessage("Cannot open the file %s.", path));
        return false;
    }
    m_modified = false;
    return true;
}

bool CDocument::OnSaveDocument(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    const QFileInfo folder(info.absolutePath());
    if (info.isDir() || !folder.isDir() || !folder.isWritable() || (info.exists() && !info.isWritable())) {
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
    m_title = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

} // namespace tavol
