#include "app/TavolApp.h"

#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/DesktopMessageService.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "browser/MyThread.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"
#include "layout/Layouts.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/FilePath.h"
#include "platform/FreeImageMessages.h"
#include "platform/MessageService.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>
#include <numeric>

namespace tavol {

const char* const CTavolApp::kDocString =
    "\nOmbrelay\nOmbrelay\nComposition file (*.tavol) \n.tavol\nTavol.Document\nTavol.Document";

CTavolApp::CTavolApp(MessageService* messages)
    : m_own_messages(messages ? nullptr : std::make_unique<DesktopMessageService>()),
      m_messages(messages ? messages : m_own_messages.get()), m_profile("Ombrelay", "Tavol"),
      m_recent("Recent File List", kRecentFiles, kRecentDisplayLength)
{
}

CTavolApp::~CTavolApp()
{
    // The frame (and with it every view) goes before the documents.
    m_main.reset();
    m_template.reset();
    if (m_picture_library && CMyThread::WaitForAll(kWorkerExitWait))
        FreeImage_DeInitialise();
}

bool CTavolApp::InitInstance(const std::vector<std::string>& arguments)
{
    // The picture library is ready before anything can open a composition, so one named on
    // the command line opens with its pictures.
    FreeImage_Initialise(FALSE);
    FreeImageMessages::install();
    m_picture_library = true;

    QCoreApplication::setOrganizationName(QStringLiteral("Ombrelay"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavol"));
    // Every window shows the menu entry's icon; the desktop file name lets Wayland desktops match
    // the windows to that entry.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tavol/tavol.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.tavol"));

    m_recent.ReadList(m_profile);
    m_preview_pages = m_profile.GetProfileInt("Settings", "PreviewPages", 0);

    m_template = std::make_unique<CDocTemplate>(QString::fromLatin1(kDocString), *m_messages);
    m_template->setRecentFileSink([this](const std::string& path) { addToRecent(path); });
    connect(m_template.get(), &CDocTemplate::documentOpened, this, &CTavolApp::documentOpened);

    m_main = std::make_unique<CMainFrame>(m_profile, *m_messages);
    if (!m_main->LoadFrame()) {
        m_main.reset();
        return false;
    }
    m_main->setDocTemplate(m_template.get());
    m_main->setApplicationTarget(this);
    m_main->setSetupPrinterSource([this] { return m_printer.get(); });
    m_template->setFrameHost(m_main->mdiArea(), m_main.get());
    m_template->setViewHost(m_main.get());
    m_template->setNewFileFolder([this] {
        const CThumbBar* pane = m_main ? m_main->panes().thumbnailPane() : nullptr;
        return pane && pane->strip() ? pane->strip()->currentFolder() : std::string();
    });
    if (m_own_messages)
        m_own_messages->setOwner(m_main.get());
    showRecentFiles();

    const CommandLine line = CommandLine::read(arguments);
    if (!ProcessShellCommand(line))
        return false;
    // The folder named on the command line, or the photos' own; otherwise the one shown last time.
    const std::string folder = line.folderToShow();
    if (folder.empty())
        m_main->restorePictureFolder();
    else
        m_main->showPictureFolder(folder);

    m_main->show();
    m_main->repaint();
    // "Print photos" prints the prints it has laid out, as Print... would, once the window is up
    // and the event loop runs: the print dialog is the window's.
    if (line.photosAs == CommandLine::Photos::PrintPhotos && !line.photos.empty()) {
        QTimer::singleShot(0, m_main.get(), [this] {
            if (m_main && m_main->activeView())
                m_main->routeCommand(ID_FILE_PRINT);
        });
    }
    return true;
}

int CTavolApp::ExitInstance()
{
    // The main window is destroyed (saving the last output folder) before the documents go and
    // before the picture library is released.
    m_main.reset();
    m_template.reset();
    m_recent.WriteList(m_profile);
    // The thumbnail strip's runs were cancelled as it went, without waiting; a decode already
    // in progress still uses the picture library and posts to the application object, so both
    // stay while it ends, a bounded while. A worker still busy after that keeps them: the
    // program then leaves without tearing them down (main).
    if (!CMyThread::WaitForAll(kWorkerExitWait))
        m_picture_library = false;
    if (m_picture_library) {
        FreeImage_DeInitialise();
        m_picture_library = false;
    }
    return 0;
}

bool CTavolApp::ProcessShellCommand(const CommandLine& line)
{
    if (line.empty())
        return OpenDocumentFile({}) != nullptr;
    bool opened = false;
    for (const std::string& path : line.compositions)
        opened = OpenDocumentFile(path) != nullptr || opened;
    if (!line.photos.empty() || !line.notLocal.empty())
        opened = openPhotos(line) || opened;
    // "tavol ~/Pictures": a new composition, with the browser on that folder (shown by the caller).
    if (!line.folder.empty() && !opened)
        opened = OpenDocumentFile({}) != nullptr;
    return opened;
}

bool CTavolApp::openPhotos(const CommandLine& line)
{
    std::vector<std::string> failures;
    for (const std::string& uri : line.notLocal)
        failures.push_back("Only files on this computer can be opened: " + uri);
    CTavolDoc* document = line.photos.empty() ? nullptr : OpenDocumentFile({});
    if (document) {
        // "Open With Tavol" on photos: a new composition holding them, as if they had been dropped
        // on a new page, then arranged as the menu entry's action asks.
        for (const std::string& path : line.photosInOrder()) {
            std::string failure;
            if (!document->addImage(path, &failure))
                failures.push_back(std::move(failure));
        }
    }
    // However many could not be read, one message of a readable length tells them.
    if (!failures.empty())
        m_messages->showMessage(fewAndMore(failures, "\n\n"));
    // None read ends the program after its message, as a composition that cannot be opened does.
    const int added = document ? document->page().getObjectCount() : 0;
    if (added == 0)
        return false;
    if (const std::optional<LayoutRequest> request = line.layout()) {
        std::vector<int> all(static_cast<size_t>(added));
        std::iota(all.begin(), all.end(), 0);
        const layout::Result result = request->arrange(*document, all);
        // A layout that cannot place them leaves them where they were added: nothing is lost.
        if (!result.ok || !result.message.empty())
            m_messages->showMessage(result.message.empty() ? "The pictures cannot be arranged on this paper."
                                                           : result.message);
        applyArrangement(*document, all, result);
    }
    document->setChanged();
    return true;
}

CTavolDoc* CTavolApp::OpenDocumentFile(const std::string& path)
{
    return m_template ? m_template->OpenDocumentFile(path) : nullptr;
}

void CTavolApp::addToRecent(const std::string& path)
{
    m_recent.Add(path);
    showRecentFiles();
}

void CTavolApp::showRecentFiles()
{
    if (!m_main)
        return;
    std::vector<std::string> names;
    for (int i = 0; i < int(m_recent.paths().size()); ++i)
        names.push_back(m_recent.displayName(i));
    m_main->setRecentFileNames(names);
}

bool CTavolApp::OnCmdMsg(int id)
{
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFiles) {
        const int index = id - ID_FILE_MRU_FILE1;
        if (index >= int(m_recent.paths().size()))
            return true;
        const std::string path = m_recent.paths()[size_t(index)];
        if (!OpenDocumentFile(path)) {
            m_recent.Remove(index);
            showRecentFiles();
        }
        return true;
    }
    switch (id) {
    case ID_FILE_NEW:
        OpenDocumentFile({});
        return true;
    case ID_FILE_OPEN: {
        const QString path = m_open_prompt ? m_open_prompt()
                                           : QFileDialog::getOpenFileName(m_main.get(), QStringLiteral("Open"), QString(),
                                                                          m_template->fileDialogFilter());
        if (!path.isEmpty())
            OpenDocumentFile(FilePath::fromQt(path));
        return true;
    }
    case ID_FILE_PRINT_SETUP: {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPageSetupDialog dialog(m_printer.get(), m_main.get());
        dialog.exec();
        return true;
    }
    case ID_APP_ABOUT: {
        CAboutDlg dialog(m_main.get());
        dialog.exec();
        return true;
    }
    case ID_APP_EXIT:
        if (m_main)
            m_main->close();
        return true;
    default:
        return false;
    }
}

bool CTavolApp::OnUpdateCmdUI(int id, CmdUI& ui)
{
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFiles) {
        ui.enabled = id - ID_FILE_MRU_FILE1 < int(m_recent.paths().size());
        return true;
    }
    switch (id) {
    case ID_FILE_NEW:
    case ID_FILE_OPEN:
    case ID_FILE_PRINT_SETUP:
    case ID_APP_ABOUT:
    case ID_APP_EXIT:
        ui.enabled = true;
        return true;
    default:
        return false;
    }
}

} // namespace tavol
