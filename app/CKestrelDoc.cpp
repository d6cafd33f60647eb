/*
 * Keeps a document that is only a path and a title, since the hooks for reading, writing and
 * clearing contents are empty. Opening and saving test or truncate the file on disk but leave path
 * and title alone; those change in OnNewDocument and SetPathName. Save goes from OnFileSave
 * through DoSave, which may ask for a name, to OnSaveDocument, and SetPathName follows only on
 * success.
 */
#include "app/CKestrelDoc.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "app/CKestrelApp.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

constexpr const char* kUntitled = "Untitled";

}  // namespace

CKestrelDoc::CKestrelDoc() : m_strTitle(kUntitled) {}

CKestrelDoc::~CKestrelDoc() = default;

bool CKestrelDoc::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    m_strTitle = kUntitled;
    return true;
}

bool CKestrelDoc::OnOpenDocument(const std::string& strPathName) {
    QFile file(ToQ(strPathName));
    const bool bFolder = QFileInfo(file).isDir();
    // Tested before DeleteContents, so a failure returns with the document untouched. A folder is
    // caught first and gets its own reason, as file.open has not run and errorString would have
    // nothing to tell.
    if (bFolder || !file.open(QIODevice::ReadOnly)) {
        const std::string reason =
            bFolder ? std::string("It is a folder.") : FromQ(file.errorString());
        CMessageService::ShowError(
            FormatText("Cannot open the file '%s'.\n%s", {strPathName, reason}));
        return false;
    }
    DeleteContents();
    Serialize(false);
    return true;
}

bool CKestrelDoc::OnSaveDocument(const std::string& strPathName) {
    QFile file(ToQ(strPathName));
    // Truncate alone empties an existing file, at once on opening; Serialize then adds nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        CMessageService::ShowError(FormatText("Cannot save the document as '%s'.\n%s",
                                              {strPathName, FromQ(file.errorString())}));
        return false;
    }
    Serialize(true);
    file.close();
    return true;
}

void CKestrelDoc::OnFileSave() {
    std::string target = m_strPathName;
    // Only an empty file (one Kestrel wrote, or any empty one) is saved over
    // without asking: emptying a file that holds something would lose it.
    if (!target.empty() && QFileInfo(ToQ(target)).size() > 0) {
        target.clear();
    }
    DoSave(target);
}

bool CKestrelDoc::DoSave(const std::string& strPathName) {
    std::string target = strPathName;
    if (target.empty()) {
        QFileDialog dialog(GetDefaultOwner());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setWindowTitle(QStringLiteral("Save As"));
        if (!m_strPathName.empty()) {
            dialog.selectFile(ToQ(m_strPathName));
        } else {
            dialog.selectFile(ToQ(m_strTitle));
        }
        // The isEmpty test guards constFirst, which must not be called on an empty list.
        if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return false;
        }
        target = FromQ(dialog.selectedFiles().constFirst());
    }
    if (!OnSaveDocument(target)) {
        return false;
    }
    SetPathName(target);
    return true;
}

void CKestrelDoc::SetPathName(const std::string& strPathName) {
    const QFileInfo info(ToQ(strPathName));
    // Stored absolute, so the recent-file entry still holds if the working directory changes.
    m_strPathName = FromQ(info.absoluteFilePath());
    m_strTitle = FromQ(info.fileName());
    if (CKestrelApp* pApp = CKestrelApp::GetApp()) {
        pApp->AddToRecentFileList(m_strPathName);
    }
}

void CKestrelDoc::Serialize(bool) {}

void CKestrelDoc::DeleteContents() {}

}  // namespace kestrel
