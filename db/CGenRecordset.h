#pragma once
// A recordset over any SELECT statement, whose columns are learned when the
// statement has run: one value holder per result column (text, or a long-binary
// holder for LONGVARCHAR and LONGVARBINARY columns), bound at run time.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/odbc/CLongBinary.h"
#include "framework/odbc/CRecordset.h"

namespace kestrel {

class CKeyPages;

class CGenRecordset : public CRecordset {
public:
    // A text holder or a long-binary holder.
    using CFieldValue = std::variant<std::string, CLongBinary>;

    explicit CGenRecordset(CDatabase* pDatabase) : CRecordset(pDatabase) {}
    explicit CGenRecordset(std::shared_ptr<CConnection> pConnection)
        : CRecordset(std::move(pConnection)) {}

    // Keeps a reduced copy of the statement (the text after its first "FROM ")
    // in m_strDefaultSQL, then runs the statement exactly as given.
    bool Open(unsigned nOpenType = useDefaultType, const char* lpszSQL = nullptr,
              unsigned dwOptions = none) override;
    std::string GetDefaultConnect() override;
    std::string GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;
    void PreBindFields() override;

    // Puts a value into the holder of result column nIndex (0-based).
    void SetFieldValue(int nIndex, const std::string& strValue);
    // For long columns: the text's bytes and a terminating zero in a new block;
    // the field is marked changed. CMemoryException when no block can be had.
    void SetLongBinaryValue(int nIndex, const std::string& strValue);

    // The holders, one per result column, and each column's maximum text length.
    const std::vector<CFieldValue>& GetValues() const { return m_aValues; }
    const std::vector<std::uint16_t>& GetLengths() const { return m_aLengths; }
    // The data source of the default connect string.
    void SetDSN(std::string strDSN) { m_strDSN = std::move(strDSN); }
    // The pages by key the listing reads after these rows (nullptr: the rows
    // are the whole result; see CKeyPages).
    const std::shared_ptr<const CKeyPages>& GetKeyPages() const { return m_pKeyPages; }
    void SetKeyPages(std::shared_ptr<const CKeyPages> pPages) { m_pKeyPages = std::move(pPages); }

private:
    CFieldValue& Value(int nIndex);

    std::string m_strDefaultSQL;
    std::string m_strDSN;
    // One holder per result column; the vector is sized once per binding, so the
    // addresses the recordset binds stay put.
    std::vector<CFieldValue> m_aValues;
    std::vector<std::uint16_t> m_aLengths;  // maximum text length per column
    // Set when the rows are a table's first page by key: the listing reads the
    // next pages (see CKeyPages).
    std::shared_ptr<const CKeyPages> m_pKeyPages;
};

}  // namespace kestrel
