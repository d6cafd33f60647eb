/*
 * Builds the preview window and drives the layout of a list from the event loop, so that the
 * window answers meanwhile. StartLayout drops the former layout and starts a timer, LayoutSlice
 * does a portion of the rows at each tick, and LayoutDone hands the result to the pages widget.
 * That widget keeps a plain pointer to m_pPrinter, so it is given nullptr before the object is
 * replaced or freed. UpdateControls then brings the tools in line with whether a layout is ready
 * and which page is current. A change in the list or an accepted page setup starts all of it over.
 */
#include "framework/ui/CPrintPreviewDlg.h"

#include <malloc.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "framework/ui/CModalScript.h"
#include "framework/ui/CPreviewPages.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/ListPrinting.h"

namespace kestrel {

namespace {

// Zooming out multiplies by 1 / 1.25 = 0.8, so one step in and one out cancel each other, unless a
// limit of the scale cut one short.
constexpr qreal kZoomStep = 1.25;
// A list of at most this many rows is laid out at once (it takes a moment
// only), and shows without the progress.
constexpr int kRowsAtOnce = 1000;

}  // namespace

// The view and the printer are kept as references and must outlive the dialog. Page setup and the
// print dialog work on the caller's printer itself, so settings accepted there remain after the
// preview closes.
CPrintPreviewDlg::CPrintPreviewDlg(const QTableView& view, CListPrinter::CHeader header,
                                   QPrinter& printer, int nPagesSideBySide, QWidget* pParent)
    : QDialog(pParent), m_view(view), m_header(std::move(header)), m_printer(printer) {
    setWindowTitle(QStringLiteral("Print Preview"));
    setSizeGripEnabled(true);
    // Nine tenths of the parent's window, but no less than 640 by 480 in either direction: a
    // window of 1000 by 500 gives 900 by 480.
    const QSize room = pParent != nullptr ? pParent->window()->size() * 0.9 : QSize(900, 800);
    resize(room.expandedTo(QSize(640, 480)));

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    auto* pTools = new QToolBar(this);
    pTools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pLayout->addWidget(pTools);
    m_pStack = new QStackedWidget(this);
    pLayout->addWidget(m_pStack, 1);

    // How far the layout is, with Cancel.
    m_pProgressPanel = new QWidget(m_pStack);
    auto* pProgressLayout = new QVBoxLayout(m_pProgressPanel);
    pProgressLayout->addStretch(1);
    m_pProgressText = new QLabel(m_pProgressPanel);
    m_pProgressText->setAlignment(Qt::AlignCenter);
    pProgressLayout->addWidget(m_pProgressText);
    auto* pBarRow = new QHBoxLayout();
    m_pProgressBar = new QProgressBar(m_pProgressPanel);
    m_pProgressBar->setMinimumWidth(320);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), m_pProgressPanel);
    m_pCancel->setObjectName(QStringLiteral("kestrelCancelLayout"));
    pBarRow->addStretch(1);
    pBarRow->addWidget(m_pProgressBar);
    pBarRow->addWidget(m_pCancel);
    pBarRow->addStretch(1);
    pProgressLayout->addLayout(pBarRow);
    // Twice the stretch of the top, which puts the progress a third of the way down the free
    // space.
    pProgressLayout->addStretch(2);
    m_pStack->addWidget(m_pProgressPanel);
    Connect(m_pCancel, &QPushButton::clicked, this, [this] { reject(); });

    m_pPages = new CPreviewPages(m_pStack);
    // CPreviewPages would clamp a 3 to 2, so the fallback to one page has to be made here.
    m_pPages->SetPagesSideBySide(nPagesSideBySide == 2 ? 2 : 1);
    m_pStack->addWidget(m_pPages);

    // The tools: zoom, pages side by side, the page shown, page setup, print.
    const auto add = [&](const QString& text, const QString& tip, auto fn) {
        QAction* pAction = pTools->addAction(text);
        pAction->setToolTip(tip);
        Connect(pAction, &QAction::triggered, this, fn, HandlerKind::Command);
        return pAction;
    };
    // An action group is exclusive unless told otherwise, so choosing one fit unchecks the other.
    auto* pZoomGroup = new QActionGroup(this);
    m_pFitWidth = add(QStringLiteral("Fit &width"), QStringLiteral("Pages as wide as the window"),
                      [this] { m_pPages->SetZoom(CPreviewPages::Zoom::FitWidth); });
    m_pFitPage = add(QStringLiteral("Fit &page"), QStringLiteral("Whole pages in the window"),
                     [this] { m_pPages->SetZoom(CPreviewPages::Zoom::FitPage); });
    for (QAction* pAction : {m_pFitWidth, m_pFitPage}) {
        pAction->setCheckable(true);
        pZoomGroup->addAction(pAction);
    }
    m_pFitWidth->setChecked(true);
    // A scale reached by steps is neither of the fits, so both are unchecked. ZoomBy also switches
    // to a fixed factor, and resizing the window no longer changes the scale.
    const auto zoom = [this](qreal step) {
        m_pPages->ZoomBy(step);
        m_pFitWidth->setChecked(false);
        m_pFitPage->setChecked(false);
    };
    QAction* pZoomIn =
        add(QStringLiteral("Zoom &in"), QStringLiteral("Larger"), [zoom] { zoom(kZoomStep); });
    pZoomIn->setShortcut(QKeySequence::ZoomIn);
    QAction* pZoomOut = add(QStringLiteral("Zoom &out"), QStringLiteral("Smaller"),
                            [zoom] { zoom(1 / kZoomStep); });
    pZoomOut->setShortcut(QKeySequence::ZoomOut);
    pTools->addSeparator();
    auto* pSideGroup = new QActionGroup(this);
    m_pOnePage = add(QStringLiteral("&One page"), QStringLiteral("One page at a time"),
                     [this] { SetPagesSideBySide(1); });
    m_pTwoPages = add(QStringLiteral("&Two pages"), QStringLiteral("Two pages side by side"),
                      [this] { SetPagesSideBySide(2); });
    for (QAction* pAction : {m_pOnePage, m_pTwoPages}) {
        pAction->setCheckable(true);
        pSideGroup->addAction(pAction);
    }
    pTools->addSeparator();
    QAction* pFirst = add(QStringLiteral("&First"), QStringLiteral("The first page"),
                          [this] { m_pPages->GoToPage(0); });
    QAction* pPrevious =
        add(QStringLiteral("Pre&vious"), QStringLiteral("The previous page"), [this] {
            // Moves by a whole row: from page index 4 with two side by side it goes to 2. On the
            // first row the negative number is clamped by GoToPage.
            m_pPages->GoToPage(m_pPages->GetCurrentPage() - m_pPages->GetPagesSideBySide());
        });
    m_pPageBox = new QSpinBox(pTools);
    m_pPageBox->setAccessibleName(QStringLiteral("Page"));
    // Without this, typing 120 would go to pages 1 and 12 on the way, and each might have to be
    // drawn.
    m_pPageBox->setKeyboardTracking(false);
    m_pPageBox->setMinimumWidth(
        m_pPageBox->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 24);
    pTools->addWidget(m_pPageBox);
    m_pPageCount = new QLabel(pTools);
    m_pPageCount->setContentsMargins(4, 0, 4, 0);
    pTools->addWidget(m_pPageCount);
    QAction* pNext = add(QStringLiteral("&Next"), QStringLiteral("The next page"), [this] {
        m_pPages->GoToPage(m_pPages->GetCurrentPage() + m_pPages->GetPagesSideBySide());
    });
    QAction* pLast = add(QStringLiteral("&Last"), QStringLiteral("The last page"),
                         [this] { m_pPages->GoToPage(m_pPages->GetPageCount() - 1); });
    pTools->addSeparator();
    QAction* pSetup = add(QStringLiteral("Page &setup..."),
                          QStringLiteral("Paper, orientation, margins"), [this] { OnPageSetup(); });
    QAction* pPrint = add(QStringLiteral("P&rint..."), QStringLiteral("Print these pages"),
                          [this] { OnPrint(); });
    pPrint->setShortcut(QKeySequence::Print);
    pTools->addSeparator();
    QAction* pClose =
        add(QStringLiteral("&Close"), QStringLiteral("Close the preview"), [this] { reject(); });
    pClose->setShortcutContext(Qt::WindowShortcut);
    // Close is left out on purpose of this list, which UpdateControls disables while no layout is
    // ready: the preview can be closed at any stage.
    m_pageActions = {m_pFitWidth, m_pFitPage, pZoomIn, pZoomOut, m_pOnePage, m_pTwoPages,
                     pFirst,      pPrevious,  pNext,   pLast,    pSetup,     pPrint};

    // The box counts from 1 and the pages from 0. A value that names the current page is ignored,
    // so the view does not jump back to the top of a page the user has scrolled into.
    Connect(m_pPageBox, &QSpinBox::valueChanged, this, [this](int nValue) {
        if (nValue - 1 != m_pPages->GetCurrentPage()) {
            m_pPages->GoToPage(nValue - 1);
        }
    });
    Connect(m_pPages, &CPreviewPages::currentPageChanged, this, [this] { UpdateControls(); });

    // A list whose rows are listed again, sorted or gone is laid out again.
    if (const QAbstractItemModel* pModel = m_view.model()) {
        // The restart waits for the event loop because these signals arrive while the model is
        // still in the middle of its change and other receivers, the view among them, may not have
        // caught up. With the dialog as context, a pending restart is dropped if the dialog goes
        // first.
        const auto again = [this] { QTimer::singleShot(0, this, [this] { StartLayout(); }); };
        connect(pModel, &QAbstractItemModel::modelReset, this, again);
        connect(pModel, &QAbstractItemModel::layoutChanged, this, again);
        connect(pModel, &QAbstractItemModel::rowsRemoved, this, again);
        connect(pModel, &QAbstractItemModel::columnsInserted, this, again);
        connect(pModel, &QAbstractItemModel::columnsRemoved, this, again);
    }
    // A timer of interval 0 fires whenever the event loop has run through its waiting events, so
    // clicks and paints get their turn between two slices.
    m_slices.setInterval(0);
    Connect(&m_slices, &QTimer::timeout, this, [this] { LayoutSlice(); });
    StartLayout();
}

