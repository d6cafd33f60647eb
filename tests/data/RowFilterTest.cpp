// What the filter line and Find match where the rows are, outside ASCII too:
// the LIKE pattern a box's text makes, a pattern's one character that takes
// several bytes, case folded by the locale, and Find's bytes with and without
// case.

#include <gtest/gtest.h>

#include "data/RowFilter.h"
#include "data/TextMatch.h"

using namespace kestrel;

namespace {

TEST(RowFilter, PatternsAndTextsMatchWithCaseFoldedByTheLocale) {
    // The pattern a text makes: its own %, _ and ! escaped; * and ? wildcards.
    const struct {
        const char* typed;
        const char* pattern;
    } patterns[] = {
        {"50%", "%50!%%"},  {"a_b", "%a!_b%"},  {"hi!", "%hi!!%"}, {"Ber*", "Ber%"},
        {"?b*\\*", "_b%*"}, {"x\\?y", "%x?y%"}, {"\\", "%\\%"},    {"*100!%", "%100!!!%"},
    };
    for (const auto& p : patterns) {
        EXPECT_EQ(LikePatternOf(p.typed), p.pattern) << p.typed;
    }

    const struct {
        const char* typed;
        const char* text;
        bool bMatches;
    } likes[] = {
        {"øster", "\xC3\x98ster", true},  // Ø folded to ø
        {"?degård",
         "\xC3\x98"
         "deg\xC3\xA5rd",
         true},  // ? is one character of two bytes
        {"??degård",
         "\xC3\x98"
         "deg\xC3\xA5rd",
         false},
        {"*GÅRD",
         "\xC3\x98"
         "deg\xC3\xA5rd",
         true},
        {"a_b", "aXb", false},
        {"a?b", "aXb", true},
        {"50%", "50 percent", false},
        {"50%", "it is 50% off", true},
        {"*off", "50% off", true},
        {"*off", "50% offer", false},
        {"a*b*c", "a-b-b-c", true},
        {"a*b*c", "a-c-b", false},
    };
    for (const auto& l : likes) {
        const CLikePattern pattern(LikePatternOf(l.typed), kLikeEscape);
        EXPECT_EQ(pattern.Matches(l.text), l.bMatches) << l.typed << " / " << l.text;
    }

    const struct {
        const char* needle;
        bool bMatchCase;
        const char* text;
        bool bFound;
    } finds[] = {
        {"berg", false, "Bergen", true},
        {"berg", true, "Bergen", false},
        {"BERG", false,
         "\xC3\x98"
         "deg\xC3\xA5rd berg",
         true},  // past bytes outside ASCII
        {"ÅRD", false,
         "\xC3\x98"
         "deg\xC3\xA5rd",
         true},
        {"ÅRD", true,
         "\xC3\x98"
         "deg\xC3\xA5rd",
         false},
        {"", false, "anything", false},
        {"long needle", false, "short", false},
    };
    for (const auto& f : finds) {
        EXPECT_EQ(CTextFinder(f.needle, f.bMatchCase).Matches(f.text), f.bFound)
            << f.needle << " / " << f.text;
    }
}

}  // namespace
