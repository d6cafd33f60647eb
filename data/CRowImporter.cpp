#include "data/CRowImporter.h"

#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "db/CMODBC.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcExec.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

using EOutcome = CRowImporter::CResult::EOutcome;

// A column of the table as the data source describes it.
struct CDescribed {
    SQLSMALLINT nType = SQL_VARCHAR;
    SQLULEN nSize = 0;
    SQLSMALLINT nDigits = 0;
    SQLSMALLINT nNullable = SQL_NULLABLE_UNKNOWN;
};

// One parameter: its buffer, bound where it is, and its indicator.
struct CParameter {
    std::vector<char> buffer;
    SQLLEN nIndicator = SQL_NULL_DATA;
};

std::vector<CDescribed> Describe(SQLHDBC hdbc, const std::string& sql, std::size_t nColumns) {
    CLoggedCall log(sql);
    try {
        CStmtHandle stmt;
        CheckOdbc(stmt.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
        {
            const CCancelScope cancellable(stmt.Get());
            CheckOdbc(SQLExecDirect(stmt.Get(), SqlText(sql), static_cast<SQLINTEGER>(sql.size())),
                      SQL_HANDLE_STMT, stmt.Get(), "SQLExecDirect");
        }
        std::vector<CDescribed> columns(nColumns);
        for (std::size_t i = 0; i < nColumns; ++i) {
            SQLCHAR name[2];
            SQLSMALLINT nNameLength = 0;
            CDescribed& column = columns[i];
            CheckOdbc(SQLDescribeCol(stmt.Get(), static_cast<SQLUSMALLINT>(i + 1), name,
                                     sizeof name, &nNameLength, &column.nType, &column.nSize,
                                     &column.nDigits, &column.nNullable),
                      SQL_HANDLE_STMT, stmt.Get(), "SQLDescribeCol");
        }
        log.Succeeded(std::to_string(nColumns) + (nColumns == 1 ? " column" : " columns"));
        return columns;
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
}

// A number as the data source reads one from text: digits with a sign, a
// point and an exponent, blanks around.
bool IsNumberText(std::string_view text) {
    std::string_view value = text;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
        value.remove_suffix(1);
    }
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        ++i;
    }
    std::size_t n = digits();
    if (i < value.size() && value[i] == '.') {
        ++i;
        n += digits();
    }
    if (n == 0) {
        return false;
    }
    if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
        ++i;
        if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == value.size();
}

// Whether `name` stands in the message as a name: quoted, in parentheses, or
// after a dot ("t.qty"), compared ignoring case.
bool MessageNames(const std::string& message, const std::string& name) {
    if (name.empty()) {
        return false;
    }
    const auto isNameChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || static_cast<unsigned char>(c) >= 0x80;
    };
    for (std::size_t at = 0; at + name.size() <= message.size(); ++at) {
        if (!EqualsNoCase(std::string_view(message).substr(at, name.size()), name)) {
            continue;
        }
        const char before = at > 0 ? message[at - 1] : ' ';
        const std::size_t end = at + name.size();
        const char after = end < message.size() ? message[end] : ' ';
        if (isNameChar(before) || isNameChar(after)) {
            continue;
        }
        if (before == '"' || before == '\'' || before == '`' || before == '(' || before == '.') {
            return true;
        }
    }
    return false;
}

// The column of a refused row the data source's message points at: one it
// names, one whose value it quotes, else the first whose value cannot be of
// its type (not a number, too long, NULL where none may be).
std::optional<std::size_t> RefusedColumn(const std::string& message,
                                         const CRowImporter::CPlan& plan,
                                         const std::vector<CDescribed>& described,
                                         const std::vector<CParameter>& values) {
    for (std::size_t i = 0; i < plan.columns.size(); ++i) {
        if (MessageNames(message, plan.columns[i].strName)) {
            return i;
        }
    }
    std::optional<std::size_t> quoted;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i].nIndicator <= 0) {
            continue;
        }
        const std::string value(values[i].buffer.data(),
                                static_cast<std::size_t>(values[i].nIndicator));
        for (const char* lpszQuote : {"\"", "'"}) {
            if (message.find(lpszQuote + value + lpszQuote) != std::string::npos) {
                if (quoted && *quoted != i) {
                    quoted.reset();  // quoted twice: it does not tell
                    break;
                }
                quoted = i;
            }
        }
    }
    if (quoted) {
        return quoted;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CDescribed& column = described[i];
        if (values[i].nIndicator == SQL_NULL_DATA) {
            if (column.nNullable == SQL_NO_NULLS) {
                return i;
            }
            continue;
        }
        const std::string_view value(values[i].buffer.data(),
                                     static_cast<std::size_t>(values[i].nIndicator));
        if (IsNumberType(column.nType) && !IsNumberText(value)) {
            return i;
        }
        if (IsCharType(column.nType) && column.nSize > 0 &&
            CharCount(value) > static_cast<std::size_t>(column.nSize)) {
            return i;
        }
    }
    return std::nullopt;
}

