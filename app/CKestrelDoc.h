#pragma once
// The document: the SQL page's script. New empties it, Open reads a text file
// into it, Save and Save As write it (whole or not at all), and a script
// changed since it was last read or written asks before it is closed or
// replaced (SaveModified). The text itself lives in the SQL page's editor,
// which the application hands the document as its text host.

#include <functional>
#include <string>

namespace kestrel {

class CKestrelDoc {
public:
    // Where the document's text is: read, replaced (unmodified afterwards),
    // whether it changed, marked unchanged.
    struct CTextHost {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
        std::function<bool()> isModified;
        std::function<void()> setSaved;
    };

    CKestrelDoc();
    CKestrelDoc(const CKestrelDoc&) = delete;
    CKestrelDoc& operator=(const CKestrelDoc&) = delete;
    virtual ~CKestrelDoc();

    void SetTextHost(CTextHost host) { m_host = std::move(host); }

    // A new, empty document: no file, the default title.
    virtual bool OnNewDocument();
    // Reads the file into the document. A file that cannot be read, or that
    // holds no text (a NUL byte, or not UTF-8), is reported and leaves the
    // document as it was.
    virtual bool OnOpenDocument(const std::string& strPathName);
    // Writes the document to the file, replacing it whole or not at all; a
    // failure is reported with the system's reason.
    virtual bool OnSaveDocument(const std::string& strPathName);

    // Save: to the document's file, asking for a name the first time.
    void OnFileSave();
    // Save As: always asks for the name.
    void OnFileSaveAs();
    // Saves to strPathName; empty asks for a name. False when nothing was saved.
    bool DoSave(const std::string& strPathName);
    // Before the document is closed or replaced: a changed script asks
    // whether to save it (Yes saves, No lets it go). False when the user
    // cancelled or the save failed.
    bool SaveModified();
    bool IsModified() const;

    // Makes the file the document's (its name the title) and puts it into the
    // application's recent-file list.
    void SetPathName(const std::string& strPathName);
    const std::string& GetPathName() const { return m_strPathName; }

private:
    std::string m_strPathName;
    std::string m_strTitle;
    CTextHost m_host;
};

}  // namespace kestrel
