#pragma once
// What the values of one column of a CSV file are, from those seen so far,
// and which of the data source's types holds them: whole numbers (32 or 64
// bits), decimals (their digits before and after the point), floating-point
// numbers, dates, timestamps, or text (its longest value). Numbers written
// with leading zeros ("007", postcodes) are text: a number would lose the
// zeros. Qt-free.

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel {

class CTypeList;

class CColumnGuess {
public:
    enum class EKind { None, Integer, BigInteger, Decimal, Double, Date, Timestamp, Text };

    // One value of the column (a NULL is not a value).
    void Add(std::string_view value);

    EKind GetKind() const { return m_eKind; }
    std::size_t GetValues() const { return m_nValues; }
    // The longest value, in characters.
    std::size_t GetMaxLength() const { return m_nMaxLength; }

    // The type that holds the values: its name as the type list shows it and
    // the size to give it ("" for none, "40", "12,2"). Nothing (empty names)
    // when the type list has no type for them at all.
    struct CType {
        std::string strType;
        std::string strSize;
    };
    CType Choose(const CTypeList& types) const;

private:
    EKind m_eKind = EKind::None;
    std::size_t m_nValues = 0;
    std::size_t m_nMaxLength = 0;
    int m_nIntegerDigits = 0;  // of the decimals
    int m_nScale = 0;
};

}  // namespace kestrel
