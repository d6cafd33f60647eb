#include "framework/ui/prompt/CNewDataSourceDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/odbc/TextUtil.h"
#include "framework/ui/prompt/OdbcConfig.h"

namespace kestrel {

CNewDataSourceDlg::CNewDataSourceDlg(ModalRunner runner, QWidget* parent) : QDialog(parent) {
    setWindowTitle("New Data Source");

    auto* form = new QFormLayout;
    m_pNameEdit = new QLineEdit(this);
    m_pNameEdit->setObjectName("nameEdit");
    m_pNameEdit->setMaxLength(64);
    form->addRow("&Name:", m_pNameEdit);
    m_pDescriptionEdit = new QLineEdit(this);
    m_pDescriptionEdit->setObjectName("descriptionEdit");
    m_pDescriptionEdit->setPlaceholderText("Optional");
    form->addRow("D&escription:", m_pDescriptionEdit);
    m_pDriverForm = new CDriverKeywordsForm(form, std::move(runner), this);

    auto* intro = new QLabel("The new data source is yours alone (a user data source).", this);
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

QString CNewDataSourceDlg::Name() const {
    return m_pNameEdit->text().trimmed();
}

void CNewDataSourceDlg::SetDescription(const QString& description) {
    m_pDescriptionEdit->setText(description);
}

QString CNewDataSourceDlg::ErrorText() const {
    return m_pErrorLabel->text();
}

void CNewDataSourceDlg::ShowError(const QString& text) {
    m_pErrorLabel->setText(text);
    m_pErrorLabel->setVisible(!text.isEmpty());
}

void CNewDataSourceDlg::accept() {
    const std::string name = Name().toLocal8Bit().toStdString();
    std::string error = CheckNewDataSourceName(name);
    if (!error.empty()) {
        ShowError(QString::fromLocal8Bit(error));
        m_pNameEdit->setFocus();
        return;
    }
    std::optional<Keywords> keywords = m_pDriverForm->Collect(error);
    if (!keywords) {
        ShowError(QString::fromLocal8Bit(error));
        return;
    }
    const QString description = m_pDescriptionEdit->text().trimmed();
    if (!description.isEmpty()) {
        for (const auto& [key, value] : *keywords) {
            if (EqualsNoCase(key, "Description")) {
                ShowError("The description is given twice: in its field and as a keyword.");
                return;
            }
        }
        keywords->insert(keywords->begin(),
                         {"Description", description.toLocal8Bit().toStdString()});
    }
    if (!WriteUserDataSource(name, m_pDriverForm->Driver().toLocal8Bit().toStdString(), *keywords,
                             error)) {
        ShowError(QString::fromLocal8Bit(error));
        return;
    }
    ShowError(QString());
    QDialog::accept();
}

}  // namespace kestrel
