/*
 * Checks that tree nodes survive being packed into pages and read back, that damaged pages raise
 * an error, and that encoded keys sort as their values do. Most node tests fill a CdxNode, encode
 * it and compare what decodeCdxNode returns with the original; one lays out the page bytes by
 * hand, so the decoder also meets a page its own encoder did not write. Each decode call has to
 * pass the key length and trail byte the page was written with.
 */
#include "xbase/cdx/cdx_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "xbase/base/byte_order.h"
#include "xbase/base/error.h"
#include "xbase/cdx/cdx_key.h"

namespace xbase {
namespace {

// Appends the entries in the order given, without sorting them. Its callers decode with the same
// offset, 1024.
CdxNode leafOf(std::size_t keyLength, const std::vector<std::pair<std::string, std::uint32_t>>& e) {
    CdxNode n;
    n.offset = 1024;
    n.keyLength = keyLength;
    n.attributes = cdxattr::kLeaf;
    for (const auto& [k, r] : e)
        n.insert(n.size(), k, r);
    return n;
}

std::string pad(std::string s, std::size_t n, char c = ' ') {
    s.resize(n, c);
    return s;
}

TEST(CdxNodeTest, LeafRoundTripKeepsKeysAndRecordNumbers) {
    struct Case {
        std::size_t keyLength;
        std::uint32_t maxRecno;
        char trail;
    };
    // Small and large key lengths, record numbers that need wider entries (with 6-bit counts
    // a record number above 2^28 needs all 32 bits, never more).
    const Case cases[] = {{10, 100, ' '},        {10, 70000, ' '},      {8, 20'000'000, '\0'},
                          {60, 5, ' '},          {240, 3'000'000, ' '}, {1, 9, ' '},
                          {42, 0xFFFFFFFF, '\0'}};
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::uint32_t>> e;
        CdxNode n = leafOf(c.keyLength, {});
        for (std::uint32_t i = 0;; ++i) {
            std::string k(c.keyLength, c.trail);
            // Anything from 0 to keyLength letters, so keys made of trail bytes alone and keys
            // without padding can both turn up.
            const std::size_t used = rng() % (c.keyLength + 1);
            for (std::size_t j = 0; j < used; ++j)
                k[j] = char('A' + rng() % 3);
            // The insert is tried on a copy: when it no longer fits, n is still the last node that
            // did. The loop has no other end.
            CdxNode more = n;
            // Gives 1..maxRecno; for 0xFFFFFFFF the remainder is at most 0xFFFFFFFE, so adding 1
            // does not wrap to 0.
            more.insert(more.size(), k, 1 + rng() % c.maxRecno);
            if (!cdxNodeFits(more, c.trail)) break;
            n = more;
        }
        // Keys of a leaf are sorted in a real tree; compression must not depend on it.
        ASSERT_GT(n.size(), 1u);
        unsigned char page[kCdxPageSize];
        ASSERT_TRUE(encodeCdxNode(n, c.trail, page));
        const CdxNode back = decodeCdxNode(page, 1024, c.keyLength, c.trail);
        EXPECT_EQ(back.keys, n.keys) << c.keyLength;
        EXPECT_EQ(back.recnos, n.recnos);
        EXPECT_EQ(bytes::le16(page + 12), kCdxPageSize - 24 - cdxNodeUsedBytes(n, c.trail));
    }
}

// Another writer's choice of bit widths: R=12, D=6, T=6 in N=3 bytes, keys of 6 bytes.
TEST(CdxNodeTest, LeafWithOtherBitWidthsDecodes) {
    unsigned char page[kCdxPageSize] = {};
    bytes::putLe16(page, cdxattr::kRoot | cdxattr::kLeaf);
    bytes::putLe16(page + 2, 3);
    bytes::putLe32(page + 4, kCdxNone);
    bytes::putLe32(page + 8, kCdxNone);
    // Masks come first, 12 one bits for the record number and six each for dup and trail, then the
    // widths and the entry size: 12 + 6 + 6 = 24 bits = 3 bytes.
    bytes::putLe32(page + 14, 0xFFF);
    page[18] = 0x3F;
    page[19] = 0x3F;
    page[20] = 12;
    page[21] = 6;
    page[22] = 6;
    page[23] = 3;
    // "ABC   " rec 7, "ABD   " rec 4095 (dup 2), "B     " rec 1 (trail 5)
    struct E {
        std::uint32_t recno, dup, trail;
        const char* fresh;
    };
    // dup counts the bytes shared with the key before, trail the padding left out, and fresh is
    // the rest. The second key has 6 - 2 - 3 = 1 fresh byte: "AB" + "D" + three blanks.
    const E entries[] = {{7, 0, 3, "ABC"}, {4095, 2, 3, "D"}, {1, 0, 5, "B"}};
    // Key bytes fill the page from its end downwards, while the entries grow upwards from byte 24.
    std::size_t pool = kCdxPageSize;
    for (int i = 0; i < 3; ++i) {
        const E& e = entries[i];
        // The record number takes the lowest bits: the second entry is 4095 | 2 << 12 | 3 << 18 =
        // 0xC2FFF, stored as FF 2F 0C.
        bytes::putLe(page + 24 + 3 * i, e.recno | (e.dup << 12) | (e.trail << 18), 3);
        const std::size_t n = std::strlen(e.fresh);
        pool -= n;
        std::memcpy(page + pool, e.fresh, n);
    }
    const CdxNode n = decodeCdxNode(page, 1024, 6, ' ');
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n.key(0), "ABC   ");
    EXPECT_EQ(n.key(1), "ABD   ");
    EXPECT_EQ(n.key(2), "B     ");
    EXPECT_EQ(n.recnos, (std::vector<std::uint32_t>{7, 4095, 1}));
    EXPECT_TRUE(n.root());
}

