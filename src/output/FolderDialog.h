#pragma once

#include <QString>

class QWidget;

namespace tavol {

// The folder chooser of image generation: the platform's modal folder browser with the title
// "Select the directory to generate file ", an edit box, folders only, starting at the initial
// folder when there is one.
// User-interface thread only; lives on the stack of the dialog that opens it.
class CFolderDialog {
public:
    // What DoModal returns.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kNoFileSystemPath = -1;

    static constexpr const char* kTitle = "Select the directory to generate file ";

    CFolderDialog(QWidget* owner, QString initialFolder);

    // kOk with the chosen folder's path available, kNoFileSystemPath when the chosen item is not
    // a folder of the file system, kCancel when the user cancelled.
    int DoModal();
    const QString& GetFolderPath() const { return m_path; }

private:
    QWidget* m_owner;
    QString m_initial_folder;
    QString m_path;
};

} // namespace tavol
