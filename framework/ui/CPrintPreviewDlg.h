#pragma once
// Kestrel's print preview of a list: the pages as CListPrinter lays them out
// for the printer, one or two side by side, zoomed to the width, the whole
// page or a factor, with page setup and Print. The pages are laid out in
// slices of time while the preview shows how far it is, with Cancel; only the
// pages in view are drawn, and nothing of them is kept once it closes. A list
// that changes meanwhile (its rows listed again or sorted) is laid out again.

#include <QDialog>
#include <QTimer>
#include <memory>

#include "framework/ui/CListPrinter.h"

class QAction;
class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;

namespace kestrel {

class CPreviewPages;

class CPrintPreviewDlg : public QDialog {
    Q_OBJECT

public:
    // The view's list with the header on every page, for the printer's pages;
    // nPagesSideBySide 1 or 2 (anything else: 1).
    CPrintPreviewDlg(const QTableView& view, CListPrinter::CHeader header, QPrinter& printer,
                     int nPagesSideBySide, QWidget* pParent = nullptr);
    ~CPrintPreviewDlg() override;

    bool IsLaidOut() const;
    // Pages once laid out (0 before).
    int GetPageCount() const;
    int GetPagesSideBySide() const;
    void SetPagesSideBySide(int nPages);
    CPreviewPages& GetPages() { return *m_pPages; }
    // The layout's progress: its Cancel closes the preview.
    QWidget& GetLayoutProgress() { return *m_pProgressPanel; }
    QPushButton& GetLayoutCancel() { return *m_pCancel; }

private:
    // Lays the pages out again from the top (the printer or the list changed),
    // in slices of time from the window's event loop.
    void StartLayout();
    void LayoutSlice();
    void LayoutDone();
    void OnPageSetup();
    void OnPrint();
    void UpdateControls();

    const QTableView& m_view;
    CListPrinter::CHeader m_header;
    QPrinter& m_printer;
    std::unique_ptr<CListPrinter> m_pPrinter;
    QTimer m_slices;
    bool m_bBegun = false;  // the layout has measured its columns
    QStackedWidget* m_pStack = nullptr;
    QWidget* m_pProgressPanel = nullptr;
    QLabel* m_pProgressText = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    QPushButton* m_pCancel = nullptr;
    CPreviewPages* m_pPages = nullptr;
    QSpinBox* m_pPageBox = nullptr;
    QLabel* m_pPageCount = nullptr;
    QAction* m_pOnePage = nullptr;
    QAction* m_pTwoPages = nullptr;
    QAction* m_pFitWidth = nullptr;
    QAction* m_pFitPage = nullptr;
    QList<QAction*> m_pageActions;  // usable once the pages are laid out
};

}  // namespace kestrel