TEST(CdxNodeTest, InteriorRoundTripAndCapacity) {
    CdxNode n;
    n.offset = 2048;
    n.keyLength = 10;
    n.attributes = cdxattr::kRoot;
    n.left = kCdxNone;
    n.right = 4096;
    // An entry takes 10 key bytes, 4 for the record number and 4 for the child, so 500 bytes hold
    // 27 entries (486 bytes).
    for (std::uint32_t i = 0; i < 500 / 18; ++i)
        n.insert(i, pad("K" + std::to_string(i), 10), i, 512 * (i + 4));
    unsigned char page[kCdxPageSize];
    ASSERT_TRUE(encodeCdxNode(n, ' ', page));
    const CdxNode back = decodeCdxNode(page, 2048, 10, ' ');
    EXPECT_EQ(back.keys, n.keys);
    EXPECT_EQ(back.children, n.children);
    EXPECT_EQ(back.right, 4096u);
    // A 28th entry would need 504 bytes, more than the 500 there are.
    n.insert(0, pad("A", 10), 1, 512);
    EXPECT_FALSE(cdxNodeFits(n, ' '));
}

// Random edits of one node: after each, the page its edits kept must be the full encoding of
// the edited node, byte for byte, and decode to its entries.
TEST(CdxNodeTest, EditedPagesEqualTheFullEncoding) {
    struct Case {
        std::size_t keyLength;
        char trail;
        std::uint32_t recnoBase, recnoSpread;  // record numbers base .. base + spread
        int letters;                           // alphabet size: small gives long shared prefixes
        bool leaf;
    };
    // Record numbers around the widths' limits: 16 bits for 10-byte keys (and 24 and 32 once
    // they grow), 12 bits for 240-byte keys, the largest record number there is.
    const Case cases[] = {
        {10, ' ', 65500, 100, 3, true},          {10, ' ', 1, 200, 26, true},
        {8, '\0', 16777200, 40, 2, true},        {1, ' ', 1, 5000, 3, true},
        {240, ' ', 4000, 200, 2, true},          {40, '\0', 0xFFFFFF00u, 255, 4, true},
        {11, ' ', 1, 1u << 20, 10, true},        {10, ' ', 1, 1000, 3, false},
        {240, '\0', 0xFFFFFF00u, 255, 2, false},
    };
    std::mt19937 rng(13);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyLength << " " << c.recnoBase << " " << c.leaf);
        CdxNode n;
        n.offset = 1536;
        n.keyLength = c.keyLength;
        n.attributes = c.leaf ? cdxattr::kLeaf : 0;
        ASSERT_TRUE(cdxRefreshPage(n, c.trail));
        auto randomKey = [&] {
            std::string k(c.keyLength, c.trail);
            const std::size_t used = rng() % (c.keyLength + 1);
            for (std::size_t j = 0; j < used; ++j)
                k[j] = rng() % 8 == 0 ? c.trail : char('A' + rng() % c.letters);
            return k;
        };
        auto randomRecno = [&] { return c.recnoBase + std::uint32_t(rng() % (c.recnoSpread + 1)); };
        std::size_t kept = 0;
        for (int edit = 0; edit < 3000; ++edit) {
            // An empty node can only take an insert; the other edits need an entry, and the
            // remainder below would be by 0.
            const unsigned op = n.size() == 0 ? 0 : rng() % 3;
            // An insert may also go after the last entry: with 5 entries it has positions 0..5,
            // the other edits 0..4.
            const std::size_t at = rng() % (n.size() + (op == 0 ? 1 : 0));
            if (op == 0)
                n.insert(at, randomKey(), randomRecno(),
                         c.leaf ? kCdxNone : 512 * (rng() % 99 + 2));
            else if (op == 1)
                n.erase(at);
            else
                n.setKey(at, randomKey(), randomRecno());
            // When exact is set, the edit kept n.page in step with the entries; otherwise the page
            // is encoded anew below.
            if (n.exact) {
                ++kept;
                // Starts uninitialised, so the comparison of whole pages relies on the encoder
                // writing every byte, the free gap included. An edit must not leave old key bytes
                // in that gap either.
                unsigned char full[kCdxPageSize];
                ASSERT_TRUE(encodeCdxNode(n, c.trail, full)) << edit;
                ASSERT_EQ(0, std::memcmp(full, n.page.data(), kCdxPageSize)) << "edit " << edit;
                const CdxNode back = decodeCdxNode(n.page.data(), 1536, c.keyLength, c.trail);
                ASSERT_EQ(back.keys, n.keys);
                ASSERT_EQ(back.recnos, n.recnos);
                continue;
            }
            // Widths changed or the node is full: take entries out until it fits again.
            while (!cdxRefreshPage(n, c.trail))
                n.erase(rng() % n.size());
        }
        EXPECT_GT(kept, 1500u);  // most edits kept the page instead of encoding it anew
    }
}

