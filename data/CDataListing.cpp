#include "data/CDataListing.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

#include "data/BackgroundStop.h"
#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "db/CGenRecordset.h"
#include "db/CMODBC.h"
#include "framework/odbc/CException.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/QueuedCall.h"
#include "framework/ui/ReportView.h"

namespace kestrel {

namespace {

// The rows whose texts the column widths fit.
constexpr int kFitRows = 100;
// A text measured for a column's width: no more of it than can show within the cap.
constexpr std::size_t kMeasuredBytes = 1024;

}  // namespace

CDataListing::CDataListing(CRowModel& model, CRowListView& list, QLabel& note, QPushButton& stop)
    : m_model(model), m_list(list), m_note(note), m_stop(stop) {
    // A width the user gives a column stays the user's.
    Connect(m_list.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int nColumn, int, int) {
                if (!m_bSizingColumns && nColumn >= 0 &&
                    static_cast<std::size_t>(nColumn) < m_aUserWidth.size()) {
                    m_aUserWidth[static_cast<std::size_t>(nColumn)] = true;
                }
            });
    // The count says what the list shows: the model shows rows a little after
    // their batch came (also when no further batch comes for a while).
    Connect(&m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_pListing) {
            ShowListedCount();
        }
    });
}

void CDataListing::ShowListedCount() {
    SetStatus("Listing... " + std::to_string(m_model.GetRowCount()) + " rows");
}

CDataListing::~CDataListing() {
    Drop();
}

void CDataListing::SetColumns(const std::vector<CODBCFieldInfo>& columns) {
    std::vector<CRowModel::CColumn> modelColumns;
    for (const CODBCFieldInfo& info : columns) {
        modelColumns.push_back({info.m_strName, info.m_nSQLType});
    }
    {
        const QScopedValueRollback sizing(m_bSizingColumns, true);
        m_model.SetColumns(std::move(modelColumns));
    }
    m_aUserWidth.assign(columns.size(), false);
    // The headings show whole at once; the first rows widen the columns as
    // they come, and the widest rows listed once the listing has ended.
    m_bWidthsFitted = false;
    FitColumnWidths();
}

void CDataListing::SetColumnWidth(int nColumn, int nWidth) {
    const QScopedValueRollback sizing(m_bSizingColumns, true);
    m_list.SetColumnWidthPx(nColumn, nWidth);
}

void CDataListing::FitColumnWidths() {
    const int nCap = ColumnWidthCap(m_list);
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (static_cast<std::size_t>(c) >= m_aUserWidth.size() ||
            !m_aUserWidth[static_cast<std::size_t>(c)]) {
            SetColumnWidth(c, FittingColumnWidth(m_list, c, kFitRows, nCap));
        }
    }
}

void CDataListing::RefitColumnWidths() {
    const int nCap = ColumnWidthCap(m_list);
    const int nPadding = CellTextPadding(m_list);
    const QFontMetrics metrics = m_list.fontMetrics();
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (static_cast<std::size_t>(c) < m_aUserWidth.size() &&
            m_aUserWidth[static_cast<std::size_t>(c)]) {
            continue;
        }
        // Only the longest texts are measured: a few per column, whatever the rows.
        int width = 0;
        for (const std::string_view text : m_model.GetLongestTexts(c)) {
            width = std::max(width, metrics.horizontalAdvance(
                                        CRowModel::DisplayText(LeftBytes(text, kMeasuredBytes))));
        }
        const int wanted = std::min(width, nCap) + nPadding;
        if (wanted > m_list.GetColumnWidth(c)) {
            SetColumnWidth(c, wanted);
        }
    }
}

void CDataListing::Start(CMODBC& db, std::shared_ptr<CGenRecordset> pRecordset) {
    Drop();
    m_pDB = &db;
    m_bStopped = false;
    const QPointer<CDataListing> pThis(this);
    CListing::CSink sink;
    // The worker hands on; the page takes what comes on its own thread, and
    // only from the listing it runs now.
    auto pListing = std::make_shared<CListing>(std::move(pRecordset));
    const std::uint64_t nId = ++m_nListing;
    sink.batch = [pThis, nId](std::shared_ptr<CRowBatch> pBatch) {
        PostQueued(pThis.data(), [pThis, nId, pBatch] { pThis->OnBatch(nId, *pBatch); });
    };
    sink.ended = [pThis, nId](const CListing::CEnd& end) {
        PostQueued(pThis.data(), [pThis, nId, end] { pThis->OnEnded(nId, end); });
    };
    pListing->SetSink(std::move(sink));
    m_pListing = pListing;
    SetStatus("Listing... 0 rows");
    m_stop.setEnabled(true);
    m_stop.show();
    // A command that needs the connection stops the listing first; a fetch that
    // does not end at once is cancelled.
    db.PostBackgroundWork([pListing] { pListing->Run(); },
                          StopThenCancel(pListing, db.Canceller()));
}

