#include "db/CGenRecordset.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <cwchar>
#include <limits>
#include <new>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/CMemoryException.h"
#include "framework/odbc/CNotSupportedException.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

bool IsLongColumn(SQLSMALLINT nSQLType) {
    return nSQLType == SQL_LONGVARBINARY || nSQLType == SQL_LONGVARCHAR;
}

// What is left of a statement for GetDefaultSQL: no line feeds or tabs, runs of
// blanks shrunk to one, and the text after the first "FROM " (any case); a text
// without one keeps only its last five characters.
std::string ReduceStatement(std::string_view statement) {
    std::string text;
    text.reserve(statement.size());
    for (const char c : statement) {
        if (c == '\n' || c == '\t') {
            continue;
        }
        if (c == ' ' && !text.empty() && text.back() == ' ') {
            continue;
        }
        text.push_back(c);
    }
    std::string_view rest = text;
    std::size_t nChars = CharCount(rest);
    while (nChars > 5 && !StartsWithNoCase(rest, "FROM ")) {
        rest.remove_prefix(LeftChars(rest, 1).size());
        --nChars;
    }
    if (nChars > 5) {
        rest.remove_prefix(LeftChars(rest, 5).size());
    }
    return std::string(rest);
}

}  // namespace

bool CGenRecordset::Open(unsigned nOpenType, const char* lpszSQL, unsigned dwOptions) {
    if (lpszSQL != nullptr) {
        m_strDefaultSQL = ReduceStatement(lpszSQL);
    }
    return CRecordset::Open(nOpenType, lpszSQL, dwOptions);
}

std::string CGenRecordset::GetDefaultConnect() {
    return "ODBC;DSN=" + m_strDSN;
}

std::string CGenRecordset::GetDefaultSQL() {
    return m_strDefaultSQL;
}

void CGenRecordset::PreBindFields() {
    m_bLongBinaryColumns = false;
    const short nColumns = GetODBCFieldCount();
    // Sized once here: the holders' addresses are what the columns are bound to.
    m_aValues.clear();
    m_aLengths.clear();
    m_aValues.reserve(static_cast<std::size_t>(nColumns));
    m_aLengths.reserve(static_cast<std::size_t>(nColumns));
    for (short i = 0; i < nColumns; ++i) {
        ++m_nFields;
        const CODBCFieldInfo& info = GetFieldInfo(i);
        if (IsLongColumn(info.m_nSQLType)) {
            m_aValues.emplace_back(std::in_place_type<CLongBinary>);
            m_aLengths.push_back(255);
            m_bLongBinaryColumns = true;
        } else if (info.m_nSQLType == SQL_CHAR || info.m_nSQLType == SQL_VARCHAR) {
            m_aValues.emplace_back(std::in_place_type<std::string>);
            m_aLengths.push_back(static_cast<std::uint16_t>(info.m_nPrecision & 0xFFFF));
        } else {
            m_aValues.emplace_back(std::in_place_type<std::string>);
            m_aLengths.push_back(255);
        }
    }
    CRecordset::PreBindFields();
}

void CGenRecordset::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    // Runs for every fetched row: the holder's kind says how the column travels.
    const std::size_t nColumns = m_aValues.size();
    for (std::size_t i = 0; i < nColumns; ++i) {
        const char* szName = GetFieldInfo(static_cast<short>(i)).m_strName.c_str();
        CFieldValue& value = m_aValues[i];
        if (CLongBinary* pLong = std::get_if<CLongBinary>(&value)) {
            RFX_LongBinary(pFX, szName, *pLong);
        } else {
            std::string& text = *std::get_if<std::string>(&value);
            // Trailing blanks do not go into a new row; on Fixup the holder is overwritten anyway.
            if (pFX->m_nOperation == CFieldExchange::CollectForInsert) {
                TrimRight(text);
            }
            RFX_Text(pFX, szName, text, m_aLengths[i], SQL_VARCHAR, 0);
        }
    }
}

CGenRecordset::CFieldValue& CGenRecordset::Value(int nIndex) {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_aValues.size()) {
        throw CDBException(SQL_ERROR, "Invalid column index.");
    }
    return m_aValues[static_cast<std::size_t>(nIndex)];
}

void CGenRecordset::SetFieldValue(int nIndex, const std::string& strValue) {
    CFieldValue& value = Value(nIndex);
    if (std::holds_alternative<CLongBinary>(value)) {
        SetLongBinaryValue(nIndex, strValue);
    } else {
        // No dirty mark: Update inserts any text that is not empty.
        std::get<std::string>(value) = strValue;
    }
}

void CGenRecordset::SetLongBinaryValue(int nIndex, const std::string& strValue) {
    CLongBinary* pLong = std::get_if<CLongBinary>(&Value(nIndex));
    if (pLong == nullptr) {
        throw CNotSupportedException();
    }
    const std::size_t n = strValue.size();
    if (n >= std::numeric_limits<std::uint32_t>::max()) {
        throw CMemoryException();
    }
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[n + 1]);
    if (!block) {
        throw CMemoryException();  // the holder keeps its value
    }
    std::memcpy(block.get(), strValue.c_str(), n + 1);
    pLong->m_hData = std::move(block);
    pLong->m_dwDataLength = static_cast<std::uint32_t>(n);
    // Long values are not compared with a copy: mark the change.
    SetFieldDirty(pLong);
}

}  // namespace kestrel
