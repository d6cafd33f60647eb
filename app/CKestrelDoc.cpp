/*
 * Moves the script between a file and the editor behind m_host, and keeps track of which file it
 * belongs to. Opening checks the whole file before the host's text is replaced, so a refused file
 * changes nothing. Opening leaves path and title alone, while saving through DoSave sets them
 * through SetPathName once the write has succeeded. SaveModified builds on the same save path, so
 * its answer also reflects a cancelled file dialog or a failed write.
 */
#include "app/CKestrelDoc.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringDecoder>

#include "app/CKestrelApp.h"
#include "framework/file/CAtomicFile.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

constexpr const char* kUntitled = "Untitled.sql";

// True for bytes that read as text: UTF-8 without NUL bytes.
bool IsText(const QByteArray& bytes) {
    // A NUL byte is valid UTF-8, so the decoder below would let it pass; it needs its own test.
    if (bytes.contains('\0')) {
        return false;
    }
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of holding it
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens as the result is converted to QString; hasError() says nothing useful
    // before that.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

}  // namespace

CKestrelDoc::CKestrelDoc() : m_strTitle(kUntitled) {}

CKestrelDoc::~CKestrelDoc() = default;

bool CKestrelDoc::OnNewDocument() {
    if (m_host.set) {
        m_host.set(std::string());
    }
    m_strPathName.clear();
    m_strTitle = kUntitled;
    return true;
}

bool CKestrelDoc::OnOpenDocument(const std::string& strPathName) {
    QFile file(ToQ(strPathName));
    // Tested before open(), so a folder gets its own wording rather than the system's error text.
    const bool bFolder = QFileInfo(file).isDir();
    if (bFolder || !file.open(QIODevice::ReadOnly)) {
        const std::string reason =
            bFolder ? std::string("It is a folder.") : FromQ(file.errorString());
        CMessageService::ShowError(
            FormatText("Cannot open the file '%s'.\n%s", {strPathName, reason}));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so a file read in part is caught here and not
    // loaded.
    if (file.error() != QFileDevice::NoError) {
        CMessageService::ShowError(
            FormatText("Cannot read the file '%s'.\n%s", {strPathName, FromQ(file.errorString())}));
        return false;
    }
    // Saved again, a file that is no text would be changed: it is not opened.
    if (!IsText(bytes)) {
        CMessageService::ShowError(
            FormatText("Cannot open the file '%s'.\nIt holds no text (Kestrel opens SQL scripts "
                       "written in UTF-8).",
                       {strPathName}));
        return false;
    }
    if (m_host.set) {
        m_host.set(bytes.toStdString());
    }
    return true;
}

bool CKestrelDoc::OnSaveDocument(const std::string& strPathName) {
    const std::string text = m_host.get ? m_host.get() : std::string();
    CAtomicFile file(strPathName);
    // Each step runs only if the one before succeeded: a partly written text never reaches
    // Commit().
    if (!file.Open() || !file.Write(text) || !file.Commit()) {
        CMessageService::ShowError(
            FormatText("Cannot save the script as '%s'.\n%s\nThe file that was there is as it was.",
                       {strPathName, file.GetError()}));
        return false;
    }
    // Marked unchanged after the commit only; after a failed save the script still counts as
    // changed and SaveModified asks again.
    if (m_host.setSaved) {
        m_host.setSaved();
    }
    return true;
}

void CKestrelDoc::OnFileSave() {
    DoSave(m_strPathName);
}

void CKestrelDoc::OnFileSaveAs() {
    DoSave(std::string());
}

bool CKestrelDoc::DoSave(const std::string& strPathName) {
    std::string target = strPathName;
    if (target.empty()) {
        QFileDialog dialog(GetDefaultOwner());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setWindowTitle(QStringLiteral("Save As"));
        dialog.setNameFilters(
            {QStringLiteral("SQL scripts (*.sql)"), QStringLiteral("All Files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("sql"));
        dialog.selectFile(ToQ(m_strPathName.empty() ? m_strTitle : m_strPathName));
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return false;
        }
        target = FromQ(dialog.selectedFiles().constFirst());
    }
    if (!OnSaveDocument(target)) {
        return false;
    }
    // Set after the write, so a failed Save As keeps the old file as the document's.
    SetPathName(target);
    return true;
}

bool CKestrelDoc::IsModified() const {
    return m_host.isModified && m_host.isModified();
}

bool CKestrelDoc::SaveModified() {
    if (!IsModified()) {
        return true;
    }
    MessageRequest request;
    request.text = FormatText("Save changes to %s?", {m_strTitle});
    request.buttons = MsgButtons::YesNoCancel;
    request.icon = MsgIcon::Exclamation;
    switch (CMessageService::ShowBox(nullptr, request)) {
        case MsgResult::Yes:
            // A script without a file opens the Save As dialog here; cancelling it returns false,
            // which stops the closing or replacing too.
            return DoSave(m_strPathName);
        case MsgResult::No:
            return true;
        default:
            return false;
    }
}

// The path is stored absolute, so the recent-file entry does not depend on the working directory:
// "a.sql" opened in /work is kept as "/work/a.sql" with the title "a.sql".
void CKestrelDoc::SetPathName(const std::string& strPathName) {
    const QFileInfo info(ToQ(strPathName));
    m_strPathName = FromQ(info.absoluteFilePath());
    m_strTitle = FromQ(info.fileName());
    if (CKestrelApp* pApp = CKestrelApp::GetApp()) {
        pApp->AddToRecentFileList(m_strPathName);
    }
}

}  // namespace kestrel
