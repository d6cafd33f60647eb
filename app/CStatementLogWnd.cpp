/*
 * Shows the statement log as a table that follows it by polling. The model holds shared pointers
 * to the log's entries and brings them up to date in Update, which compares sequence numbers:
 * entries older than the log's first go from the front, and those after the last one seen are
 * added at the end. The window calls Update through Refresh, on a timer that runs only while it is
 * shown, and keeps a list scrolled to its end there. Clearing goes to the log itself, and the
 * model then follows.
 */
#include "app/CStatementLogWnd.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "framework/ui/ReportView.h"
#include "framework/ui/RowText.h"

namespace kestrel {

namespace {

// A statement shows on one line in the list (cut there; whole when copied).
constexpr qsizetype kShownChars = 500;

// Gives local time; anything finer than a millisecond is cut, not rounded.
QString TimeText(const CLogEntry& entry) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(entry.start.time_since_epoch())
            .count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Reads the duration's count as microseconds and gives fewer decimals as milliseconds grow: 2340
// becomes "2.34 ms", 45600 becomes "45.6 ms" and 1500000 becomes "1.50 s".
QString DurationText(const CLogEntry& entry) {
    const double ms = static_cast<double>(entry.duration.count()) / 1000.0;
    if (ms < 1000) {
        return QString::number(ms, 'f', ms < 10 ? 2 : 1) + QStringLiteral(" ms");
    }
    return QString::number(ms / 1000.0, 'f', 2) + QStringLiteral(" s");
}

// Works on its own copy of the text. Each break or tab becomes one space, so a carriage return
// with a line feed leaves two. A text of 600 characters ends up as 500 and an ellipsis.
QString OneLine(QString text) {
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            c = u' ';
        }
    }
    if (text.size() > kShownChars) {
        text = text.left(kShownChars) + QStringLiteral("\u2026");
    }
    return text;
}

}  // namespace

// Keeps a reference to the log, which must therefore outlive the model.
CStatementLogModel::CStatementLogModel(CStatementLog& log, QObject* pParent)
    : QAbstractTableModel(pParent), m_log(log) {}

bool CStatementLogModel::Update() {
    // What the log let go of (the oldest first, or all after Clear).
    const std::uint64_t nFirst = m_log.GetFirstSeq();
    // Counts the rows to drop from the front, which relies on the entries being in rising order.
    // With 1 to 5 held and 3 now the log's first, two rows go.
    std::size_t nGone = 0;
    while (nGone < m_entries.size() && m_entries[nGone]->nSeq < nFirst) {
        ++nGone;
    }
    // Nothing to remove must skip this block, since the range would end at row -1. The views rely
    // on the begin and end calls standing around the change.
    if (nGone > 0) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(nGone) - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(nGone));
        endRemoveRows();
    }
    std::vector<std::shared_ptr<const CLogEntry>> added = m_log.EntriesAfter(m_nLastSeq);
    // False here even when rows were removed above: the result tells only whether new ones came.
    if (added.empty()) {
        return false;
    }
    // Read before the insertion below, which moves the pointers out of added and leaves them null.
    // The number is kept when rows go, so an emptied list carries on after the last entry it has
    // seen.
    m_nLastSeq = added.back()->nSeq;
    const int nFirstRow = static_cast<int>(m_entries.size());
    // Both row numbers are inclusive: 3 rows held and 2 added announce rows 3 to 4.
    beginInsertRows(QModelIndex(), nFirstRow, nFirstRow + static_cast<int>(added.size()) - 1);
    m_entries.insert(m_entries.end(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    endInsertRows();
    return true;
}

int CStatementLogModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a cell, unlike the invalid root index, has no rows or columns below
    // it.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int CStatementLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colCount;
}

QVariant CStatementLogModel::data(const QModelIndex& index, int role) const {
    // GetEntry does not check its row, so a row past the end has to stop here.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const CLogEntry& entry = GetEntry(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case CellTextRole:
            switch (index.column()) {
                case colTime:
                    return TimeText(entry);
                case colDuration:
                    return DurationText(entry);
                case colStatement:
                    // CellTextRole gives the full text with its line breaks, while the display
                    // gets the shortened line.
                    return role == CellTextRole ? ToQ(entry.strText) : OneLine(ToQ(entry.strText));
                case colResult:
                    return role == CellTextRole ? ToQ(entry.strResult)
                                                : OneLine(ToQ(entry.strResult));
                default:
                    return {};
            }
        case Qt::ToolTipRole:
            if (index.column() == colStatement || index.column() == colResult) {
                const std::string& text =
                    index.column() == colStatement ? entry.strText : entry.strResult;
                // The tooltip keeps the line breaks, but is cut so that a very long statement does
                // not fill the screen.
                return ToQ(text).left(4000);
            }
            return {};
        case Qt::ForegroundRole:
            // A failed call's result stands out in red (a light red on a dark base).
            if (entry.bFailed && index.column() == colResult) {
                // Lightness runs from 0 to 255, so below 128 the base counts as dark. The palette
                // is asked each time, so a changed colour scheme is followed.
                return QColor(QGuiApplication::palette().color(QPalette::Base).lightness() < 128
                                  ? QColor(255, 120, 120)
                                  : QColor(170, 0, 0));
            }
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == colDuration) {
                return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
            }
            return {};
        default:
            return {};
    }
}

