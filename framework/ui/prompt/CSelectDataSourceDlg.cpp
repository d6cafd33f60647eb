#include "framework/ui/prompt/CSelectDataSourceDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/odbc/ConnectString.h"
#include "framework/odbc/DriverOptions.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/QtText.h"
#include "framework/ui/prompt/CErrorLabel.h"
#include "framework/ui/prompt/CNewDataSourceDlg.h"

namespace kestrel {

namespace {

// The values are the column numbers of the list, so their order must match the header labels set
// in the constructor.
enum Column { kName, kType, kDriver };

// The type column keeps whether the source is a system one as its item data.
constexpr int kSystemRole = Qt::UserRole;

}  // namespace

// Builds both pages, then the tabs, the error label and the buttons, and fills the list at the
// end. Nothing is selected at first; a caller can preselect an entry with SelectDataSource.
CSelectDataSourceDlg::CSelectDataSourceDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Select Data Source");

    // The data-source page.
    auto* sourcePage = new QWidget;
    auto* sourceLayout = new QVBoxLayout(sourcePage);
    auto* listLabel = new QLabel("&Choose the data source to connect to:", sourcePage);
    m_pList = new QTreeWidget(sourcePage);
    m_pList->setObjectName("dataSourceList");
    m_pList->setHeaderLabels({"Name", "Type", "Driver"});
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    // Sorting stays on while the list is filled, so rows can move as their texts are set. Code
    // must hold on to the item, not to its row number.
    m_pList->setSortingEnabled(true);
    m_pList->sortByColumn(kName, Qt::AscendingOrder);
    m_pList->header()->setStretchLastSection(false);
    m_pList->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
    m_pList->header()->setSectionResizeMode(kType, QHeaderView::ResizeToContents);
    m_pList->header()->setSectionResizeMode(kDriver, QHeaderView::ResizeToContents);
    listLabel->setBuddy(m_pList);
    auto* newButton = new QPushButton("&New...", sourcePage);
    newButton->setObjectName("newButton");
    newButton->setToolTip("Add a user data source");
    auto* newRow = new QHBoxLayout;
    newRow->addWidget(
        new QLabel("User data sources are yours; system ones are shared by every user.",
                   sourcePage),
        1);
    newRow->addWidget(newButton);
    sourceLayout->addWidget(listLabel);
    sourceLayout->addWidget(m_pList, 1);
    sourceLayout->addLayout(newRow);

    // The driver page.
    auto* driverPage = new QWidget;
    auto* driverLayout = new QVBoxLayout(driverPage);
    auto* driverIntro =
        new QLabel("Connect through an installed driver without a data source:", driverPage);
    auto* form = new QFormLayout;
    m_pDriverForm = new CDriverKeywordsForm(form, driverPage);
    driverLayout->addWidget(driverIntro);
    driverLayout->addLayout(form, 1);

    m_pTabs = new QTabWidget(this);
    // The order of the two addTab calls fixes the page numbers: 0 for data sources and 1 for the
    // driver, as the page methods below expect.
    m_pTabs->addTab(sourcePage, "Data &Source");
    m_pTabs->addTab(driverPage, "&Driver");

    m_pErrorLabel = new CErrorLabel(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addWidget(m_pErrorLabel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectDataSourceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectDataSourceDlg::reject);
    connect(newButton, &QPushButton::clicked, this, &CSelectDataSourceDlg::OnNewDataSource);
    // A double click does the same as selecting the row and pressing OK, with the same checks.
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr) {
            m_pList->setCurrentItem(item);
            accept();
        }
    });
    // A message about one page would be misleading beside the other.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this] { m_pErrorLabel->Show(QString()); });

    RefreshList();
    resize(560, 400);
}

// Rebuilds the list from scratch, which also drops the selection. When a name is given, its row is
// selected afterwards; if it is not in the list, nothing is selected.
void CSelectDataSourceDlg::RefreshList(const QString& select) {
    m_pList->clear();
    for (const DataSourceEntry& source : ListDataSources()) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(kName, ToQ(source.name));
        item->setText(kType, source.bSystem ? "System" : "User");
        // Kept as a bool beside the visible word, so Entries does not depend on the wording of the
        // column.
        item->setData(kType, kSystemRole, source.bSystem);
        item->setText(kDriver, ToQ(source.driver));
    }
    if (!select.isEmpty()) {
        SelectDataSource(select);
    }
}

