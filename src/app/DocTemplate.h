#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;

namespace tavol {

class CChildFrame;
class ClosingState;
class CommandTarget;
class CTavolDoc;
class MessageService;
class ViewHost;

// The one document template: makes a composition document with its child frame and page view
// for New and Open, more views for New Window, saves with a name asked for when there is none,
// and closes documents through their own close confirmation. Owns every open document and
// deletes each once its last frame is gone; the frames belong to the document area.
// User-interface thread only.
class CDocTemplate : public QObject {
    Q_OBJECT
public:
    // The fields of the document string, in its order.
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    // Asks for the path to save to; proposed is the current path or the title with the default
    // extension. An empty answer cancels.
    using SavePathPrompt = std::function<QString(const QString& proposed)>;

    CDocTemplate(const QString& docString, MessageService& messages);
    ~CDocTemplate() override;

    QString GetDocString(DocStringIndex index) const;
    // The file dialog's filter built from the document string.
    QString fileDialogFilter() const;

    // Where frames go and what the documents ask before they close; set once the main frame exists.
    void setFrameHost(QMdiArea* area, const ClosingState* closing);
    // What every page view made from now on is handed (context menus, output folder, panes).
    void setViewHost(ViewHost* host) { m_view_host = host; }
    void setSavePathPrompt(SavePathPrompt prompt) { m_save_prompt = std::move(prompt); }
    // Told of every path opened or saved, for the recent-file list.
    void setRecentFileSink(std::function<void(const std::string&)> sink) { m_recent_sink = std::move(sink); }
    // The folder a composition never saved is first offered in (the one the browser shows); the
    // working folder when it gives none.
    void setNewFileFolder(std::function<std::string()> folder) { m_new_file_folder = std::move(folder); }

    // Empty path: a new composition titled with the document name and a running number.
    // Otherwise opens the file, or activates it when it is open already. Null on failure, with
    // nothing left open.
    CTavolDoc* OpenDocumentFile(const std::string& path);
    // Another frame and view on an open document.
    CChildFrame* CreateNewFrame(CTavolDoc* document);
    // The "Missing pictures" dialog of the document; prompt, when set, stands for it (tests).
    void showMissingPictures(CTavolDoc* document);
    void setMissingPicturesPrompt(std::function<void(CTavolDoc*)> prompt) { m_missing_prompt = std::move(prompt); }
    // Saves under the document's path, asking for one when there is none or when saveAs is set.
    bool DoSave(CTavolDoc* document, bool saveAs);
    // After an open: one message naming the missing pictures, offering to look for them.
    void tellMissing(CTavolDoc* document);
    // Closes every document through its close confirmation; false when one stays open.
    bool CloseAllDocuments();

    std::vector<CTavolDoc*> documents() const;
    // Titles follow each composition's changed state ("*" after the name of a changed one);
    // false when none had to change.
    bool refreshTitles();
    std::vector<CChildFrame*> framesOf(const CTavolDoc* document) const;
    // The document's own commands (Close, Save, Save As), second in the command route.
    CommandTarget* commandsFor(const CTavolDoc* document) const;

signals:
    void documentOpened(tavol::CTavolDoc* document);
    // Frames were added, closed or retitled.
    void framesChanged();
    // A frame is being destroyed; it is still whole.
    void frameDestroying(tavol::CChildFrame* frame);

private:
    struct Entry;

    Entry* entryOf(const CTavolDoc* document) const;
    CChildFrame* makeFrame(Entry& entry);
    void showFrame(CChildFrame* frame);
    bool onFrameCloseRequest(CChildFrame* frame);
    void onDocumentClosing(Entry* entry);
    void onFrameDestroyed(Entry* entry, CChildFrame* frame);
    void updateTitles(Entry& entry);
    void eraseEntry(Entry* entry);

    QStringList m_doc_string;
    MessageService& m_messages;
    QPointer<QMdiArea> m_area;
    const ClosingState* m_closing = nullptr;
    ViewHost* m_view_host = nullptr;
    SavePathPrompt m_save_prompt;
    std::function<void(const std::string&)> m_recent_sink;
    std::function<std::string()> m_new_file_folder;
    std::function<void(CTavolDoc*)> m_missing_prompt;
    int m_untitled_count = 0;
    std::list<std::unique_ptr<Entry>> m_entries;
};

} // namespace tavol
