/*
 * Moves values between a recordset's columns and the variables that hold them. Each call takes the
 * next column index from the CFieldExchange, and the operation decides whether the holder is
 * registered, filled, emptied or listed for the INSERT. DoFieldExchange must make its calls in the
 * same order for every operation, or values reach the wrong holders.
 */
#include "framework/odbc/CFieldExchange.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "framework/odbc/CLongBinary.h"
#include "framework/odbc/CMemoryException.h"
#include "framework/odbc/CRecordset.h"
#include "framework/odbc/SqlTypes.h"

namespace kestrel {

namespace {
constexpr std::size_t kMaxBoundBytes = 8192;  // larger values are completed with SQLGetData
}  // namespace

void RFX_Text(CFieldExchange* pFX, const char*, std::string& value, int nMaxLength, int, short) {
    CRecordset& rs = *pFX->m_prs;
    const std::size_t index = static_cast<std::size_t>(pFX->m_nField++);
    // The index has already moved on; a call beyond the result's columns leaves its holder
    // untouched.
    if (index >= rs.m_columns.size() || index >= rs.m_fields.size()) {
        return;
    }
    CRecordset::CColumn& column = rs.m_columns[index];
    CRecordset::CField& field = rs.m_fields[index];
    switch (pFX->m_nOperation) {
        case CFieldExchange::BindFieldToColumn: {
            field.pText = &value;
            if (IsLongType(column.info.m_nSQLType)) {
                break;  // never bound: read in full after each fetch
            }
            // Room for the declared width in the worst case of the encoding
            // (four bytes a character); a longer value is completed on fetch.
            std::size_t width =
                column.displaySize > 0 ? static_cast<std::size_t>(column.displaySize) : 0;
            if (IsCharType(column.info.m_nSQLType)) {
                width *= 4;
            } else if (column.binary) {
                width = static_cast<std::size_t>(column.info.m_nPrecision);
            }
            // With nMaxLength 255, a VARCHAR of 50 characters needs 200 bytes, so 255 wins and the
            // buffer gets 256 with the terminating zero. One of 3000 needs 12000 and is capped at
            // 8192 plus 1.
            width = std::max(width, static_cast<std::size_t>(std::max(nMaxLength, 1)));
            column.buffer.assign(std::min(width, kMaxBoundBytes) + 1, '\0');
            column.bound = true;
            break;
        }
        case CFieldExchange::Fixup:
            rs.ColumnText(column, value);
            break;
        case CFieldExchange::MarkForAddNew:
            value.clear();
            field.dirty = false;
            break;
        // An empty text is listed only if SetFieldDirty marked it, and InsertRow then sends NULL.
        // Otherwise the INSERT leaves the column out.
        case CFieldExchange::CollectForInsert:
            // The holder was emptied by AddNew: any value is a change.
            if (field.dirty || !value.empty()) {
                rs.m_insertColumns.push_back(static_cast<SQLUSMALLINT>(index));
            }
            break;
    }
}

void RFX_LongBinary(CFieldExchange* pFX, const char*, CLongBinary& value) {
    CRecordset& rs = *pFX->m_prs;
    const std::size_t index = static_cast<std::size_t>(pFX->m_nField++);
    if (index >= rs.m_columns.size() || index >= rs.m_fields.size()) {
        return;
    }
    CRecordset::CColumn& column = rs.m_columns[index];
    CRecordset::CField& field = rs.m_fields[index];
    switch (pFX->m_nOperation) {
        // No buffer is bound, so ReadRow reads the column in full before Fixup asks for it.
        case CFieldExchange::BindFieldToColumn:
            field.pLong = &value;
            break;
        case CFieldExchange::Fixup: {
            std::size_t length = 0;
            // These are the bytes as read: a binary column is not turned into hexadecimal digits
            // as in RFX_Text.
            const char* data = rs.ColumnValue(column, length);
            // The extra byte holds a closing zero that m_dwDataLength does not count. If the
            // allocation fails, the holder still has its former block.
            std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[length + 1]);
            if (!block) {
                throw CMemoryException();
            }
            std::memcpy(block.get(), data, length);
            block[length] = 0;
            value.m_hData = std::move(block);
            value.m_dwDataLength = static_cast<std::uint32_t>(length);
            break;
        }
        case CFieldExchange::MarkForAddNew:
            // The block itself stays; a length of 0 is what makes InsertRow send NULL.
            value.m_dwDataLength = 0;
            field.dirty = false;
            break;
        case CFieldExchange::CollectForInsert:
            // Unlike a text, a newly filled block is not noticed by itself: without SetFieldDirty
            // it is not inserted.
            if (field.dirty) {
                rs.m_insertColumns.push_back(static_cast<SQLUSMALLINT>(index));
            }
            break;
    }
}

}  // namespace kestrel
