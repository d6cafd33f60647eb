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
#include "framework/ui/prompt/CNewDataSourceDlg.h"

namespace kestrel {

namespace {

enum Column { kName, kType, kDriver };

QString FromLocal(const std::string& text) {
    return QString::fromLocal8Bit(text);
}
std::string ToLocal(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

}  // namespace

CSelectDataSourceDlg::CSelectDataSourceDlg(ModalRunner runner, QWidget* parent)
    : QDialog(parent), m_runModal(std::move(runner)) {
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
    m_pDriverForm = new CDriverKeywordsForm(form, m_runModal, driverPage);
    driverLayout->addWidget(driverIntro);
    driverLayout->addLayout(form, 1);

    m_pTabs = new QTabWidget(this);
    m_pTabs->addTab(sourcePage, "Data &Source");
    m_pTabs->addTab(driverPage, "&Driver");

    m_pErrorLabel = new QLabel(this);
    m_pErrorLabel->setObjectName("errorLabel");
    m_pErrorLabel->setWordWrap(true);
    m_pErrorLabel->setTextFormat(Qt::PlainText);
    QPalette palette = m_pErrorLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    m_pErrorLabel->setPalette(palette);
    m_pErrorLabel->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addWidget(m_pErrorLabel);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectDataSourceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectDataSourceDlg::reject);
    connect(newButton, &QPushButton::clicked, this, &CSelectDataSourceDlg::OnNewDataSource);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item != nullptr) {
            m_pList->setCurrentItem(item);
            accept();
        }
    });
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this] { ShowError(QString()); });

    RefreshList();
    resize(560, 400);
}

void CSelectDataSourceDlg::RefreshList(const QString& select) {
    m_pList->clear();
    for (const DataSourceEntry& source : ListDataSources()) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(kName, FromLocal(source.name));
        item->setText(kType, source.bSystem ? "System" : "User");
        item->setText(kDriver, FromLocal(source.driver));
    }
    if (!select.isEmpty()) {
        SelectDataSource(select);
    }
}

std::vector<DataSourceEntry> CSelectDataSourceDlg::Entries() const {
    std::vector<DataSourceEntry> entries;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_pList->topLevelItem(i);
        entries.push_back({ToLocal(item->text(kName)), ToLocal(item->text(kDriver)),
                           item->text(kType) == "System"});
    }
    return entries;
}

bool CSelectDataSourceDlg::SelectDataSource(const QString& name) {
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        if (item->text(kName).compare(name, Qt::CaseInsensitive) == 0) {
            m_pList->setCurrentItem(item);
            m_pList->scrollToItem(item);
            return true;
        }
    }
    return false;
}

QString CSelectDataSourceDlg::SelectedDataSource() const {
    const QTreeWidgetItem* item = m_pList->currentItem();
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
    CNewDataSourceDlg dialog(m_runModal, this);
    if (RunPromptModal(m_runModal, dialog) == QDialog::Accepted) {
        RefreshList(dialog.Name());
        ShowDataSourcePage();
        ShowError(QString());
    }
}

QString CSelectDataSourceDlg::ErrorText() const {
    return m_pErrorLabel->text();
}

void CSelectDataSourceDlg::ShowError(const QString& text) {
    m_pErrorLabel->setText(text);
    m_pErrorLabel->setVisible(!text.isEmpty());
}

void CSelectDataSourceDlg::accept() {
    std::string connect;
    if (IsDriverPageShown()) {
        std::string error;
        const std::optional<Keywords> keywords = m_pDriverForm->Collect(error);
        if (!keywords) {
            ShowError(FromLocal(error));
            return;
        }
        // File-based drivers read the file name up to the next ";" and take
        // braces literally; such a file is reached through a data source.
        const std::string file = ToLocal(m_pDriverForm->DatabaseFile());
        if (m_pDriverForm->IsDatabaseFileShown() && ConnectValueText(file) != file) {
            ShowError(
                "The driver cannot take a file name with ; { } or = in a connect string. "
                "Add a data source for the file with New... on the Data Source page "
                "instead.");
            return;
        }
        connect = "DRIVER=" + DriverValueText(ToLocal(m_pDriverForm->Driver())) + ";";
        for (const auto& [key, value] : *keywords) {
            connect += key + "=" + ConnectValueText(value) + ";";
        }
    } else {
        const QString name = SelectedDataSource();
        if (name.isEmpty()) {
            ShowError(m_pList->topLevelItemCount() > 0
                          ? "Choose a data source from the list, or connect through a driver."
                          : "There is no data source yet: add one with New..., or connect "
                            "through a driver.");
            return;
        }
        connect = "DSN=" + ConnectValueText(ToLocal(name)) + ";";
    }
    ShowError(QString());
    m_strConnect = std::move(connect);
    QDialog::accept();
}

}  // namespace kestrel
