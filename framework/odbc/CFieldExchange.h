#pragma once
// The context in which a recordset exchanges its fields with their holders.
// A recordset's DoFieldExchange calls RFX_Text or RFX_LongBinary once per
// result column, in column order; what happens depends on the operation.

#include <sql.h>

#include <string>

namespace kestrel {

class CRecordset;
class CLongBinary;

class CFieldExchange {
public:
    enum Operation {
        BindFieldToColumn,  // after the statement ran: bind each column to its holder
        Fixup,              // after each fetch: the holders take the row's values
        MarkForAddNew,      // AddNew: holders NULL, nothing dirty
        CollectForInsert,   // Update: changed fields become the insert's values
    };
    enum FieldType { noFieldType = -1, outputColumn = 0 };

    CFieldExchange(Operation nOperation, CRecordset* prs) : m_nOperation(nOperation), m_prs(prs) {}

    // Every exchanged field is an output column: nothing to record.
    void SetFieldType(int) {}

    const Operation m_nOperation;
    CRecordset* const m_prs;
    int m_nField = 0;  // result column of the next exchange call (0-based)
};

// Exchanges a column as text: bound as characters with room for nMaxLength
// bytes (longer values are completed, never cut); NULL reads as empty text.
void RFX_Text(CFieldExchange* pFX, const char* szName, std::string& value, int nMaxLength = 255,
              int nColumnType = SQL_VARCHAR, short nScale = 0);

// Exchanges a long column: after a fetch the block holds the value as the driver
// converts it to characters; on insert, m_dwDataLength bytes of the block go.
void RFX_LongBinary(CFieldExchange* pFX, const char* szName, CLongBinary& value);

}  // namespace kestrel