TEST(CdxNodeTest, AttributeBitsBeyondRootAndLeafAreIgnored) {
    const CdxNode n = leafOf(10, {{pad("ALPHA", 10), 1}, {pad("BETA", 10), 2}});
    unsigned char page[kCdxPageSize];
    ASSERT_TRUE(encodeCdxNode(n, ' ', page));
    // Bit 0 of the stored word marks a root and bit 1 a leaf; the others must change nothing, so 6
    // reads like 2 and 0xFF07 like 3.
    const struct {
        std::uint16_t stored;
        bool root, leaf;
    } rows[] = {
        {2, false, true}, {3, true, true}, {6, false, true}, {7, true, true}, {0xFF07, true, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.stored);
        bytes::putLe16(page, r.stored);
        const CdxNode got = decodeCdxNode(page, 1024, 10, ' ');
        EXPECT_EQ(got.root(), r.root);
        EXPECT_EQ(got.leaf(), r.leaf);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got.recnos[1], 2u);
        unsigned char again[kCdxPageSize];
        ASSERT_TRUE(encodeCdxNode(got, ' ', again));
        EXPECT_EQ(bytes::le16(again), got.attributes);  // written back as its kind alone
        EXPECT_LE(got.attributes, 3);
    }
}

TEST(CdxNodeTest, DamagedPagesGiveAnError) {
    CdxNode n = leafOf(10, {{pad("ALPHA", 10), 1}, {pad("BETA", 10), 2}});
    unsigned char good[kCdxPageSize];
    ASSERT_TRUE(encodeCdxNode(n, ' ', good));
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint16_t value;
    };
    // Each case overwrites two bytes. Offset 2 is the key count; offset 22 covers the trail width
    // and the entry size, so 0x0F0F sets both to 15.
    const Damage cases[] = {
        {"key count larger than the node", 2, 400},
        {"key count whose keys run past the pool", 2, 120},
        {"bit widths that do not add up", 22, 0x0F0F},
    };
    for (const Damage& d : cases) {
        unsigned char page[kCdxPageSize];
        std::copy(good, good + kCdxPageSize, page);
        bytes::putLe16(page + d.at, d.value);
        // Caught by hand because the error number is checked too, not just that something was
        // thrown.
        try {
            decodeCdxNode(page, 1024, 10, ' ');
            ADD_FAILURE() << d.what;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), err::kIndexCorrupt) << d.what;
        }
    }
    // Changes good itself, which the loop above copies from, so this has to come last. 200 * 18 =
    // 3600 bytes cannot fit in a page.
    bytes::putLe16(good + 2, 200);
    good[0] = 0;  // interior with 200 entries of 18 bytes
    EXPECT_THROW(decodeCdxNode(good, 1024, 10, ' '), Error);
}