QVariant CStatementLogModel::headerData(int nSection, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // The base class numbers the rows in the vertical header, starting at 1.
        return QAbstractTableModel::headerData(nSection, orientation, role);
    }
    switch (nSection) {
        case colTime:
            return QStringLiteral("Time");
        case colDuration:
            return QStringLiteral("Duration");
        case colStatement:
            return QStringLiteral("Statement");
        case colResult:
            return QStringLiteral("Result");
        default:
            return {};
    }
}

// Qt::Window makes this a separate window although it has a parent, which still owns it. The timer
// is only set up here; showEvent starts it.
CStatementLogWnd::CStatementLogWnd(QWidget* pParent, CStatementLog& log)
    : QWidget(pParent, Qt::Window), m_log(log), m_model(log), m_pList(new QTableView(this)) {
    setWindowTitle(QStringLiteral("Statement log"));
    setObjectName(QStringLiteral("StatementLog"));

    ApplyReportViewStyle(*m_pList);
    m_pList->setModel(&m_model);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setShowGrid(true);
    ShowSelectionWithoutFocus(*m_pList, true);
    m_pList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_pList->horizontalHeader()->setStretchLastSection(true);
    AddCopyCommands(*m_pList);

    const QFontMetrics metrics = m_pList->fontMetrics();
    const int nPadding = CellTextPadding(*m_pList);
    // Widths are measured from sample texts in the list's own font. The result column gets none,
    // as the last section stretches over what is left.
    m_pList->setColumnWidth(CStatementLogModel::colTime,
                            metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + nPadding);
    m_pList->setColumnWidth(CStatementLogModel::colDuration,
                            metrics.horizontalAdvance(QStringLiteral("Duration 0.00")) + nPadding);
    m_pList->setColumnWidth(CStatementLogModel::colStatement,
                            metrics.averageCharWidth() * 70 + nPadding);

    auto* pCopyAll = new QPushButton(QStringLiteral("Copy &all"), this);
    pCopyAll->setToolTip(
        QStringLiteral("Copy every entry, with the headings, as tab-separated text"));
    auto* pClear = new QPushButton(QStringLiteral("C&lear"), this);
    pClear->setToolTip(QStringLiteral("Forget the entries shown so far"));
    auto* pClose = new QPushButton(QStringLiteral("Close"), this);
    Connect(pCopyAll, &QPushButton::clicked, this, [this] { OnCopyAll(); });
    Connect(pClear, &QPushButton::clicked, this, [this] { OnClear(); });
    Connect(pClose, &QPushButton::clicked, this, [this] { close(); });

    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(pCopyAll);
    pButtons->addWidget(pClear);
    pButtons->addStretch(1);
    pButtons->addWidget(pClose);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pList, 1);
    pLayout->addLayout(pButtons);

    resize(metrics.averageCharWidth() * 150, metrics.height() * 30);

    m_poll.setInterval(250);
    Connect(
        &m_poll, &QTimer::timeout, this, [this] { Refresh(); }, HandlerKind::Other);
    Refresh();
}

void CStatementLogWnd::Refresh() {
    // Newest last: a list scrolled to its end follows what comes.
    const QScrollBar* pBar = m_pList->verticalScrollBar();
    // Has to be read before Update, because new rows raise the maximum. A bar at 40 of 40 follows
    // to the new end, while one at 20 stays where the user is reading. A list too short to scroll
    // counts as being at its end.
    const bool bAtEnd = pBar->value() >= pBar->maximum();
    if (m_model.Update() && bAtEnd) {
        m_pList->scrollToBottom();
    }
}

// Copies the rows the model holds as of the last refresh, whatever is selected.
void CStatementLogWnd::OnCopyAll() {
    std::vector<int> rows(static_cast<std::size_t>(m_model.rowCount()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<int>(i);
    }
    QGuiApplication::clipboard()->setText(RowsAsTabText(*m_pList, rows, true));
}

void CStatementLogWnd::OnClear() {
    // This empties the log itself, not just the list. Refreshing directly afterwards removes the
    // rows without waiting for the next tick.
    m_log.Clear();
    Refresh();
}

void CStatementLogWnd::showEvent(QShowEvent* pEvent) {
    QWidget::showEvent(pEvent);
    // Catches up with what was recorded while the window was hidden. The list then goes to its
    // end, wherever it was scrolled before.
    Refresh();
    m_pList->scrollToBottom();
    m_poll.start();
}

void CStatementLogWnd::hideEvent(QHideEvent* pEvent) {
    // A hidden window does not poll. The model keeps its shared entries meanwhile, even those the
    // log has let go of, until the next refresh.
    m_poll.stop();
    QWidget::hideEvent(pEvent);
}

}  // namespace kestrel
