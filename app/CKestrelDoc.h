#pragma once
// The document. It holds nothing: opening a file makes it the document without
// reading it, saving writes an empty file, and it is never modified, so no
// command asks to save changes.

#include <string>

namespace kestrel {

class CKestrelDoc {
public:
    CKestrelDoc();
    CKestrelDoc(const CKestrelDoc&) = delete;
    CKestrelDoc& operator=(const CKestrelDoc&) = delete;
    virtual ~CKestrelDoc();

    // A new, empty document: no file, the default title.
    virtual bool OnNewDocument();
    // Makes the file the document. It is opened to see that it can be read,
    // and nothing is read; a file that cannot be opened is reported and
    // leaves the document as it was.
    virtual bool OnOpenDocument(const std::string& strPathName);
    // Writes the (empty) document to the file; a failure is reported.
    virtual bool OnSaveDocument(const std::string& strPathName);

    // Save: to the document's file, asking for a name the first time. A file
    // that holds anything is never emptied by Save: the name is asked for then too.
    void OnFileSave();
    // Saves to strPathName; empty asks for a name. False when nothing was saved.
    bool DoSave(const std::string& strPathName);

    // Makes the file the document's (its name the title) and puts it into the
    // application's recent-file list.
    void SetPathName(const std::string& strPathName);
    const std::string& GetPathName() const { return m_strPathName; }

protected:
    // Nothing to read or write.
    virtual void Serialize(bool bStoring);
    virtual void DeleteContents();

private:
    std::string m_strPathName;
    std::string m_strTitle;
};

}  // namespace kestrel
