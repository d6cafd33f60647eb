#include "data/RowOrder.h"

#include <langinfo.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <cwctype>
#include <string_view>

#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// A number written as the drivers write exact numbers: an optional sign,
// digits, and a point with digits. Leading zeros of the whole part and
// trailing zeros of the fraction are dropped.
struct CDecimal {
    bool bNegative = false;
    std::string_view whole;
    std::string_view fraction;
};

bool ParseDecimal(std::string_view text, CDecimal& number) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        number.bNegative = text[i] == '-';
        ++i;
    }
    const std::size_t wholeStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        ++i;
    }
    number.whole = text.substr(wholeStart, i - wholeStart);
    number.fraction = {};
    if (i < text.size() && text[i] == '.') {
        const std::size_t fractionStart = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        number.fraction = text.substr(fractionStart, i - fractionStart);
    }
    if (i != text.size() || (number.whole.empty() && number.fraction.empty())) {
        return false;
    }
    while (!number.whole.empty() && number.whole.front() == '0') {
        number.whole.remove_prefix(1);
    }
    while (!number.fraction.empty() && number.fraction.back() == '0') {
        number.fraction.remove_suffix(1);
    }
    if (number.whole.empty() && number.fraction.empty()) {
        number.bNegative = false;  // -0 is 0
    }
    return true;
}

int CompareDecimals(const CDecimal& a, const CDecimal& b) {
    if (a.bNegative != b.bNegative) {
        return a.bNegative ? -1 : 1;
    }
    int magnitude = 0;
    if (a.whole.size() != b.whole.size()) {
        magnitude = a.whole.size() < b.whole.size() ? -1 : 1;
    } else if (const int whole = a.whole.compare(b.whole); whole != 0) {
        magnitude = whole;
    } else {
        magnitude = a.fraction.compare(b.fraction);  // no trailing zeros: as digits
    }
    return a.bNegative ? -magnitude : magnitude;
}

int Sign(int n) {
    return (n > 0) - (n < 0);
}

}  // namespace

// A byte below 0x80 is a character of its own in UTF-8; a Turkish locale
// does not fold the ASCII letters plainly.
bool AsciiFoldsPlainly() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        return false;
    }
    for (wint_t c = 0; c < 0x80; ++c) {
        const wint_t plain = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        if (std::towlower(c) != plain) {
            return false;
        }
    }
    return true;
}

namespace {

// CompareNoCase, faster while both texts are ASCII: folded bytes, and the
// locale's way from the first character that is not.
int CompareLetters(std::string_view a, std::string_view b, bool bAsciiFast) {
    if (!bAsciiFast) {
        return CompareNoCase(a, b);
    }
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if ((x | y) >= 0x80) {
            return CompareNoCase(a.substr(i), b.substr(i));
        }
        if (x != y) {
            x = x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x - 'A' + 'a') : x;
            y = y >= 'A' && y <= 'Z' ? static_cast<unsigned char>(y - 'A' + 'a') : y;
            if (x != y) {
                return x < y ? -1 : 1;
            }
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// By number where both read as one, else as texts.
int CompareSortValues(SortKind kind, std::string_view a, std::string_view b, bool bAsciiFast) {
    if (kind == SortKind::Decimal) {
        CDecimal x;
        CDecimal y;
        if (ParseDecimal(a, x) && ParseDecimal(b, y)) {
            return Sign(CompareDecimals(x, y));
        }
    } else if (kind == SortKind::Float) {
        double x = 0;
        double y = 0;
        const auto rx = std::from_chars(a.data(), a.data() + a.size(), x);
        const auto ry = std::from_chars(b.data(), b.data() + b.size(), y);
        if (rx.ec == std::errc() && ry.ec == std::errc() && rx.ptr == a.data() + a.size() &&
            ry.ptr == b.data() + b.size()) {
            return (x > y) - (x < y);
        }
    }
    if (const int letters = CompareLetters(a, b, bAsciiFast); letters != 0) {
        return Sign(letters);
    }
    return Sign(a.compare(b));
}

SortKind SortKindOf(SQLSMALLINT nSQLType) {
    if (nSQLType == SQL_BIT || IsExactNumberType(nSQLType)) {
        return SortKind::Decimal;
    }
    // Dates and times in their standard form sort as text.
    return IsFloatType(nSQLType) ? SortKind::Float : SortKind::Text;
}

std::vector<std::uint32_t> MakeOrder(const CRowStore& store, std::size_t nRows, int nColumn,
                                     SortKind kind, bool bDescending,
                                     const std::atomic<bool>* pCancel) {
    std::vector<std::uint32_t> rows(nRows);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        rows[r] = static_cast<std::uint32_t>(r);
    }
    return MakeOrder(store, std::move(rows), nColumn, kind, bDescending, pCancel);
}

std::vector<std::uint32_t> MakeOrder(const CRowStore& store, std::vector<std::uint32_t> rows,
                                     int nColumn, SortKind kind, bool bDescending,
                                     const std::atomic<bool>* pCancel) {
    const auto cancelled = [pCancel] {
        return pCancel != nullptr && pCancel->load(std::memory_order_relaxed);
    };
    // The column's values once (views into the store; NULL as a view of
    // nothing), so each comparison is two lookups.
    std::vector<std::string_view> values(rows.size());
    for (std::size_t r = 0; r < values.size(); ++r) {
        bool bNull = false;
        const std::string_view text = store.GetCell(rows[r], nColumn, &bNull);
        values[r] =
            bNull ? std::string_view() : (text.data() != nullptr ? text : std::string_view("", 0));
        if ((r & 0xFFFF) == 0 && cancelled()) {
            throw CSortCancelled();
        }
    }
    std::vector<std::uint32_t> order(values.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
        order[r] = static_cast<std::uint32_t>(r);
    }
    const bool bAsciiFast = kind == SortKind::Text && AsciiFoldsPlainly();
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        if (cancelled()) {
            throw CSortCancelled();
        }
        const std::string_view x = values[a];
        const std::string_view y = values[b];
        if (x.data() == nullptr || y.data() == nullptr) {
            return x.data() == nullptr && y.data() != nullptr;  // NULL first
        }
        return CompareSortValues(kind, x, y, bAsciiFast) < 0;
    };
    if (bDescending) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return less(b, a); });
    } else {
        std::stable_sort(order.begin(), order.end(), less);
    }
    // Positions among the rows given, back to stored rows.
    for (std::uint32_t& position : order) {
        position = rows[position];
    }
    return order;
}

}  // namespace kestrel