std::string Shown(const std::string& value) {
    return CharCount(value) > 60 ? std::string(LeftChars(value, 60)) + "..." : value;
}

}  // namespace

CRowImporter::CRowImporter(CMODBC& db, CPlan plan) : m_db(db), m_plan(std::move(plan)) {}

std::string CRowImporter::InsertSql(const CPlan& plan) {
    std::string names;
    std::string markers;
    for (const CColumn& column : plan.columns) {
        names += (names.empty() ? "" : ", ") + column.strSqlName;
        markers += markers.empty() ? "?" : ", ?";
    }
    return FormatText("INSERT INTO %s (%s) VALUES (%s)", {plan.strTableSql, names, markers});
}

std::string CRowImporter::DescribeSql(const CPlan& plan) {
    std::string names;
    for (const CColumn& column : plan.columns) {
        names += (names.empty() ? "" : ", ") + column.strSqlName;
    }
    return FormatText("SELECT %s FROM %s WHERE 1 = 0", {names, plan.strTableSql});
}

CRowImporter::CResult CRowImporter::Run() {
    return m_db.RunOnConnection("Importing rows into " + m_plan.strTable,
                                [plan = m_plan, bTransaction = m_db.GetInfo().bTransactions](
                                    SQLHDBC hdbc) { return Import(hdbc, plan, bTransaction); });
}

