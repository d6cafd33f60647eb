/*
 * Picks a column type for values that come as text. Add finds the kind of each value and widens
 * the column's kind until it holds them all, keeping the greatest length and the greatest counts
 * of digits before and after the point. Choose then looks through the data source's type list for
 * that kind and returns a type name, with a size where one is needed. It judges only by the values
 * added so far, and a single later value can change the answer.
 */
#include "data/CColumnGuess.h"

#include <sqlext.h>

#include <algorithm>
#include <initializer_list>

#include "db/CTypeList.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

using EKind = CColumnGuess::EKind;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the whole run of digits from i. An i at or past the end gives 0, so callers need
// no bounds check of their own.
std::size_t Digits(std::string_view text, std::size_t i) {
    std::size_t n = 0;
    while (i + n < text.size() && IsDigit(text[i + n])) {
        ++n;
    }
    return n;
}

// "YYYY-MM-DD" at the start of text, its month and day in range.
bool IsDateAt(std::string_view text) {
    // The length is tested first because the dashes are read by index. Digits counts the full run,
    // so "2024-01-155" fails: its day has three digits.
    if (text.size() < 10 || Digits(text, 0) != 4 || text[4] != '-' || Digits(text, 5) != 2 ||
        text[7] != '-' || Digits(text, 8) != 2) {
        return false;
    }
    const int nMonth = (text[5] - '0') * 10 + (text[6] - '0');
    const int nDay = (text[8] - '0') * 10 + (text[9] - '0');
    return nMonth >= 1 && nMonth <= 12 && nDay >= 1 && nDay <= 31;
}

// "HH:MM", "HH:MM:SS" or "HH:MM:SS.ffffff".
bool IsTime(std::string_view text) {
    if (text.size() < 5 || Digits(text, 0) != 2 || text[2] != ':' || Digits(text, 3) != 2) {
        return false;
    }
    if (text.size() == 5) {
        return true;
    }
    if (text[5] != ':' || Digits(text, 6) != 2) {
        return false;
    }
    if (text.size() == 8) {
        return true;
    }
    // The text is longer than 8 here, so index 8 can be read. For "12:30:45.123" the fraction has
    // 3 digits and 9 + 3 is the full length of 12; anything after the fraction breaks that sum.
    const std::size_t nFraction = Digits(text, 9);
    return text[8] == '.' && nFraction >= 1 && nFraction <= 6 && 9 + nFraction == text.size();
}

// The kind of one value, with its decimal digits.
EKind KindOf(std::string_view text, int& nIntegerDigits, int& nScale) {
    // An empty value is text, and one of them turns a column of numbers into text.
    if (text.empty()) {
        return EKind::Text;
    }
    if (IsDateAt(text)) {
        if (text.size() == 10) {
            return EKind::Date;
        }
        // The text has at least 11 characters here. With exactly 11 the rest is empty, which
        // IsTime refuses.
        if ((text[10] == ' ' || text[10] == 'T') && IsTime(text.substr(11))) {
            return EKind::Timestamp;
        }
        return EKind::Text;
    }
    std::size_t i = text[0] == '-' ? 1 : 0;
    // Only a minus counts as a sign, and a digit must follow: "+5" and ".5" are text, "0.5" is a
    // number.
    const std::size_t nWhole = Digits(text, i);
    // A leading zero ("007") is kept only by text.
    if (nWhole == 0 || (nWhole > 1 && text[i] == '0')) {
        return EKind::Text;
    }
    i += nWhole;
    if (i == text.size()) {
        // Any 18 digits fit a long long, so stoll below cannot overflow; longer numbers become
        // Double.
        if (nWhole > 18) {
            return EKind::Double;
        }
        const long long n = std::stoll(std::string(text));
        // Kept for whole numbers too, since a later value with a fraction makes the column decimal
        // and these digits then need room.
        nIntegerDigits = static_cast<int>(nWhole);
        return n >= -2147483648LL && n <= 2147483647LL ? EKind::Integer : EKind::BigInteger;
    }
    std::size_t nFraction = 0;
    if (text[i] == '.') {
        nFraction = Digits(text, i + 1);
        if (nFraction == 0) {
            return EKind::Text;
        }
        i += 1 + nFraction;
    }
    // A text that ends here has a fraction, as whole numbers returned above: "12.50" gives 2 whole
    // digits and a scale of 2.
    if (i == text.size()) {
        nIntegerDigits = static_cast<int>(nWhole);
        nScale = static_cast<int>(nFraction);
        return EKind::Decimal;
    }
    // "1.5e-3" is a Double; "1e" and "1e5x" fall through to text.
    if (text[i] == 'e' || text[i] == 'E') {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
            ++i;
        }
        const std::size_t nExponent = Digits(text, i);
        if (nExponent > 0 && i + nExponent == text.size()) {
            return EKind::Double;
        }
    }
    return EKind::Text;
}

bool IsNumber(EKind eKind) {
    return eKind == EKind::Integer || eKind == EKind::BigInteger || eKind == EKind::Decimal ||
           eKind == EKind::Double;
}

// The kind that holds the values of two.
EKind Join(EKind a, EKind b) {
    if (a == EKind::None || a == b) {
        return b;
    }
    if (IsNumber(a) && IsNumber(b)) {
        // Takes the kind declared later in EKind, so the number kinds must stay declared there
        // from narrowest to widest.
        return std::max(a, b);
    }
    if ((a == EKind::Date || a == EKind::Timestamp) &&
        (b == EKind::Date || b == EKind::Timestamp)) {
        return EKind::Timestamp;
    }
    // Text is final: once a column is text, no further value changes its kind.
    return EKind::Text;
}

