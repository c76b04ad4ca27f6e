/*
 * Keeps the list of open compositions and manages their windows. Each Entry holds one document,
 * its command target and its child frames in creation order. OpenDocumentFile and CreateNewFrame
 * add frames. DoSave asks for a path when one is needed. Closing starts in one of two ways: the
 * last frame's close request, or the document's close handler. The handler marks the entry closing
 * and closes every frame. Each frame's destroying signal removes it from its entry, and the entry
 * is erased once it is closing with no frames left.
 */
#include "app/DocTemplate.h"

#include "app/ChildFrame.h"
#include "app/DocumentCommands.h"
#include "app/MissingPicturesDlg.h"
#include "model/DrawableImage.h"
#include "model/TavolDoc.h"
#include "platform/FilePath.h"
#include "platform/MessageService.h"
#include "view/TavolView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace tavol {

namespace {

// The page the desktop holds pictures for: the paper fitted, at zoom 1, into the largest window
// the screen can give, in its device pixels. A view shows the page no larger than that until the
// user zooms in, which asks for sharper copies.
bool shownPageSize(double paperWidth, double paperHeight, int& width, int& height)
{
    // When there is no primary screen, a 1920x1080 area stands in. For example, 1280x800 available
    // at ratio 2 gives 2560x1600 device pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->availableGeometry().size() * screen->devicePixelRatio() : QSize(1920, 1080);
    const std::optional<PageLayout> layout = layoutPage({0, 0, size.width(), size.height()}, paperWidth, paperHeight, 1.0);
    // Fails when layoutPage finds no layout or the page rectangle comes out empty. The caller then
    // gets false and should not use width or height.
    if (!layout)
        return false;
    width = layout->pageRect.width();
    height = layout->pageRect.height();
    return width > 0 && height > 0;
}

} // namespace

// Entries are held by unique_ptr, so an Entry's address stays fixed while it exists. The lambdas
// capture it as a raw pointer.
struct CDocTemplate::Entry {
    std::unique_ptr<CTavolDoc> document;
    std::unique_ptr<DocumentCommands> commands;
    std::vector<CChildFrame*> frames; // creation order; removed when destroyed
    bool closing = false;
};

CDocTemplate::CDocTemplate(const QString& docString, MessageService& messages)
    : m_doc_string(docString.split(QLatin1Char('\n'))), m_messages(messages)
{
}

CDocTemplate::~CDocTemplate()
{
    // Frames still standing hold views that point at their documents: they go first.
    for (auto& entry : m_entries) {
        // Works on a copy and empties the list first. Disconnecting each frame keeps
        // onFrameDestroyed from running on an entry that is being torn down.
        const std::vector<CChildFrame*> frames = entry->frames;
        entry->frames.clear();
        for (CChildFrame* frame : frames) {
            frame->disconnect(this);
            delete frame;
        }
    }
}

QString CDocTemplate::GetDocString(DocStringIndex index) const
{
    // An index past the last line gives an empty string. For example, a document string of three
    // lines returns empty for filterName.
    return int(index) < m_doc_string.size() ? m_doc_string[int(index)] : QString();
}

QString CDocTemplate::fileDialogFilter() const
{
    // Qt reads "name (patterns)" only without anything after the parenthesis, so the trailing
    // blank of the document string's filter text is left out here.
    return GetDocString(filterName).trimmed() + QStringLiteral(";;All Files (*)");
}

void CDocTemplate::setFrameHost(QMdiArea* area, const ClosingState* closing)
{
    m_area = area;
    m_closing = closing;
}

CDocTemplate::Entry* CDocTemplate::entryOf(const CTavolDoc* document) const
{
    for (const auto& entry : m_entries)
        if (entry->document.get() == document)
            return entry.get();
    return nullptr;
}

// Entries already closing are left out, so callers never act on a document that is going away.
std::vector<CTavolDoc*> CDocTemplate::documents() const
{
    std::vector<CTavolDoc*> out;
    for (const auto& entry : m_entries)
        if (!entry->closing)
            out.push_back(entry->document.get());
    return out;
}

