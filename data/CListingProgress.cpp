/*
 * Times a row-reading loop and, once it outlasts a delay, puts up a progress dialog whose Cancel
 * is reported back as false. Until the dialog exists the clock check measures from construction;
 * afterwards it measures from the row count and time that the last update stored. Updating pumps
 * the event loop, so other handlers can run inside that call.
 */
#include "data/CListingProgress.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <string>

#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

CListingProgress::CPolicy& Policy() {
    static CListingProgress::CPolicy policy;
    return policy;
}

QString RowsText(long nRows) {
    return ToQ("Listing rows: " + std::to_string(nRows) + " read so far.");
}

}  // namespace

CListingProgress::CPolicy CListingProgress::SetPolicy(CPolicy policy) {
    std::swap(Policy(), policy);
    return policy;
}

CListingProgress::CListingProgress(QWidget* pOwner) : m_policy(Policy()), m_pOwner(pOwner) {
    // A step of 0 or less becomes 1. The clock is then looked at every 64 rows, or sooner for a
    // smaller step: a step of 10 gives every 10 rows.
    m_policy.nStepRows = std::max(m_policy.nStepRows, 1L);
    m_nCheckRows = std::min(m_nCheckRows, m_policy.nStepRows);
    m_nUntilCheck = m_nCheckRows;
    m_start = Now();
    m_lastUpdate = m_start;
}

CListingProgress::~CListingProgress() = default;

CListingProgress::Clock::time_point CListingProgress::Now() const {
    return m_policy.now ? m_policy.now() : Clock::now();
}

bool CListingProgress::CheckClock(long nRows) {
    const Clock::time_point now = Now();
    if (!m_pDialog) {
        return now - m_start >= m_policy.delay;
    }
    const auto since = now - m_lastUpdate;
    // With the defaults, 2048 rows read in 100 ms still wait for 200 ms, while 500 rows are shown
    // once 500 ms have passed.
    return (nRows - m_nLastUpdateRows >= m_policy.nStepRows && since >= m_policy.interval) ||
           since >= m_policy.maxInterval;
}

bool CListingProgress::Update(long nRows) {
    if (!m_pDialog) {
        QWidget* owner = m_pOwner ? m_pOwner->window() : GetDefaultOwner();
        m_pDialog = std::make_unique<QProgressDialog>(owner);
        m_pDialog->setWindowTitle(QStringLiteral("Kestrel"));
        m_pDialog->setWindowModality(Qt::ApplicationModal);
        m_pDialog->setAutoClose(false);
        m_pDialog->setAutoReset(false);
        m_pDialog->setMinimumDuration(0);
        m_pDialog->setRange(0, 0);  // the number of rows is not known ahead
        m_pDialog->setCancelButtonText(QStringLiteral("Cancel"));
        m_pDialog->setLabelText(RowsText(nRows));
        m_pDialog->setMinimumWidth(m_pDialog->fontMetrics().horizontalAdvance(RowsText(999999999)) +
                                   80);
        m_arrow.emplace();
        m_pDialog->show();
    } else {
        m_pDialog->setLabelText(RowsText(nRows));
    }
    m_nLastUpdateRows = nRows;
    m_lastUpdate = Now();
    QCoreApplication::processEvents();
    if (m_policy.onUpdate && !m_pDialog->wasCanceled()) {
        m_policy.onUpdate(*m_pDialog, nRows);
    }
    // Asked again because the hook may have cancelled the dialog.
    return !m_pDialog->wasCanceled();
}

}  // namespace kestrel
