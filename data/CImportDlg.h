#pragma once
// File > Import rows... (form 139): the rows of a CSV file into the chosen
// table or into a new one. The file's encoding, separator, quote character
// and header line are detected and can be changed; a preview shows the first
// rows as read with them. Each of the file's columns goes into a column of
// the table (chosen by its heading's name, changeable) or, for a new table,
// into a new column whose type is guessed from the file's values (read in
// slices while the dialog stays usable) and can be changed before Import.
// Import runs the import (CRowImporter) with progress and Cancel; a refused
// row is said with its row, line and column and the dialog stays open to be
// corrected.

#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/CColumnGuess.h"
#include "data/CCsvReader.h"
#include "data/CImportMapping.h"
#include "data/CRowImporter.h"
#include "db/COpenTable.h"
#include "framework/ui/CDialog.h"

class QLineEdit;

namespace kestrel {

class CComboBox;
class CListCtrl;
class CMODBC;

class CImportDlg : public CDialog {
    Q_OBJECT

public:
    // The start of a file, as much as the dialog looks at (CCsvReader::kDetectBytes);
    // false with the system's reason when it cannot be read.
    static bool ReadHead(const std::string& strPath, std::string& head, std::string& error);

    // pTable: the chosen table, into which the rows go unless the user picks a
    // new table (nullptr, or a view: only a new table is offered).
    CImportDlg(CMODBC* pDB, std::string strPath, std::string head, const COpenTable* pTable,
               QWidget* pParent = nullptr);
    ~CImportDlg() override;

    // Import: checks what the user gave, then imports; the dialog ends only
    // when every row is in.
    void OnOK() override;

    // The controls of a row of the column list (nullptr where that row has none):
    // the table's column a file's column goes into (a table there), or the new
    // column's name, type and size.
    CComboBox* GetIntoBox(int nRow) const;
    QLineEdit* GetNameEdit(int nRow) const;
    CComboBox* GetTypeBox(int nRow) const;
    QLineEdit* GetSizeEdit(int nRow) const;
    CListCtrl* GetPreview() const;
    CListCtrl* GetColumnList() const;
    // The format as detected or changed.
    const CCsvReader::CFormat& GetFormat() const { return m_format; }
    // True while the types for a new table are still being guessed.
    bool IsGuessing() const { return m_pGuessReader != nullptr; }
    std::string GetStatus() const;

    // Whether an import ran (the table was closed for it), and what the last came to.
    bool HasRun() const { return m_bRan; }
    const CRowImporter::CResult& GetResult() const { return m_result; }
    // The rows went into a new table, under this name as typed.
    bool IsNewTable() const { return m_bNew; }
    const std::string& GetNewTableName() const { return m_strNewTable; }

protected:
    bool OnInitDialog() override;

private:
    // The format the controls say.
    void ReadFormat();
    // Reads the preview with the format, and the column list anew.
    void OnFormatChanged();
    void OnTargetChanged();
    void FillPreview();
    void FillColumnList();
    void UpdateControls();
    void SetStatus(const std::string& text);
    // The new table's types, guessed over the whole file in slices of time.
    void StartGuess();
    void StopGuess();
    void OnGuessSlice();
    // What Import imports, or a message saying what is missing (and the control to fix).
    std::optional<CRowImporter::CPlan> MakePlan(std::string& message, QWidget*& pControl);

    CMODBC* m_pDB;
    std::string m_strPath;
    std::string m_head;
    std::optional<COpenTable> m_table;  // the chosen table (a table, not a view)
    CCsvReader::CFormat m_format;
    bool m_bEmptyIsNull = true;
    bool m_bNew = false;
    std::string m_strNewTable;
    std::vector<std::string> m_headings;     // the file's columns
    std::vector<std::string> m_firstValues;  // the first row's values, as the preview shows them
    CImportMapping m_mapping;                // the column list

    std::unique_ptr<CCsvReader> m_pGuessReader;
    std::vector<CColumnGuess> m_guesses;
    std::uint64_t m_nGuessRows = 0;
    bool m_bGuessFirst = true;  // the next record is the file's first
    QTimer m_guessTimer;

    bool m_bRan = false;
    CRowImporter::CResult m_result;
};

}  // namespace kestrel