CPrintPreviewDlg::~CPrintPreviewDlg() {
    // The pages widget is a child and is deleted only after this body, so it must let go of the
    // layout before the reset. The call also emits currentPageChanged, and the UpdateControls it
    // leads to still finds m_pPrinter in place.
    m_pPages->SetPages(nullptr, {}, {}, 96);
    m_pPrinter.reset();
    // The pages' images and the layout go back to the system, not only to the heap.
    ::malloc_trim(0);
}

bool CPrintPreviewDlg::IsLaidOut() const {
    return m_pPrinter && m_pPrinter->IsLaidOut();
}

int CPrintPreviewDlg::GetPageCount() const {
    // Stays 0 while rows are being laid out, although the printer already counts pages.
    // LayoutSlice asks the printer directly for that running number.
    return IsLaidOut() ? m_pPrinter->GetPageCount() : 0;
}

int CPrintPreviewDlg::GetPagesSideBySide() const {
    return m_pPages->GetPagesSideBySide();
}

void CPrintPreviewDlg::SetPagesSideBySide(int nPages) {
    m_pPages->SetPagesSideBySide(nPages);
    UpdateControls();
}

void CPrintPreviewDlg::StartLayout() {
    m_slices.stop();
    // Comes before the new printer is made, since the assignment below frees the one the pages
    // still point to.
    m_pPages->SetPages(nullptr, {}, {}, 96);
    // The empty pages are shown at first, not the progress, so a short list never flashes the
    // progress panel.
    m_pStack->setCurrentWidget(m_pPages);
    m_pPrinter = std::make_unique<CListPrinter>(m_view, m_header);
    m_bBegun = false;
    UpdateControls();
    // The work begins once the window has shown, a slice at a time.
    m_slices.start();
}