std::vector<CChildFrame*> CDocTemplate::framesOf(const CTavolDoc* document) const
{
    const Entry* entry = entryOf(document);
    return entry ? entry->frames : std::vector<CChildFrame*>{};
}

CommandTarget* CDocTemplate::commandsFor(const CTavolDoc* document) const
{
    const Entry* entry = entryOf(document);
    // A closing document answers no commands, so the route passes them on.
    return entry && !entry->closing ? entry->commands.get() : nullptr;
}

CChildFrame* CDocTemplate::makeFrame(Entry& entry)
{
    // The view gets whatever view host is set at this moment. A host set later reaches only views
    // made after it.
    auto* view = new CTavolView(entry.document.get());
    view->setHost(m_view_host);
    auto* frame = new CChildFrame(entry.document.get(), view,
                                  [this](CChildFrame* f) { return onFrameCloseRequest(f); });
    entry.frames.push_back(frame);
    Entry* at = &entry;
    // The entry may already be erased when the frame goes, so onFrameDestroyed looks it up before
    // touching it.
    connect(frame, &CChildFrame::destroying, this, [this, at](CChildFrame* gone) { onFrameDestroyed(at, gone); });
    return frame;
}

void CDocTemplate::showFrame(CChildFrame* frame)
{
    // Without a document area the frame is never added or shown, but its view still gets its
    // initial update.
    if (m_area) {
        m_area->addSubWindow(frame);
        frame->showMaximized();
        m_area->setActiveSubWindow(frame);
    }
    frame->GetActiveView()->OnInitialUpdate();
}

CTavolDoc* CDocTemplate::OpenDocumentFile(const std::string& path)
{
    // An existing document matches by absolute path. Untitled and closing documents are skipped. A
    // match brings its first frame forward instead of opening the file twice.
    if (!path.empty()) {
        const std::string wanted = FilePath::absolute(path);
        for (const auto& entry : m_entries) {
            if (entry->closing || entry->document->GetPathName().empty())
                continue;
            if (FilePath::absolute(entry->document->GetPathName()) == wanted) {
                if (m_area && !entry->frames.empty())
                    m_area->setActiveSubWindow(entry->frames.front());
                return entry->document.get();
            }
        }
    }

    auto entry = std::make_unique<Entry>();
    entry->document = std::make_unique<CTavolDoc>(m_messages);
    CTavolDoc* document = entry->document.get();
    document->setClosingState(m_closing);
    // A composition whose photos moved still opens, their records kept as placeholders.
    document->setKeepMissing(true);
    // Pictures are held at the size the screen shows them and decoded while the page shows.
    if (qEnvironmentVariableIsEmpty("TAVOL_BENCH_FULL_OPEN"))
        document->setShownPage(shownPageSize);
    entry->commands = std::make_unique<DocumentCommands>(*this, *document);
    Entry* at = entry.get();
    // The close handler starts the teardown in onDocumentClosing. It is set before the entry joins
    // m_entries, and it never runs for an open that fails.
    document->setCloseHandler([this, at](CDocument*) { onDocumentClosing(at); });
    m_entries.push_back(std::move(entry));
    document->setSaveHandler([this, document] { return DoSave(document, false); });
    connect(&document->history(), &QUndoStack::cleanChanged, this, [this, at] {
        updateTitles(*at);
        emit framesChanged();
    });
    // Every frame's view is told, because each may show the same pictures.
    document->setPicturesHandler([at] {
        for (CChildFrame* shown : at->frames)
            if (CTavolView* view = shown->GetActiveView())
                view->picturesArrived();
    });

    // The frame exists before the document loads, so a failed load must remove it again below.
    CChildFrame* frame = makeFrame(*at);
    bool ok;
    if (path.empty()) {
        ok = document->OnNewDocument();
        // The number is m_untitled_count + 1 but the count only grows after success. With two
        // earlier untitled documents, the title is the document name followed by 3.
        if (ok)
            document->SetTitle((GetDocString(docName) + QString::number(m_untitled_count + 1)).toStdString());
    } else {
        const std::string full = FilePath::absolute(path);
        ok = document->OnOpenDocument(full);
        if (ok) {
            document->SetPathName(full);
            if (m_recent_sink)
                m_recent_sink(full);
        }
    }
    if (!ok) {
        // The frame was never shown: drop it and the document at once.
        at->frames.clear();
        frame->disconnect(this);
        delete frame;
        eraseEntry(at);
        return nullptr;
    }
    if (path.empty())
        ++m_untitled_count;
    updateTitles(*at);
    showFrame(frame);
    if (document->picturesLoading() > 0)
        frame->GetActiveView()->picturesArrived(); // the progress from the start
    emit documentOpened(document);
    emit framesChanged();
    // Told once the window stands, so that the question has the page behind it.
    QTimer::singleShot(0, this, [this, document] {
        if (entryOf(document))
            tellMissing(document);
    });
    return document;
}

