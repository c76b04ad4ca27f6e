#pragma once

#include "app/Profile.h"
#include "app/RecentFileList.h"
#include "platform/CommandTarget.h"

#include <QObject>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

class QPrinter;

namespace tavol {

class CDocTemplate;
class CMainFrame;
struct CommandLine;
class CTavolDoc;
class DesktopMessageService;
class MessageService;

// The one application object: brings the program up in a fixed order (picture library, profile
// and recent files, document template, main frame, command line, main window shown) and down
// again (recent files written, picture library released). Answers New, Open, the recent files,
// Print Setup, About and Exit, last in the command route. Owns the document template, the main
// frame and the message service. User-interface thread only.
class CTavolApp : public QObject, public CommandTarget {
    Q_OBJECT
public:
    static const char* const kDocString;
    static constexpr int kRecentFiles = 4;
    static constexpr int kRecentDisplayLength = 30;
    // How long the end of the program waits for thumbnail workers still decoding.
    static constexpr std::chrono::milliseconds kWorkerExitWait{2000};

    // messages null: message boxes on the screen.
    explicit CTavolApp(MessageService* messages = nullptr);
    ~CTavolApp() override;

    // arguments: the command line without the program name, as the bytes the system gave (a file
    // name need not be valid UTF-8). False ends the program.
    bool InitInstance(const std::vector<std::string>& arguments);
    int ExitInstance();

    // No argument: a new composition. Otherwise each composition named is opened, and the
    // photos named make one new composition holding them, arranged as the command line asks
    // (CommandLine::layout); a folder alone gets a new composition. False when nothing opened.
    bool ProcessShellCommand(const CommandLine& line);
    // Opens a composition (or activates it when open already) and records it as recent; an empty
    // path makes a new one.
    CTavolDoc* OpenDocumentFile(const std::string& path);
    // Asks for a composition to open; empty cancels. Defaults to the file dialog.
    void setOpenPathPrompt(std::function<QString()> prompt) { m_open_prompt = std::move(prompt); }

    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(int id, CmdUI& ui) override;

    CMainFrame* mainFrame() const { return m_main.get(); }
    CDocTemplate* docTemplate() const { return m_template.get(); }
    MessageService& messages() const { return *m_messages; }
    CProfile& profile() { return m_profile; }
    RecentFileList& recentFiles() { return m_recent; }
    int previewPages() const { return m_preview_pages; }

signals:
    void documentOpened(tavol::CTavolDoc* document);

private:
    // The new composition of the command line's photos; false when none could be read.
    bool openPhotos(const CommandLine& line);
    void addToRecent(const std::string& path);
    void showRecentFiles();

    std::unique_ptr<DesktopMessageService> m_own_messages;
    MessageService* m_messages;
    CProfile m_profile;
    RecentFileList m_recent;
    int m_preview_pages = 0;
    bool m_picture_library = false;
    std::function<QString()> m_open_prompt;
    std::unique_ptr<QPrinter> m_printer;
    // The template outlives the frame: frames and views go before the documents they show.
    std::unique_ptr<CDocTemplate> m_template;
    std::unique_ptr<CMainFrame> m_main;
};

} // namespace tavol
