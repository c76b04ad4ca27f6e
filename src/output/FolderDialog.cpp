/*
 * Runs the platform's modal folder browser and turns its outcome into kOk, kCancel or
 * kNoFileSystemPath, keeping the chosen local path for GetFolderPath.
 */
#include "output/FolderDialog.h"

#include <QFileDialog>
#include <QUrl>

namespace tavol {

CFolderDialog::CFolderDialog(QWidget* owner, QString initialFolder)
    : m_owner(owner), m_initial_folder(std::move(initialFolder))
{
}

int CFolderDialog::DoModal()
{
    QFileDialog browser(m_owner, QString::fromLatin1(kTitle));
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly);
    browser.setAcceptMode(QFileDialog::AcceptOpen);
    if (!m_initial_folder.isEmpty())
        browser.setDirectory(m_initial_folder);
    if (browser.exec() != QDialog::Accepted)
        return kCancel;
    const QList<QUrl> chosen = browser.selectedUrls();
    // A non-local URL has no file-system path, so m_path then keeps its previous value.
    if (chosen.isEmpty() || !chosen.front().isLocalFile())
        return kNoFileSystemPath;
    m_path = chosen.front().toLocalFile();
    return kOk;
}

} // namespace tavol