void CDataListing::OnBatch(std::uint64_t nListing, const CRowBatch& batch) {
    if (!m_pListing || nListing != m_nListing) {
        return;  // from a listing let go
    }
    AppendRows(batch);
    ShowListedCount();
}

void CDataListing::AppendRows(const CRowBatch& batch) {
    m_model.AppendRows(batch);
    if (!m_bWidthsFitted) {
        // Once: from then on the widths are the user's.
        m_bWidthsFitted = true;
        FitColumnWidths();
    }
}

void CDataListing::OnEnded(std::uint64_t nListing, const CListing::CEnd& end) {
    if (!m_pListing || nListing != m_nListing) {
        return;
    }
    End(end);
}

void CDataListing::Abandon() {
    // Nothing more of it reaches the page; it ends on the worker when the data
    // source answers, and the next command on the connection waits for that.
    m_pListing->Detach();
    CListing::CEnd end;
    end.bStopped = true;
    End(end);
}

void CDataListing::End(const CListing::CEnd& end) {
    m_model.Commit();  // the rows not shown yet
    m_pListing.reset();
    m_stop.hide();
    if (m_pDB != nullptr) {
        m_pDB->BackgroundWorkEnded();
    }
    RefitColumnWidths();
    const std::string rows = std::to_string(m_model.GetRowCount());
    m_bStopped = end.bStopped || end.error;
    if (!m_bStopped) {
        SetStatus(rows + (m_model.GetRowCount() == 1 ? " row" : " rows"));
    } else {
        SetStatus("Listing stopped after " + rows + " rows.",
                  "The rows after these were not read. Apply lists them again.");
        if (end.bBudget) {
            CMessageService::ShowPlain(FormatText(
                "Listing stopped after %s rows: the rows listed reached the memory a listing may "
                "take (%s MB, the setting Data/MemoryBudgetMB). Narrow the statement with WHERE, "
                "or list fewer columns, to see the rest.",
                {rows, std::to_string(CListing::GetMemoryBudget() >> 20)}));
        }
        if (end.error) {
            ReportFailure(end.error);
        }
    }
    // Whoever waits for the end hears of it once the note says how it ended.
    emit ended();
}

void CDataListing::Stop() {
    if (!m_pListing) {
        return;
    }
    m_pListing->Stop();
    m_stop.setEnabled(false);
    // A fetch that does not end soon is cancelled; one that the data source
    // does not let go of is left to end on its own (BackgroundStop).
    FollowStop<CListing>(this, m_pListing, m_pDB->Canceller(),
                         [this](const std::shared_ptr<CListing>& pListing) {
                             if (pListing == m_pListing) {
                                 Abandon();
                             }
                         });
}

void CDataListing::Drop() {
    if (m_pListing) {
        m_pListing->Detach();
        m_pListing->Stop();
        m_pListing.reset();
    }
    m_stop.hide();
}

void CDataListing::SetStatus(const std::string& text, const std::string& tip) {
    m_strStatus = ToQ(text);
    m_note.setToolTip(ToQ(tip));
    ShowStatus();
}

void CDataListing::SetStatusSuffix(const std::string& suffix) {
    m_strSuffix = ToQ(suffix);
    if (!m_strStatus.isEmpty() || !m_strSuffix.isEmpty()) {
        ShowStatus();
    }
}

void CDataListing::ShowStatus() {
    m_note.setText(m_strStatus + m_strSuffix);
    m_note.setVisible(!m_note.text().isEmpty());
}

void CDataListing::HideStatus() {
    m_strStatus.clear();
    m_note.setToolTip(QString());
    ShowStatus();
}

std::string CDataListing::GetStatus() const {
    return FromQ(m_strStatus);
}

std::pair<QString, QString> CDataListing::SaveStatus() const {
    return {m_strStatus, m_note.toolTip()};
}

void CDataListing::RestoreStatus(const std::pair<QString, QString>& status) {
    m_strStatus = status.first;
    m_note.setToolTip(status.second);
    ShowStatus();
}

}  // namespace kestrel
