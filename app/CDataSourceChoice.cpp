#include "app/CDataSourceChoice.h"

#include <QCheckBox>
#include <QUrl>
#include <exception>
#include <utility>

#include "db/CMODBC.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CFormWindow.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace kestrel {

namespace {

// Where each data source's read-only choice is remembered; entries are the
// names with what QSettings reads as a group (and the escape itself) escaped.
constexpr const char* kReadOnlySection = "ReadOnly";

std::string SettingsKeyOf(const std::string& name) {
    return FromQ(QString::fromLatin1(QUrl::toPercentEncoding(ToQ(name), " ")));
}

}  // namespace

CDataSourceChoice::CDataSourceChoice(CMODBC& db, CFormWindow& form, CView view)
    : m_db(db),
      m_form(form),
      m_view(std::move(view)),
      m_pSources(form.Item<CComboBox>(IDC_DATASOURCE)),
      m_pReadOnly(form.Item<QCheckBox>(IDC_READ_ONLY)) {}

void CDataSourceChoice::Fill() {
    CListTarget sources(m_pSources);
    m_db.FillDataSourceList(sources);
}

bool CDataSourceChoice::Leave() {
    if (m_view.endTransaction()) {
        return true;
    }
    // The transaction stays open, and with it the data source it is on.
    m_pSources->SetCurSel(m_nSourceEntry);
    return false;
}

void CDataSourceChoice::Choose() {
    const std::string name = m_pSources->GetLBText(m_pSources->GetCurSel());
    if (name.empty()) {
        return;
    }
    if (!m_view.confirmLeaving("choosing another data source")) {
        m_pSources->SetCurSel(m_nSourceEntry);
        return;
    }
    if (!Leave()) {
        return;
    }
    m_nSourceEntry = m_pSources->GetCurSel();
    // Read-only as remembered for the source (or as asked on the command line).
    if (std::exchange(m_bReadOnlyRequested, false)) {
        m_pReadOnly->setChecked(true);
    } else if (const std::optional<bool> remembered = RememberedReadOnly(name)) {
        m_pReadOnly->setChecked(*remembered);
    }
    Connect(name);
}

void CDataSourceChoice::Connect(const std::string& name) {
    m_db.SetDSN(name);
    // Whatever happens now, the table shown before is gone with its connection.
    m_view.leaving();
    const bool bReadOnly = m_pReadOnly->isChecked();
    try {
        CWaitCursor wait;
        m_db.Close();
        // A login the user cancelled (or a connection given up waiting for)
        // is no connection, and nothing to report.
        if (m_db.Open(nullptr, false, bReadOnly, "ODBC;", true)) {
            CAppSettings::WriteProfileInt(kReadOnlySection, SettingsKeyOf(name), bReadOnly ? 1 : 0);
            m_view.connected(name);
        }
    } catch (const CDBException&) {
        ReportFailure(std::current_exception(), &m_form);
    }
    m_view.updateHint();
}

bool CDataSourceChoice::ReadOnlyChanged() {
    // Without a data source connected from the list, the box waits for the next one.
    if (!m_db.IsOpen() || m_pSources->GetCurSel() < 0 ||
        m_pSources->GetCurSel() != m_nSourceEntry) {
        return false;
    }
    if (!m_view.confirmLeaving(m_pReadOnly->isChecked() ? "opening the data source read-only"
                                                        : "opening the data source for changes")) {
        m_pReadOnly->setChecked(!m_pReadOnly->isChecked());
        return false;
    }
    // Connected again: the SQL page's transaction is ended first.
    if (!m_view.endTransaction()) {
        const QSignalBlocker block(m_pReadOnly);
        m_pReadOnly->setChecked(!m_pReadOnly->isChecked());
        return false;
    }
    Connect(m_pSources->GetLBText(m_pSources->GetCurSel()));
    return true;
}

void CDataSourceChoice::Browse() {
    if (!m_view.confirmLeaving("choosing another data source") || !Leave()) {
        return;
    }
    m_view.leaving();
    {
        CWaitCursor wait;
        m_db.Close();
        m_db.Open("", false, m_pReadOnly->isChecked(), "ODBC;", true);
        if (m_db.IsOpen()) {
            // The prompt may have added data sources.
            Fill();
            // The entry of the source connected to; the connect string itself
            // is never shown (it may hold the password).
            const std::string name = DataSourceFromConnect(m_db.GetConnect());
            m_pSources->SetCurSel(name.empty() ? -1 : m_pSources->FindString(0, name));
            m_nSourceEntry = m_pSources->GetCurSel();
            m_view.connected(Name());
        }
    }
    m_view.updateHint();
}

std::string CDataSourceChoice::Name() const {
    if (m_pSources->GetCurSel() >= 0) {
        return m_pSources->GetLBText(m_pSources->GetCurSel());
    }
    // A connection without a data source is named by its driver: the connect
    // string itself may hold the password.
    return m_db.IsOpen() ? ConnectTarget(m_db.GetConnect(), "") : std::string();
}

std::optional<bool> CDataSourceChoice::RememberedReadOnly(const std::string& strDataSource) {
    const int nValue =
        CAppSettings::GetProfileInt(kReadOnlySection, SettingsKeyOf(strDataSource), -1);
    return nValue < 0 ? std::nullopt : std::optional<bool>(nValue != 0);
}

std::string CDataSourceChoice::DataSourceFromConnect(const std::string& strConnect) {
    return ConnectValue(strConnect, "DSN").value_or(strConnect);
}

}  // namespace kestrel
