#pragma once
// "Select Data Source": a user or system data source from the driver
// manager's lists, or a connection through an installed driver without one;
// "New..." adds a user data source.

#include <QDialog>
#include <string>
#include <vector>

#include "framework/ui/prompt/CDriverKeywordsForm.h"
#include "framework/ui/prompt/OdbcConfig.h"

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrel {

class CErrorLabel;

class CSelectDataSourceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CSelectDataSourceDlg(QWidget* parent);

    // Reads the data-source lists again; `select` is chosen when listed.
    void RefreshList(const QString& select = QString());
    // The data sources as listed (user ones first).
    std::vector<DataSourceEntry> Entries() const;
    // Chooses a data source by name (case ignored); false when it is not listed.
    bool SelectDataSource(const QString& name);
    QString SelectedDataSource() const;
    QTreeWidget& DataSourceList() const { return *m_pList; }

    void ShowDataSourcePage();
    void ShowDriverPage();
    bool IsDriverPageShown() const;
    CDriverKeywordsForm& DriverForm() { return *m_pDriverForm; }

    // "New...": adds a user data source; the list is read again and the new one chosen.
    void OnNewDataSource();

    // What is wrong with the input, after an OK that was refused.
    QString ErrorText() const;

    // After OK: "DSN=<name>;" or "DRIVER={<driver>};<keyword>=<value>;...",
    // every value as it may stand in a connect string. Through the driver, and
    // for a data source just added with New..., SQLite's driver is told to make
    // a database file that is not there (NoCreat=0, WithFileCreation), unless
    // the keywords or the source say otherwise: these are the ways to make a new
    // database, while any other data source only opens the file it names.
    const std::string& ConnectString() const { return m_strConnect; }

    void accept() override;

private:
    QTabWidget* m_pTabs;
    QTreeWidget* m_pList;
    CDriverKeywordsForm* m_pDriverForm;
    CErrorLabel* m_pErrorLabel;
    std::string m_strConnect;
    std::string m_strNewSource;  // the data source New... added, if any
};

}  // namespace kestrel
