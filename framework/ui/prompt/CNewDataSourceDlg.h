#pragma once
// "New Data Source": a user data source written to the user's odbc.ini with
// the odbcinst API. It holds no password: the login prompt asks for it when
// connecting, so none is ever stored in the clear.

#include <QDialog>

#include "framework/ui/prompt/CDriverKeywordsForm.h"

class QLineEdit;

namespace kestrel {

class CErrorLabel;

class CNewDataSourceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CNewDataSourceDlg(QWidget* parent);

    void SetName(const QString& name);
    QString Name() const;
    void SetDescription(const QString& description);
    CDriverKeywordsForm& DriverForm() { return *m_pDriverForm; }

    // What is wrong with the input, after an OK that was refused.
    QString ErrorText() const;

    // Checks the input and writes the data source; stays open on a refusal.
    void accept() override;

private:
    QLineEdit* m_pNameEdit;
    QLineEdit* m_pDescriptionEdit;
    CDriverKeywordsForm* m_pDriverForm;
    CErrorLabel* m_pErrorLabel;
};

}  // namespace kestrel
