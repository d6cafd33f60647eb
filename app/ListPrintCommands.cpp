#include "app/ListPrintCommands.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <memory>

#include "app/CKestrelApp.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "framework/ui/ListPrinting.h"

namespace kestrel {

namespace {

// The print settings of the application, or of this run alone when there is none.
class CPrinterChoice {
public:
    CPrinterChoice() : m_pPrinter(CKestrelApp::GetPrinter()) {
        if (m_pPrinter == nullptr) {
            m_pOwn = std::make_unique<QPrinter>();
            m_pPrinter = m_pOwn.get();
        }
    }
    QPrinter* Get() const { return m_pPrinter; }

private:
    QPrinter* m_pPrinter;
    std::unique_ptr<QPrinter> m_pOwn;
};

// A list of more rows than this asks before it is printed (some hundreds of pages).
constexpr int kAskBeforePrintingRows = 10000;

bool ConfirmPrintSize(const QTableView& list, QWidget* pOwner) {
    const QAbstractItemModel* pModel = list.model();
    const int nRows = pModel != nullptr ? pModel->rowCount() : 0;
    if (nRows <= kAskBeforePrintingRows) {
        return true;
    }
    return CMessageService::Confirm(
        FormatText("The list has %s rows: printed, that is some hundreds of pages or more. Print "
                   "them all?",
                   {std::to_string(nRows)}),
        pOwner, true);
}

}  // namespace

void PrintListCommand(const QTableView& list, const CListPrinter::CHeader& header,
                      QWidget* pOwner) {
    if (!ConfirmPrintSize(list, pOwner)) {
        return;
    }
    const CPrinterChoice printer;
    QPrintDialog dialog(printer.Get(), pOwner);
    if (RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    // Laid out and printed page by page, with progress and Cancel.
    PrintList(list, header, *printer.Get(), pOwner);
}

void PreviewListCommand(const QTableView& list, const CListPrinter::CHeader& header,
                        QWidget* pOwner) {
    if (!ConfirmPrintSize(list, pOwner)) {
        return;
    }
    const CPrinterChoice printer;
    CKestrelApp* pApp = CKestrelApp::GetApp();
    const int nPages = pApp != nullptr && pApp->GetNumPreviewPages() == 2 ? 2 : 1;
    CPrintPreviewDlg preview(list, header, *printer.Get(), nPages, pOwner);
    RunModal(preview);
    // The number of pages shown side by side is kept when the user changed it.
    if (pApp != nullptr && preview.GetPagesSideBySide() != nPages) {
        pApp->SetNumPreviewPages(preview.GetPagesSideBySide());
    }
}

}  // namespace kestrel
