#include "app/TavolApp.h"

#include "app/AboutDlg.h"
#include "app/DesktopMessageService.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "browser/MyThread.h"
#include "browser/ThumbBar.h"
#include "browser/ThumbWnd.h"
#include "model/PictureLoader.h"
#include "model/TavolDoc.h"
#include "platform/CommandIds.h"
#include "platform/FilePath.h"
#include "platform/FreeImageMessages.h"

#include <FreeImage.h>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPageSetupDialog>
#include <QPrinter>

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
    QGuiApplication::setDesktopFileName(QStringLiteral("tavol"));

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

    if (!ProcessShellCommand(arguments))
        return false;
    // A folder named on the command line was shown; otherwise the one shown last time.
    if (arguments.empty() || !FilePath::isFolder(arguments.front()))
        m_main->restorePictureFolder();

    m_main->show();
    m_main->repaint();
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

namespace {

// A file the desktop hands over to be opened that is a picture rather than a composition: its
// content, or failing that its name, gives a format the picture library reads. A composition's
// extension always means a composition.
bool isPictureFile(const std::string& path)
{
    if (QByteArray::fromStdString(path).toLower().endsWith(".tavol"))
        return false;
    return PictureLoader::formatOf(path) != FIF_UNKNOWN;
}

} // namespace

bool CTavolApp::ProcessShellCommand(const std::vector<std::string>& arguments)
{
    const std::string path = arguments.empty() ? std::string() : arguments.front();
    if (FilePath::isFolder(path)) {
        // "tavol ~/Pictures": a new composition, with the browser on that folder.
        if (!OpenDocumentFile({}))
            return false;
        if (m_main)
            m_main->showPictureFolder(FilePath::absolute(path));
        return true;
    }
    if (!path.empty() && isPictureFile(path)) {
        // "Open With Tavol" on a photo: a new composition holding it, as if it had been dropped
        // on a new page. A picture that cannot be read ends the program after its message, as a
        // composition that cannot be opened does.
        CTavolDoc* document = OpenDocumentFile({});
        if (!document)
            return false;
        if (!document->addImage(FilePath::absolute(path)))
            return false;
        document->setChanged();
        return true;
    }
    return OpenDocumentFile(path) != nullptr;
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
