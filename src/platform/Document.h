#pragma once

#include <functional>
#include <string>

namespace tavol {

class MessageService;

// The framework's side of a document: its path and title, the modified flag the framework
// keeps (never set by this program), and the base checks of New, Open, Save and Close.
// Whoever manages documents (the desktop's document manager, the command line, a test)
// creates it with the message service to report through and may be told when it closes.
// User-interface thread only.
class CDocument {
public:
    explicit CDocument(MessageService& messages);
    virtual ~CDocument();

    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Empties the path and the framework's modified flag.
    virtual bool OnNewDocument();
    // Opens the file for reading to check it can be read; reports and returns false if not.
    virtual bool OnOpenDocument(const std::string& path);
    // Checks that the file can be written where it is named, without touching an existing file;
    // reports and returns false if not.
    virtual bool OnSaveDocument(const std::string& path);
    // Closes the document: tells the manager, which destroys frames and views and then the
    // document. Returns false when the document stays open.
    virtual bool OnCloseDocument();

    const std::string& GetPathName() const { return m_path; }
    void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }

    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    MessageService& messages() const { return m_messages; }

    // Called by OnCloseDocument; the handler may delete the document.
    void setCloseHandler(std::function<void(CDocument*)> handler) { m_closeHandler = std::move(handler); }

private:
    MessageService& m_messages;
    std::string m_path;
    std::string m_title;
    bool m_modified = false;
    std::function<void(CDocument*)> m_closeHandler;
};

} // namespace tavol