TEST(CdxKeyTest, NumericKeysSortLikeTheirNumbers) {
    // Must stay in ascending order, since the loop below compares each key with the one before.
    // -0.0 and 0 share a key, so equal neighbours are allowed.
    const double values[] = {-1e300, -1234.5, -1, -0.25, -0.0, 0, 1e-300, 0.25, 1, 99.99, 1e300};
    std::vector<std::string> keys;
    for (double v : values) {
        std::string k(8, '\0');
        cdxEncodeDouble(v, k.data());
        EXPECT_EQ(cdxDecodeDouble(k.data()), v == 0 ? 0.0 : v);
        keys.push_back(k);
    }
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_LE(keys[i - 1], keys[i]) << values[i];
    std::string zero(8, '\0'), minusZero(8, '\0');
    cdxEncodeDouble(0.0, zero.data());
    cdxEncodeDouble(-0.0, minusZero.data());
    EXPECT_EQ(zero, minusZero);
    // Without the cast, 0x80 would read as -128 where char is signed and never match.
    EXPECT_EQ(static_cast<unsigned char>(zero[0]), 0x80);
}

TEST(CdxKeyTest, FormatsAndKeysByValueType) {
    std::string k;
    // The sample value fixes the length, trailing blanks included; shorter values are then padded
    // to its 5 bytes.
    const CdxKeyFormat c = cdxFormatFor(Value::character("AB   "));
    EXPECT_EQ(c.length, 5u);
    cdxEncodeKey(c, Value::character("AB"), k);
    EXPECT_EQ(k, "AB   ");
    // 2451545 is the Julian day number of 1 January 2000.
    const CdxKeyFormat d = cdxFormatFor(Value::date(2451545));
    cdxEncodeKey(d, Value::date(2451545), k);
    EXPECT_EQ(cdxKeyText(d, k), "20000101");
    const CdxKeyFormat l = cdxFormatFor(Value::logical(true));
    cdxEncodeKey(l, Value::logical(false), k);
    EXPECT_EQ(k, "F");
    // NULL gives no type to choose a format by, 241 characters are too long for a key, and a date
    // format refuses a character value.
    EXPECT_THROW(cdxFormatFor(Value::null()), Error);
    EXPECT_THROW(cdxFormatFor(Value::character(std::string(241, 'x'))), Error);
    EXPECT_THROW(cdxEncodeKey(d, Value::character("x"), k), Error);
}

}  // namespace
}  // namespace xbase
