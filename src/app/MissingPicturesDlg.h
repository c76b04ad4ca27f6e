#pragma once

#include "model/PictureFinder.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace tavol {

class CTavolDoc;

// "Missing pictures": every picture of a composition whose file could not be read, with the path
// it was last known by and why, and two ways to find them again. Locate... asks for one picture's
// new file and relinks with it every other missing picture whose name is in that folder too;
// Search folder... looks for all of them by name in a folder and its subfolders, on a thread of
// its own (the window answers meanwhile, Stop ends it), takes the files PictureFinder::choose
// picks, and asks per picture which file it is when several may be (with "Use this folder for
// all" when others have files in the same folder). Each relinking is one undo step of the
// composition.
class CMissingPicturesDlg : public QDialog {
    Q_OBJECT
public:
    // Where the dialog asks the user; tests answer for the user.
    // The new file of the picture named name (start: the folder to start in); empty to give up.
    using FilePrompt = std::function<QString(const QString& name, const QString& start)>;
    // The folder to search; empty to give up.
    using FolderPrompt = std::function<QString(const QString& start)>;
    // Which of files, all named name, is the picture (its place in files; -1 to leave it missing),
    // and whether every other picture still open that has a file in that one's folder takes it
    // (asked only when offerFolder).
    struct ChoiceAnswer {
        int chosen = -1;
        bool wholeFolder = false;
    };
    using ChoicePrompt = std::function<ChoiceAnswer(const QString& name,
                                                    const std::vector<PictureFinder::Candidate>& files,
                                                    bool offerFolder)>;

    explicit CMissingPicturesDlg(CTavolDoc& document, QWidget* parent = nullptr);
    ~CMissingPicturesDlg() override;

    void setFilePrompt(FilePrompt prompt) { m_file_prompt = std::move(prompt); }
    void setFolderPrompt(FolderPrompt prompt) { m_folder_prompt = std::move(prompt); }
    void setChoicePrompt(ChoicePrompt prompt) { m_choice_prompt = std::move(prompt); }

    QTreeWidget* list() const { return m_list; }
    QLabel* status() const { return m_status; }
    // The buttons' work: Locate... for the current row, Search folder... (Stop while searching).
    void locate();
    void searchFolder();
    bool searching() const { return m_worker.joinable(); }
    void stopSearch();

protected:
    void reject() override;

private:
    void refill();
    // Relinks what was found as one step and tells what could not be read.
    void relink(const std::vector<std::pair<int, std::string>>& found);
    void pollSearch();
    void searchEnded();

    CTavolDoc& m_document;
    QTreeWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_locate = nullptr;
    QPushButton* m_search = nullptr;
    QTimer* m_poll = nullptr;
    FilePrompt m_file_prompt;
    FolderPrompt m_folder_prompt;
    ChoicePrompt m_choice_prompt;

    // The search thread's: what it found once m_done is set; its count meanwhile.
    std::thread m_worker;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::atomic<int> m_folders{0};
    std::atomic<int> m_hits{0};
    PictureFinder::Found m_found; // written by the thread before m_done, read after
};

} // namespace tavol