CRowImporter::CResult CRowImporter::Import(SQLHDBC hdbc, const CPlan& plan, bool bTransaction) {
    CResult result;
    CCsvReader reader(plan.format);
    if (!reader.Open(plan.strPath)) {
        result.eOutcome = EOutcome::BadFile;
        result.strReason = reader.GetError();
        result.bRolledBack = true;
        return result;
    }
    const bool bNewTable = !plan.strCreateSql.empty();
    if (bNewTable) {
        ExecuteDirect(hdbc, plan.strCreateSql);
    }
    // Whatever ends the import before its commit: the transaction rolled
    // back, and a new table dropped again.
    const auto undo = [&](CResult& undone) {
        if (bTransaction) {
            try {
                EndTransaction(hdbc, SQL_ROLLBACK);
                undone.bRolledBack = true;
            } catch (const CDBException& e) {
                undone.strReason += "\n" + e.GetMessageText();
            }
        }
        if (bNewTable) {
            try {
                ExecuteDirect(hdbc, "DROP TABLE " + plan.strTableSql);
                undone.bDropped = true;
                undone.bRolledBack = true;
            } catch (const CDBException& e) {
                undone.strDropError = e.GetMessageText();
            }
        }
    };

    std::vector<CDescribed> described;
    const std::string insert = InsertSql(plan);
    CLoggedCall log(insert);
    try {
        described = Describe(hdbc, DescribeSql(plan), plan.columns.size());
        if (bTransaction) {
            SetAutocommit(hdbc, false);
        }
    } catch (const CDBException& e) {
        log.Failed(e);
        undo(result);
        throw;
    }

    std::vector<CParameter> values(plan.columns.size());
    std::uint64_t nRecord = 0;
    CCsvReader::CRecord record;
    std::size_t nFields = 0;  // of the first record: no record may have more
    try {
        CStmtHandle stmt;
        CheckOdbc(stmt.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
        const SQLHSTMT hstmt = stmt.Get();
        CheckOdbc(SQLPrepare(hstmt, SqlText(insert), static_cast<SQLINTEGER>(insert.size())),
                  SQL_HANDLE_STMT, hstmt, "SQLPrepare");
        const auto bind = [&](std::size_t i) {
            const CDescribed& column = described[i];
            CParameter& value = values[i];
            // A size the driver gives for a long type may be no limit at all.
            SQLULEN nSize = column.nSize;
            if (nSize == 0 || !IsShortCharType(column.nType)) {
                nSize = std::max<SQLULEN>(nSize, value.buffer.size());
            }
            CheckOdbc(SQLBindParameter(hstmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                       SQL_C_CHAR, column.nType, std::max<SQLULEN>(nSize, 1),
                                       column.nDigits, value.buffer.data(),
                                       static_cast<SQLLEN>(value.buffer.size()), &value.nIndicator),
                      SQL_HANDLE_STMT, hstmt, "SQLBindParameter");
        };
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i].buffer.resize(std::clamp<std::size_t>(described[i].nSize * 4 + 1, 64, 4096));
            bind(i);
        }

        auto lastReport = std::chrono::steady_clock::now();
        bool bFirst = true;
        while (reader.Next(record)) {
            if (bFirst) {
                bFirst = false;
                nFields = record.fields.size();
                if (plan.format.bHeader) {
                    continue;
                }
            }
            if (record.IsBlank() && nFields > 1) {
                continue;
            }
            ++nRecord;
            if (record.fields.size() > nFields) {
                result.eOutcome = EOutcome::BadFile;
                result.nRow = nRecord;
                result.nLine = record.nLine;
                result.strReason = FormatText(
                    "Line %s has %s fields, the file's first line %s; the separator or quote "
                    "character may not be the file's.",
                    {std::to_string(record.nLine), std::to_string(record.fields.size()),
                     std::to_string(nFields)});
                break;
            }
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::size_t nField = plan.columns[i].nField;
                CParameter& value = values[i];
                if (nField >= record.fields.size() ||
                    (plan.bEmptyIsNull && record.fields[nField].empty() &&
                     !record.quoted[nField])) {
                    value.nIndicator =
                        nField >= record.fields.size() && !plan.bEmptyIsNull ? 0 : SQL_NULL_DATA;
                    continue;
                }
                const std::string& text = record.fields[nField];
                if (text.size() + 1 > value.buffer.size()) {
                    value.buffer.resize(std::max(text.size() + 1, value.buffer.size() * 2));
                    bind(i);
                }
                std::memcpy(value.buffer.data(), text.data(), text.size());
                value.buffer[text.size()] = '\0';
                value.nIndicator = static_cast<SQLLEN>(text.size());
            }
            if (IsCurrentWorkCancelled()) {
                result.eOutcome = EOutcome::Cancelled;
                break;
            }
            try {
                const CCancelScope cancellable(hstmt);
                CheckOdbc(SQLExecute(hstmt), SQL_HANDLE_STMT, hstmt, "SQLExecute");
            } catch (const CDBException& e) {
                if (IsCurrentWorkCancelled() && IsCancelFailure(e)) {
                    result.eOutcome = EOutcome::Cancelled;
                    break;
                }
                result.eOutcome = EOutcome::Refused;
                result.nRow = nRecord;
                result.nLine = record.nLine;
                result.strReason = e.GetMessageText();
                if (const std::optional<std::size_t> column =
                        RefusedColumn(result.strReason, plan, described, values)) {
                    result.strColumn = plan.columns[*column].strName;
                    const CParameter& value = values[*column];
                    result.strValue =
                        value.nIndicator == SQL_NULL_DATA
                            ? std::string("NULL")
                            : "\"" +
                                  Shown(std::string(value.buffer.data(),
                                                    static_cast<std::size_t>(value.nIndicator))) +
                                  "\"";
                }
                break;
            }
            ++result.nRows;
            if ((result.nRows & 1023) == 0) {
                const auto now = std::chrono::steady_clock::now();
                if (now - lastReport > std::chrono::milliseconds(100)) {
                    lastReport = now;
                    ReportWorkProgress(reader.GetBytesRead(), reader.GetSize(),
                                       FormatText("Importing rows into %s: %s rows...",
                                                  {plan.strTable, std::to_string(result.nRows)}));
                }
            }
        }
        if (result.eOutcome == EOutcome::Imported && reader.HasFailed()) {
            result.eOutcome = EOutcome::BadFile;
            result.nRow = nRecord + 1;
            result.strReason = reader.GetError();
        }
    } catch (const CDBException& e) {
        log.Failed(e);
        undo(result);
        throw;
    }

    if (result.eOutcome != EOutcome::Imported) {
        log.Failed(result.eOutcome == EOutcome::Cancelled ? std::string("cancelled")
                                                          : result.strReason);
        undo(result);
        return result;
    }
    try {
        if (bTransaction) {
            EndTransaction(hdbc, SQL_COMMIT);
        }
    } catch (const CDBException& e) {
        log.Failed(e);
        undo(result);
        throw;
    }
    log.RowsAffected(static_cast<SQLLEN>(result.nRows));
    return result;
}

std::string CRowImporter::CResult::Message(const std::string& strTable) const {
    const auto rows = [](std::uint64_t n) {
        return std::to_string(n) + (n == 1 ? " row" : " rows");
    };
    std::string text;
    switch (eOutcome) {
        case EOutcome::Imported:
            return FormatText("%s imported into %s.", {rows(nRows), strTable});
        case EOutcome::Cancelled:
            text = "The import was cancelled.";
            break;
        case EOutcome::Refused: {
            std::string where = FormatText("Row %s (line %s of the file)",
                                           {std::to_string(nRow), std::to_string(nLine)});
            if (!strColumn.empty()) {
                where += FormatText(", column %s (%s),", {strColumn, strValue});
            }
            text = where + " was refused:\n" + strReason;
            break;
        }
        case EOutcome::BadFile:
            text = "The file could not be read to its end:\n" + strReason;
            break;
    }
    if (bRolledBack) {
        text += "\nNothing was imported";
        text += bDropped ? ": the new table was dropped again." : "; the table is as it was.";
    } else {
        text += FormatText(
            "\n%s were imported before it and stay (the data source has no "
            "transactions).",
            {rows(nRows)});
    }
    if (!strDropError.empty()) {
        text += FormatText("\nThe new table %s could not be dropped again: %s",
                           {strTable, strDropError});
    }
    return text;
}

}  // namespace kestrel
