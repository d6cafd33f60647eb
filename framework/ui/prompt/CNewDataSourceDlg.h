#pragma once
// "New Data Source": a user data source written to the user's odbc.ini with
// the odbcinst API. It holds no password: the login prompt asks for it when
// connecting, so none is ever stored in the clear.

#include <QDialog>

#include "framework/ui/prompt/CDriverKeywordsForm.h"
#include "framework/ui/prompt/ModalRunner.h"

class QLabel;
class QLineEdit;

namespace kestrel {

class CNewDataSourceDlg : public QDialog {
    Q_OBJECT

public:
    CNewDataSourceDlg(ModalRunner runner, QWidget* parent);

    void SetName(const QString& name);
    QString Name() const;
    void SetDescription(const QString& description);
    CDriverKeywordsForm& DriverForm() { return *m_pDriverForm; }

    // What is wrong with the input, after an OK that was refused.
    QString ErrorText() const;

    // Checks the input and writes the data source; stays open on a refusal.
    void accept() override;

private:
    void ShowError(const QString& text);

    QLineEdit* m_pNameEdit;
    QLineEdit* m_pDescriptionEdit;
    CDriverKeywordsForm* m_pDriverForm;
    QLabel* m_pErrorLabel;
};

}  // namespace kestrel
