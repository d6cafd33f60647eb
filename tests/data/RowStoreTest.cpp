// The compact store of the Data page's cell texts.

#include <gtest/gtest.h>

#include <string>

#include "data/CRowStore.h"

using namespace kestrel;

TEST(RowStore, KeepsEveryCellWhateverItsSize) {
    CRowStore store;
    store.SetColumnCount(3);
    // Empty cells, lengths that need several length bytes, rows that do not fit
    // the rest of a block, and a row larger than any block.
    const std::vector<std::size_t> sizes = {0, 1, 127, 128, 300, 16383, 16384, 70000, 2000000};
    std::size_t textBytes = 0;
    for (std::size_t r = 0; r < 200; ++r) {
        for (int c = 0; c < 3; ++c) {
            const std::size_t size = sizes[(r * 3 + static_cast<std::size_t>(c)) % sizes.size()];
            store.AddCell(std::string(size, static_cast<char>('a' + c)));
            textBytes += size;
        }
        store.EndRow();
    }
    ASSERT_EQ(store.GetRowCount(), 200u);
    EXPECT_EQ(store.GetTextBytes(), textBytes);
    for (std::size_t r = 0; r < 200; ++r) {
        for (int c = 0; c < 3; ++c) {
            const std::size_t size = sizes[(r * 3 + static_cast<std::size_t>(c)) % sizes.size()];
            ASSERT_EQ(store.GetCell(r, c), std::string(size, static_cast<char>('a' + c)))
                << r << "," << c;
        }
    }
    // Out of range reads as empty; a short row is completed, extra cells dropped.
    EXPECT_EQ(store.GetCell(200, 0), "");
    EXPECT_EQ(store.GetCell(0, 3), "");
    store.AddCell("only");
    store.EndRow();
    store.AddCell("1");
    store.AddCell("2");
    store.AddCell("3");
    store.AddCell("4");
    store.EndRow();
    EXPECT_EQ(store.GetCell(200, 0), "only");
    EXPECT_EQ(store.GetCell(200, 2), "");
    EXPECT_EQ(store.GetCell(201, 2), "3");

    // NULL is kept apart from the empty text.
    bool bNull = true;
    store.AddNullCell();
    store.AddCell("");
    store.AddCell("x");
    store.EndRow();
    EXPECT_EQ(store.GetCell(202, 0, &bNull), "");
    EXPECT_TRUE(bNull);
    EXPECT_EQ(store.GetCell(202, 1, &bNull), "");
    EXPECT_FALSE(bNull);
    EXPECT_EQ(store.GetCell(202, 2, &bNull), "x");
    EXPECT_FALSE(bNull);

    store.Clear();
    EXPECT_EQ(store.GetRowCount(), 0u);
    EXPECT_EQ(store.GetMemoryBytes(), 0u);
    EXPECT_EQ(store.GetColumnCount(), 3);
}

TEST(RowStore, AMillionShortRowsCostLittleMoreThanTheirText) {
    CRowStore store;
    store.SetColumnCount(6);
    for (int r = 0; r < 1000000; ++r) {
        const std::string n = std::to_string(r);
        store.AddCell(n);
        store.AddCell("name " + n);
        store.AddCell("city " + std::to_string(r % 1000));
        store.AddCell(std::to_string(r % 97));
        store.AddCell(std::to_string(r * 0.25));
        store.AddCell("a note of some length for row " + n);
        store.EndRow();
    }
    EXPECT_EQ(store.GetCell(999999, 1), "name 999999");
    // Text, one length byte a cell, eight bytes a row and some slack.
    EXPECT_LT(store.GetMemoryBytes(), store.GetTextBytes() * 13 / 10);
}
