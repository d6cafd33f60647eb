#pragma once
// What list and combo boxes share: where a sorted box puts a new entry, and the
// search for an entry that starts after a given one and wraps round. Entries
// are compared case-insensitively, multibyte-aware. textAt(i) gives entry i.

#include <string>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

// After every entry that compares equal or less, so equal names keep their
// order of arrival.
template <class TextAt>
int SortedPosition(int nCount, const TextAt& textAt, const std::string& text) {
    int low = 0;
    int high = nCount;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (CompareNoCase(textAt(mid), text) <= 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

// The first entry after nStartAfter (to the end, then from the top back to
// nStartAfter itself; -1 or a bad index searches all from the top) that begins
// with text, or equals it when bExact; -1 when none does.
template <class TextAt>
int FindEntry(int nCount, int nStartAfter, const TextAt& textAt, const std::string& text,
              bool bExact) {
    if (nCount == 0) {
        return -1;
    }
    const int start = (nStartAfter < 0 || nStartAfter >= nCount) ? 0 : nStartAfter + 1;
    for (int step = 0; step < nCount; ++step) {
        const int i = (start + step) % nCount;
        const std::string entry = textAt(i);
        if (bExact ? EqualsNoCase(entry, text) : StartsWithNoCase(entry, text)) {
            return i;
        }
    }
    return -1;
}

}  // namespace kestrel