// Reads the entries back from the rows, so they come in the order shown, not the order in which
// they were listed.
std::vector<DataSourceEntry> CSelectDataSourceDlg::Entries() const {
    std::vector<DataSourceEntry> entries;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        entries.push_back({FromQ(item->text(kName)), FromQ(item->text(kDriver)),
                           item->data(kType, kSystemRole).toBool()});
    }
    return entries;
}

// Compares names without regard to case, so "SALES" finds "Sales". The first match in the shown
// order wins; without a match the selection stays as it was and the result is false.
bool CSelectDataSourceDlg::SelectDataSource(const QString& name) {
    const std::string wanted = FromQ(name);
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        if (EqualsNoCase(FromQ(item->text(kName)), wanted)) {
            m_pList->setCurrentItem(item);
            m_pList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

QString CSelectDataSourceDlg::SelectedDataSource() const {
    const QTreeWidgetItem* item = m_pList->currentItem();
    // An item can be current without being selected, for instance when the list merely received
    // the focus. Such a row was not chosen by the user, so it counts as no selection.
    return item != nullptr && item->isSelected() ? item->text(kName) : QString();
}

void CSelectDataSourceDlg::ShowDataSourcePage() {
    m_pTabs->setCurrentIndex(0);
}

void CSelectDataSourceDlg::ShowDriverPage() {
    m_pTabs->setCurrentIndex(1);
}

bool CSelectDataSourceDlg::IsDriverPageShown() const {
    return m_pTabs->currentIndex() == 1;
}

void CSelectDataSourceDlg::OnNewDataSource() {
    CNewDataSourceDlg dialog(this);
    if (RunModal(dialog) == QDialog::Accepted) {
        m_strNewSource = FromQ(dialog.Name());
        RefreshList(dialog.Name());
        ShowDataSourcePage();
        m_pErrorLabel->Show(QString());
    }
}

QString CSelectDataSourceDlg::ErrorText() const {
    return m_pErrorLabel->text();
}

void CSelectDataSourceDlg::accept() {
    std::string connect;
    if (IsDriverPageShown()) {
        std::string error;
        const std::optional<Keywords> keywords = m_pDriverForm->Collect(error);
        if (!keywords) {
            m_pErrorLabel->Show(ToQ(error));
            return;
        }
        // File-based drivers read the file name up to the next ";" and take
        // braces literally; such a file is reached through a data source.
        const std::string file = FromQ(m_pDriverForm->DatabaseFile());
        if (m_pDriverForm->IsDatabaseFileShown() && ConnectValueText(file) != file) {
            m_pErrorLabel->Show(
                "The driver cannot take a file name with ; { } or = in a connect string. "
                "Add a data source for the file with New... on the Data Source page "
                "instead.");
            return;
        }
        connect = "DRIVER=" + DriverValueText(FromQ(m_pDriverForm->Driver())) + ";";
        for (const auto& [key, value] : *keywords) {
            connect += key + "=" + ConnectValueText(value) + ";";
        }
        // A file typed here that is not there yet is the new database asked for.
        connect = WithFileCreation(connect);
    } else {
        const QString name = SelectedDataSource();
        if (name.isEmpty()) {
            m_pErrorLabel->Show(
                m_pList->topLevelItemCount() > 0
                    ? "Choose a data source from the list, or connect through a driver."
                    : "There is no data source yet: add one with New..., or connect "
                      "through a driver.");
            return;
        }
        connect = "DSN=" + ConnectValueText(FromQ(name)) + ";";
        // So is the file of a data source just added with New...
        if (!m_strNewSource.empty() && EqualsNoCase(FromQ(name), m_strNewSource)) {
            connect = WithFileCreation(connect);
        }
    }
    m_pErrorLabel->Show(QString());
    m_strConnect = std::move(connect);
    QDialog::accept();
}

}  // namespace kestrel