CChildFrame* CDocTemplate::CreateNewFrame(CTavolDoc* document)
{
    Entry* entry = entryOf(document);
    if (!entry || entry->closing)
        return nullptr;
    CChildFrame* frame = makeFrame(*entry);
    updateTitles(*entry);
    showFrame(frame);
    emit framesChanged();
    return frame;
}

void CDocTemplate::tellMissing(CTavolDoc* document)
{
    const std::vector<int> missing = document->missingPictures();
    if (missing.empty())
        return;
    // Once, in one message: a few named, then how many more.
    std::string text = std::to_string(missing.size()) + (missing.size() == 1 ? " picture" : " pictures") + " of " +
                       document->GetPathName() + (missing.size() == 1 ? " was" : " were") + " not found:";
    std::vector<std::string> locations;
    for (const int index : missing)
        locations.push_back(static_cast<const CDrawableImage&>(*document->compositionObject(index)).location());
    text += "\n" + fewAndMore(locations, "\n");
    text += "\n\nEach is kept in its place as a placeholder, and saved as it was. Look for them now?";
    if (m_messages.showMessage(text, MessageButtons::YesNo, "Missing pictures") == MessageAnswer::Yes)
        showMissingPictures(document);
}

void CDocTemplate::showMissingPictures(CTavolDoc* document)
{
    if (!entryOf(document))
        return;
    // A set prompt replaces the modal dialog entirely.
    if (m_missing_prompt) {
        m_missing_prompt(document);
        return;
    }
    CMissingPicturesDlg dialog(*document, m_area ? m_area->window() : nullptr);
    dialog.exec();
}

bool CDocTemplate::DoSave(CTavolDoc* document, bool saveAs)
{
    Entry* entry = entryOf(document);
    if (!entry || entry->closing)
        return false;
    std::string path = document->GetPathName();
    // Another window or program saved over the file since: its work is not lost unasked.
    if (!saveAs && !path.empty() && !document->openedFromForeignFile() && document->changedOnDisk(path)) {
        const MessageAnswer answer = m_messages.showMessage(
            formatMessage("%s has been changed by another program since it was opened. Replace it?", path),
            MessageButtons::YesNoSaveAs, "Confirmation");
        if (answer == MessageAnswer::SaveAs)
            saveAs = true;
        else if (answer != MessageAnswer::Yes)
            return false;
    }
    // A file that held no composition is never written over by a plain Save: it may be a photo.
    if (saveAs || path.empty() || document->openedFromForeignFile()) {
        QString proposed = FilePath::display(path);
        const QString extension = GetDocString(filterExt);
        if (document->openedFromForeignFile()) {
            const QFileInfo foreign(proposed);
            proposed = foreign.dir().filePath(foreign.completeBaseName() + extension);
        } else if (proposed.isEmpty()) {
            proposed = FilePath::display(document->GetTitle());
            if (!proposed.endsWith(extension))
                proposed += extension;
            const std::string folder = m_new_file_folder ? m_new_file_folder() : std::string();
            if (!folder.empty() && QFileInfo(FilePath::display(folder)).isDir())
                proposed = QDir(FilePath::display(folder)).filePath(proposed);
        }
        QString chosen;
        if (m_save_prompt) {
            chosen = m_save_prompt(proposed);
        } else {
            // The dialog adds the extension itself, so its overwrite question names the real file.
            QFileDialog dialog(m_area ? m_area->window() : nullptr, QStringLiteral("Save As"), proposed,
                               fileDialogFilter());
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // The default suffix is the extension without its first character.
            dialog.setDefaultSuffix(extension.mid(1));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                chosen = dialog.selectedFiles().front();
        }
        if (chosen.isEmpty())
            return false;
        // Only a name with no suffix at all gets the extension. A name ending in any other suffix
        // is kept as typed.
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += extension;
        path = FilePath::absolute(FilePath::fromQt(chosen));
    }
    // The path, the recent-file list and the titles change only after a successful write.
    if (!document->OnSaveDocument(path))
        return false;
    document->SetPathName(path);
    if (m_recent_sink)
        m_recent_sink(path);
    updateTitles(*entry);
    emit framesChanged();
    return true;
}

