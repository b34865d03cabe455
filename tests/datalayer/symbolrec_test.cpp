/*
 * Pins the symbol hash to hand-worked values, including negative bytes and 32-bit wrap, and checks
 * that a record carries the hash of its own symbol.
 */
#include "datalayer/symbolrec.h"

#include <gtest/gtest.h>

using namespace halv;

TEST(SymbolRec, HashRunsFromTheLastCharacterWithSignedBytes)
{
    // For "AB" the B goes in first: 66 * 33 + 65 = 2243. "\xFF" stands apart from "A" because the
    // hex escape would otherwise take the A as another digit.
    const std::pair<std::string, uint32_t> cases[] = {
        {"", 0u},
        {"A", 65u},
        {"AB", 66u * 33u + 65u},
        {"BA", 65u * 33u + 66u},
        {"IBM", (77u * 33u + 66u) * 33u + 73u},
        {"\xE9", 0xFFFFFFE9u},                 // -23
        {"A\xE9", uint32_t(-23 * 33 + 65)},
        {"\xFF" "A", 65u * 33u - 1u},
    };
    for (const auto& [symbol, hash] : cases)
        EXPECT_EQ(CSymbolRec::HashSymbol(symbol), hash) << symbol;

    // Long symbols wrap in 32 bits.
    uint32_t h = 0;
    for (int i = 0; i < 40; ++i)
        h = h * 33u + 'Z';
    EXPECT_EQ(CSymbolRec::HashSymbol(std::string(40, 'Z')), h);
}

TEST(SymbolRec, KeepsKindSymbolAndHash)
{
    const CSymbolRec rec(CSymbolRec::kLevel1, "IBM--NYSE");
    EXPECT_EQ(rec.kind(), 1);
    EXPECT_EQ(rec.symbol(), "IBM--NYSE");
    EXPECT_EQ(rec.hash(), CSymbolRec::HashSymbol("IBM--NYSE"));
}
