#pragma once
// The rows that describe a connection through a driver: the driver, the
// database file of a file-based driver (with a file picker) and further
// keywords as "keyword=value" lines. Shared by the Driver page of the
// data-source selection and the new-data-source dialog; the rows go into the
// caller's form layout so their labels line up with the caller's own rows.

#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "framework/ui/prompt/OdbcConfig.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace kestrel {

class CDriverKeywordsForm : public QObject {
    Q_OBJECT

public:
    CDriverKeywordsForm(QFormLayout* layout, QWidget* parent);

    // Chooses a driver by name; false when it is not installed.
    bool SelectDriver(const QString& driver);
    QString Driver() const;
    bool IsDatabaseFileShown() const;
    void SetDatabaseFile(const QString& path);
    QString DatabaseFile() const;
    void SetKeywords(const QString& lines);

    // Lets the user pick the database file.
    void OnBrowseFile();

    // The keywords to connect with (the database file first), or nothing with
    // `error` set when the input is not complete or not acceptable.
    std::optional<Keywords> Collect(std::string& error) const;

private:
    void OnDriverChanged();

    QWidget* m_pParent;
    QFormLayout* m_pLayout;
    QComboBox* m_pDriverCombo;
    QWidget* m_pFileRow;
    QLineEdit* m_pFileEdit;
    QPushButton* m_pBrowseButton;
    QPlainTextEdit* m_pKeywordsEdit;
    bool m_bFileBased = false;
};

}  // namespace kestrel