// The first tick only measures and, for a short list, finishes the work; later ticks lay out one
// portion each. LayoutRows answers true once no rows are left.
void CPrintPreviewDlg::LayoutSlice() {
    if (!m_bBegun) {
        m_bBegun = true;
        m_pPrinter->BeginLayout(m_printer);
        // The maximum is at least 1 because a progress bar with the range 0 to 0 shows a busy
        // indicator instead of a value.
        m_pProgressBar->setRange(0, std::max(m_pPrinter->GetRowCount(), 1));
        // A short list is laid out at once, and shows without the progress.
        if (m_pPrinter->GetRowCount() <= kRowsAtOnce) {
            // Runs to the end without returning to the event loop: a list of 1000 rows is finished
            // here, one of 1001 goes on in the next ticks.
            while (!m_pPrinter->LayoutRows(kPrintSlice)) {
            }
            LayoutDone();
        }
        return;
    }
    if (m_pPrinter->LayoutRows(kPrintSlice)) {
        LayoutDone();
        return;
    }
    const QLocale locale;
    m_pProgressBar->setValue(m_pPrinter->GetRowsLaidOut());
    m_pProgressText->setText(QStringLiteral("Laying out pages: %1 of %2 rows, %3 pages so far")
                                 .arg(locale.toString(m_pPrinter->GetRowsLaidOut()),
                                      locale.toString(m_pPrinter->GetRowCount()),
                                      locale.toString(m_pPrinter->GetPageCount())));
    // Done only on the switch, so that Cancel takes the focus once and not again at each slice.
    if (m_pStack->currentWidget() != m_pProgressPanel) {
        m_pStack->setCurrentWidget(m_pProgressPanel);
        m_pCancel->setFocus();
    }
}

