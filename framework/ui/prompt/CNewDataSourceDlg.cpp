/*
 * Takes a name, an optional description and the driver rows, and writes them as a user data source
 * on OK. The work is in accept, which checks the name, then the driver form, then the description,
 * and writes only when all of them pass. Each refusal puts its message in the error label and
 * leaves the dialog open, so an accepted dialog means that the data source was written.
 */
#include "framework/ui/prompt/CNewDataSourceDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/ui/QtText.h"
#include "framework/ui/prompt/CErrorLabel.h"
#include "framework/ui/prompt/OdbcConfig.h"

namespace kestrel {

CNewDataSourceDlg::CNewDataSourceDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("New Data Source");

    auto* form = new QFormLayout;
    m_pNameEdit = new QLineEdit(this);
    m_pNameEdit->setObjectName("nameEdit");
    // The limit also cuts a longer text passed to SetName.
    m_pNameEdit->setMaxLength(64);
    form->addRow("&Name:", m_pNameEdit);
    m_pDescriptionEdit = new QLineEdit(this);
    m_pDescriptionEdit->setObjectName("descriptionEdit");
    m_pDescriptionEdit->setPlaceholderText("Optional");
    form->addRow("D&escription:", m_pDescriptionEdit);
    // Adds its rows to the same form, below name and description, so it must be created after
    // them.
    m_pDriverForm = new CDriverKeywordsForm(form, this);

    auto* intro = new QLabel("The new data source is yours alone (a user data source).", this);
    m_pErrorLabel = new CErrorLabel(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form, 1);
    layout->addWidget(m_pErrorLabel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewDataSourceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewDataSourceDlg::reject);
    resize(500, 360);
}

void CNewDataSourceDlg::SetName(const QString& name) {
    m_pNameEdit->setText(name);
}

// Checking and writing use this trimmed name, so a caller that reads it after OK gets the name
// that was written.
QString CNewDataSourceDlg::Name() const {
    return m_pNameEdit->text().trimmed();
}

void CNewDataSourceDlg::SetDescription(const QString& description) {
    m_pDescriptionEdit->setText(description);
}

QString CNewDataSourceDlg::ErrorText() const {
    return m_pErrorLabel->text();
}

// Overrides the slot behind OK; the base accept, which closes the dialog, is reached only at the
// end.
void CNewDataSourceDlg::accept() {
    const std::string name = FromQ(Name());
    std::string error = CheckNewDataSourceName(name);
    if (!error.empty()) {
        m_pErrorLabel->Show(ToQ(error));
        m_pNameEdit->setFocus();
        return;
    }
    // The error text is empty at this point and is filled by the form on a refusal.
    std::optional<Keywords> keywords = m_pDriverForm->Collect(error);
    if (!keywords) {
        m_pErrorLabel->Show(ToQ(error));
        return;
    }
    const QString description = m_pDescriptionEdit->text().trimmed();
    if (!description.isEmpty()) {
        // An empty field leaves a Description typed among the keywords valid; only giving both is
        // refused.
        if (HasKeyword(*keywords, "Description")) {
            m_pErrorLabel->Show("The description is given twice: in its field and as a keyword.");
            return;
        }
        // Goes to the front, ahead of the database file that the form puts first.
        keywords->insert(keywords->begin(), {"Description", FromQ(description)});
    }
    // The one step with an effect outside the dialog, so it runs after all checks. A failed write
    // is shown like any other refusal.
    if (!WriteUserDataSource(name, FromQ(m_pDriverForm->Driver()), *keywords, error)) {
        m_pErrorLabel->Show(ToQ(error));
        return;
    }
    m_pErrorLabel->Show(QString());
    QDialog::accept();
}

}  // namespace kestrel
