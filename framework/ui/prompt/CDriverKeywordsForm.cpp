/*
 * Builds the driver, database file and keyword rows in a form layout it is given, and turns what
 * was entered into a keyword list. A change of driver decides whether the driver is file-based;
 * that one flag shows or hides the file row and tells Collect whether a file is required. Collect
 * checks the driver, then the typed lines, then the file, and stops at the first problem with a
 * message for the caller to show.
 */
#include "framework/ui/prompt/CDriverKeywordsForm.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "framework/ui/CModalScript.h"
#include "framework/ui/QtText.h"

namespace kestrel {

// The widgets get the given parent or the file row as their parent, and the rows are appended
// below those the caller has already added. The signals are connected last, so filling the combo
// box does not run the slots on a half-built form.
CDriverKeywordsForm::CDriverKeywordsForm(QFormLayout* layout, QWidget* parent)
    : QObject(parent), m_pParent(parent), m_pLayout(layout) {
    m_pDriverCombo = new QComboBox(parent);
    m_pDriverCombo->setObjectName("driverCombo");
    for (const std::string& driver : ListDrivers()) {
        m_pDriverCombo->addItem(ToQ(driver));
    }
    m_pDriverCombo->setPlaceholderText(m_pDriverCombo->count() > 0 ? "Choose a driver"
                                                                   : "No driver is installed");
    // The first item added to an empty combo box becomes current by itself; going back to -1
    // leaves the choice to the user and lets the placeholder show.
    m_pDriverCombo->setCurrentIndex(-1);
    layout->addRow("D&river:", m_pDriverCombo);

    m_pFileRow = new QWidget(parent);
    auto* fileLayout = new QHBoxLayout(m_pFileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    m_pFileEdit = new QLineEdit(m_pFileRow);
    m_pFileEdit->setObjectName("databaseFileEdit");
    m_pFileEdit->setPlaceholderText("An existing file, or the name of a new one");
    m_pBrowseButton = new QPushButton("&Browse...", m_pFileRow);
    m_pBrowseButton->setObjectName("browseButton");
    fileLayout->addWidget(m_pFileEdit, 1);
    fileLayout->addWidget(m_pBrowseButton);
    layout->addRow("Database &file:", m_pFileRow);

    m_pKeywordsEdit = new QPlainTextEdit(parent);
    m_pKeywordsEdit->setObjectName("keywordsEdit");
    // Tab moves on to the next control instead of being typed into the keywords.
    m_pKeywordsEdit->setTabChangesFocus(true);
    m_pKeywordsEdit->setMinimumHeight(m_pKeywordsEdit->fontMetrics().lineSpacing() * 5);
    layout->addRow("&Keywords:", m_pKeywordsEdit);
    auto* hint = new QLabel(
        "One keyword=value per line. No password: it is asked for when connecting.", parent);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    layout->addRow(QString(), hint);

    // The label column keeps its width when the file row comes and goes.
    if (QWidget* fileLabel = layout->labelForField(m_pFileRow)) {
        // Measured while the file row is still visible, before OnDriverChanged can hide it.
        const int width = fileLabel->sizeHint().width();
        for (int row = 0; row < layout->rowCount(); ++row) {
            if (QLayoutItem* item = layout->itemAt(row, QFormLayout::LabelRole)) {
                if (QWidget* label = item->widget()) {
                    // With a file label 90 wide, a label of 60 is widened to 90 and one of 110
                    // keeps its 110. The loop also covers the caller's rows added so far; rows
                    // without a label widget are passed over.
                    label->setMinimumWidth(std::max(width, label->sizeHint().width()));
                }
            }
        }
    }

    connect(m_pDriverCombo, &QComboBox::currentIndexChanged, this,
            &CDriverKeywordsForm::OnDriverChanged);
    connect(m_pBrowseButton, &QPushButton::clicked, this, &CDriverKeywordsForm::OnBrowseFile);
    // No signal has reached the slot yet, so it is called once by hand to hide the file row and
    // set the placeholder for "no driver".
    OnDriverChanged();
}

bool CDriverKeywordsForm::SelectDriver(const QString& driver) {
    const int index = m_pDriverCombo->findText(driver);
    if (index < 0) {
        return false;
    }
    // Choosing a different entry runs OnDriverChanged through the signal, so the file row is up to
    // date on return.
    m_pDriverCombo->setCurrentIndex(index);
    return true;
}

QString CDriverKeywordsForm::Driver() const {
    return m_pDriverCombo->currentIndex() < 0 ? QString() : m_pDriverCombo->currentText();
}

bool CDriverKeywordsForm::IsDatabaseFileShown() const {
    return m_bFileBased;
}

void CDriverKeywordsForm::SetDatabaseFile(const QString& path) {
    m_pFileEdit->setText(path);
}

QString CDriverKeywordsForm::DatabaseFile() const {
    return m_pFileEdit->text().trimmed();
}

void CDriverKeywordsForm::SetKeywords(const QString& lines) {
    m_pKeywordsEdit->setPlainText(lines);
}

void CDriverKeywordsForm::OnDriverChanged() {
    const QString driver = Driver();
    // With no driver chosen the form counts as not file-based, and the lookup is skipped.
    m_bFileBased = !driver.isEmpty() && IsFileBasedDriver(FromQ(driver));
    // Hides label and field together. The path stays in the edit, so it is back when a file-based
    // driver is chosen again.
    m_pLayout->setRowVisible(m_pFileRow, m_bFileBased);
    m_pKeywordsEdit->setPlaceholderText(
        m_bFileBased ? "Timeout=2000" : "Server=localhost\nDatabase=sales\nUID=alice");
}

void CDriverKeywordsForm::OnBrowseFile() {
    QFileDialog dialog(m_pParent, "Database File");
    // AnyFile also accepts a name that does not exist yet, which the field allows for a new
    // database.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({"Database files (*.db *.db3 *.sqlite *.sqlite3)", "All files (*)"});
    if (!DatabaseFile().isEmpty()) {
        dialog.selectFile(DatabaseFile());
    }
    if (RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        m_pFileEdit->setText(dialog.selectedFiles().constFirst());
    }
}

// Leaves the widgets as they are, so the user can correct the input and try again.
std::optional<Keywords> CDriverKeywordsForm::Collect(std::string& error) const {
    if (Driver().isEmpty()) {
        error = m_pDriverCombo->count() > 0 ? "Choose a driver." : "No ODBC driver is installed.";
        return std::nullopt;
    }
    std::optional<Keywords> typed = ParseKeywordLines(FromQ(m_pKeywordsEdit->toPlainText()), error);
    if (!typed) {
        return std::nullopt;
    }
    // A path left over from an earlier file-based driver is ignored here.
    if (!m_bFileBased) {
        return typed;
    }
    if (DatabaseFile().isEmpty()) {
        error = "Choose the database file, or type the name of a new one.";
        return std::nullopt;
    }
    // A file given in both places would put the same key into the list twice, with two possible
    // values.
    if (HasKeyword(*typed, kDatabaseFileKey)) {
        error = "Give the database file in the \"Database file\" field, not as a keyword.";
        return std::nullopt;
    }
    // The file "a.db" with the line "Timeout=2000" gives two entries: the file key with "a.db",
    // then Timeout with "2000".
    Keywords keywords{{kDatabaseFileKey, FromQ(DatabaseFile())}};
    keywords.insert(keywords.end(), typed->begin(), typed->end());
    return keywords;
}

}  // namespace kestrel