void CPrintPreviewDlg::LayoutDone() {
    // The timer repeats, so without the stop another slice would run on a finished layout.
    m_slices.stop();
    const QRectF paper = m_printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = m_printer.pageRect(QPrinter::DevicePixel);
    // The offset is the printed area's corner measured from the paper's corner, whatever origin
    // the two rectangles have. It is in device pixels like the paper's size, and CPreviewPages
    // scales both alike.
    m_pPages->SetPages(m_pPrinter.get(), paper.size(), page.topLeft() - paper.topLeft(),
                       m_printer.resolution());
    m_pStack->setCurrentWidget(m_pPages);
    m_pPages->setFocus();
    UpdateControls();
}

void CPrintPreviewDlg::UpdateControls() {
    const bool bLaidOut = IsLaidOut();
    for (QAction* pAction : m_pageActions) {
        pAction->setEnabled(bLaidOut);
    }
    m_pPageBox->setEnabled(bLaidOut);
    const int nPages = GetPageCount();
    {
        // The box must not answer its own update. If the range shrinks from 50 pages to 10, it
        // first clips its value to 10, and the handler would send the view to the last page.
        const QSignalBlocker quiet(m_pPageBox);
        // Without pages the box holds 0 in a range of 0 to 0, beside the text "of 0".
        m_pPageBox->setRange(nPages > 0 ? 1 : 0, nPages);
        m_pPageBox->setValue(nPages > 0 ? m_pPages->GetCurrentPage() + 1 : 0);
    }
    m_pPageCount->setText(QStringLiteral("of %1").arg(QLocale().toString(nPages)));
    m_pOnePage->setChecked(GetPagesSideBySide() == 1);
    m_pTwoPages->setChecked(GetPagesSideBySide() == 2);
}

void CPrintPreviewDlg::OnPageSetup() {
    QPageSetupDialog dialog(&m_printer, this);
    if (RunModal(dialog) == QDialog::Accepted) {
        // Paper, orientation and margins decide where rows and pages break, so the old layout
        // cannot be adapted. If the dialog is cancelled the layout stays as it is.
        StartLayout();
    }
}

void CPrintPreviewDlg::OnPrint() {
    QPrintDialog dialog(&m_printer, this);
    if (RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    // Prints from the view and the header, not from the layout shown here. The preview closes only
    // if this reports success; otherwise it stays open and the user can try again.
    if (PrintList(m_view, m_header, m_printer, this)) {
        accept();
    }
}

}  // namespace kestrel