// The first type of the list of one of these SQL types; with a name of
// `names`, where one has it. A type that numbers its rows itself (PostgreSQL's
// serial) only where no other will do: MariaDB's driver says so of every
// integer type, since each may be made AUTO_INCREMENT.
const CTypeInfo* FindType(const CTypeList& types, std::initializer_list<int> dataTypes,
                          std::initializer_list<const char*> names = {}) {
    for (const bool bAutoToo : {false, true}) {
        const CTypeInfo* pFirst = nullptr;
        // The SQL types are tried in order of preference. Without names the first one that has a
        // match ends the search; with names all of them are searched for a named type before the
        // first match is used. Among the names there is no preference: the first type in the list
        // that bears one of them wins.
        for (const int nDataType : dataTypes) {
            for (const CTypeInfo& type : types.GetTypes()) {
                if (type.m_nDataType != nDataType || (type.m_nAutoUniqueValue != 0 && !bAutoToo)) {
                    continue;
                }
                for (const char* lpszName : names) {
                    if (EqualsNoCase(type.m_strTypeName, lpszName)) {
                        return &type;
                    }
                }
                if (pFirst == nullptr) {
                    pFirst = &type;
                }
            }
            if (pFirst != nullptr && names.size() == 0) {
                return pFirst;
            }
        }
        if (pFirst != nullptr) {
            return pFirst;
        }
    }
    return nullptr;
}

}  // namespace

void CColumnGuess::Add(std::string_view value) {
    ++m_nValues;
    // The reader's text is UTF-8: every byte but a continuation byte begins a character.
    std::size_t nChars = 0;
    for (const char c : value) {
        nChars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    m_nMaxLength = std::max(m_nMaxLength, nChars);
    int nIntegerDigits = 0;
    int nScale = 0;
    const EKind eKind = KindOf(value, nIntegerDigits, nScale);
    m_eKind = Join(m_eKind, eKind);
    // The two maxima may come from different values: 123.4 and 5.678 give 3 and 3, hence a
    // precision of 6 and a scale of 3, which holds both.
    m_nIntegerDigits = std::max(m_nIntegerDigits, nIntegerDigits);
    m_nScale = std::max(m_nScale, nScale);
}

CColumnGuess::CType CColumnGuess::Choose(const CTypeList& types) const {
    // A type that was not found becomes an empty CType. Numbers and dates do not fall back to
    // text.
    const auto shown = [](const CTypeInfo* pType, std::string size = {}) {
        return pType != nullptr ? CType{pType->m_strLocalTypeName, std::move(size)} : CType{};
    };
    switch (m_eKind) {
        case EKind::Integer:
            return shown(FindType(types, {SQL_INTEGER, SQL_BIGINT}));
        case EKind::BigInteger:
            return shown(FindType(types, {SQL_BIGINT}));
        case EKind::Decimal: {
            const int nPrecision = m_nIntegerDigits + m_nScale;
            const CTypeInfo* pDecimal = FindType(types, {SQL_DECIMAL, SQL_NUMERIC});
            // Decimal is used only if the type takes parameters and the precision fits, a column
            // size of 0 or less setting no limit. With a column size of 38, a precision of 40 goes
            // to a floating type instead.
            if (pDecimal != nullptr && !pDecimal->m_strCreateParams.empty() &&
                (pDecimal->m_nColumnSize <= 0 || nPrecision <= pDecimal->m_nColumnSize)) {
                return shown(pDecimal, std::to_string(std::max(nPrecision, 1)) + "," +
                                           std::to_string(m_nScale));
            }
            return shown(FindType(types, {SQL_DOUBLE, SQL_FLOAT, SQL_REAL}));
        }
        case EKind::Double:
            return shown(FindType(types, {SQL_DOUBLE, SQL_FLOAT, SQL_REAL}));
        case EKind::Date:
            return shown(FindType(types, {SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP}));
        case EKind::Timestamp:
            // A time of day without a zone: MariaDB's DATETIME (its TIMESTAMP
            // ends in 2038), PostgreSQL's plain timestamp.
            return shown(FindType(types, {SQL_TYPE_TIMESTAMP}, {"datetime", "timestamp"}));
        case EKind::None:
        case EKind::Text:
            break;
    }
    // Text: a VARCHAR a little longer than the longest value, else long text.
    const std::size_t nLength =
        m_eKind == EKind::None ? 255 : std::max<std::size_t>(m_nMaxLength, 1);
    const CTypeInfo* pVarchar = FindType(types, {SQL_VARCHAR, SQL_WVARCHAR});
    if (pVarchar != nullptr) {
        // The first step that holds the longest value and fits the type: 60 characters give 100.
        // For 5000 characters and a column size of 4000 no step fits, and long text is tried next.
        for (const std::size_t nSize : {10, 20, 50, 100, 255, 500, 1000, 2000, 4000, 8000}) {
            if (nSize >= nLength && (pVarchar->m_nColumnSize <= 0 ||
                                     nSize <= static_cast<std::size_t>(pVarchar->m_nColumnSize))) {
                return shown(pVarchar, std::to_string(nSize));
            }
        }
    }
    if (const CTypeInfo* pLong = FindType(types, {SQL_LONGVARCHAR, SQL_WLONGVARCHAR}, {"text"})) {
        return shown(pLong);
    }
    // Without a long text type the VARCHAR gets the exact length, 9000 for 9000 characters.
    return pVarchar != nullptr ? shown(pVarchar, std::to_string(nLength)) : CType{};
}

}  // namespace kestrel