bool CDocTemplate::CloseAllDocuments()
{
    // The list is copied first, because each close can erase entries while the loop runs.
    std::vector<CTavolDoc*> open = documents();
    bool all = true;
    for (CTavolDoc* document : open)
        if (entryOf(document) && !document->OnCloseDocument())
            all = false;
    return all;
}

bool CDocTemplate::onFrameCloseRequest(CChildFrame* frame)
{
    Entry* entry = entryOf(frame->GetDocument());
    // A frame of a closing or unknown document may always close.
    if (!entry || entry->closing)
        return true;
    const auto standing = std::count(entry->frames.begin(), entry->frames.end(), frame);
    // A listed frame closes alone while another frame of the same document stands. The last frame,
    // or an unlisted one, asks the document to close.
    if (standing && entry->frames.size() > 1)
        return true; // another window still shows the composition
    // The last window of a composition closes the composition.
    return entry->document->OnCloseDocument();
}

void CDocTemplate::onDocumentClosing(Entry* entry)
{
    entry->closing = true;
    // With no frames left, the entry goes at once. Otherwise it goes in onFrameDestroyed when the
    // last frame is destroyed.
    if (entry->frames.empty()) {
        eraseEntry(entry);
        return;
    }
    // The loop works on a copy, because destroying frames removes them from entry->frames.
    const std::vector<CChildFrame*> frames = entry->frames;
    for (CChildFrame* frame : frames)
        frame->close(); // each is deleted later; the document goes with the last
}

void CDocTemplate::onFrameDestroyed(Entry* entry, CChildFrame* frame)
{
    // The entry pointer came from a connection and may already be erased, so it is searched for
    // before use.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
    if (found == m_entries.end())
        return;
    emit frameDestroying(frame);
    auto& frames = entry->frames;
    frames.erase(std::remove(frames.begin(), frames.end(), frame), frames.end());
    // A closing document is erased with its last frame. Otherwise the remaining frames are
    // renumbered.
    if (entry->closing && frames.empty())
        eraseEntry(entry);
    else
        updateTitles(*entry);
    emit framesChanged();
}

void CDocTemplate::updateTitles(Entry& entry)
{
    const QString title = FilePath::display(entry.document->GetTitle());
    // Unsaved changes show as a star after the name, as editors mark them.
    const QString changed = entry.document->getChanged() ? QStringLiteral("*") : QString();
    // A single frame shows the plain title. With two or more frames each gets a number in creation
    // order, such as "Name:1*" and "Name:2*".
    if (entry.frames.size() == 1) {
        entry.frames.front()->setWindowTitle(title + changed);
        return;
    }
    int number = 1;
    for (CChildFrame* frame : entry.frames)
        frame->setWindowTitle(title + QLatin1Char(':') + QString::number(number++) + changed);
}

bool CDocTemplate::refreshTitles()
{
    bool any = false;
    for (const auto& entry : m_entries) {
        if (entry->closing || entry->frames.empty())
            continue;
        // Only the first frame's title is compared, since a change in the changed state alters
        // every frame's title alike.
        const QString before = entry->frames.front()->windowTitle();
        updateTitles(*entry);
        any = any || entry->frames.front()->windowTitle() != before;
    }
    return any;
}

void CDocTemplate::eraseEntry(Entry* entry)
{
    m_entries.remove_if([entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
}

} // namespace tavol
