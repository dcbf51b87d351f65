/*
 * Checks the text procedures in two ways: fixed inputs with known results, and random round trips
 * that encode a value and expect it back. The generators have fixed seeds, so a failure can be
 * repeated. Most tests call the C++ functions directly; the last one goes through the function
 * registry, where arguments arrive as untyped values and a wrong type must give a result rather
 * than an error.
 */
#include <gtest/gtest.h>

#include <random>

#include "runner/core/runner_context.h"
#include "runner/merch/barcode_texts.h"
#include "runner/merch/iban.h"
#include "runner/merch/merch_functions.h"
#include "runner/merch/number_words.h"
#include "runner/merch/password_scrambling.h"
#include "runner/util/base64.h"
#include "xbase/expr/value.h"

namespace portiva {
namespace {

using xbase::Value;

// Takes codes as numbers because many expected bytes lie above 127 and are not readable
// characters.
std::string bytes(std::initializer_list<int> codes) {
    std::string s;
    for (int c : codes)
        s.push_back(static_cast<char>(c));
    return s;
}

// The font text of Bar2of5: blank, start byte, the pairs, stop byte, blank.
std::string framed(const std::string& pairs) {
    std::string s = " ";
    s.push_back(static_cast<char>(139));
    s.append(pairs);
    s.push_back(static_cast<char>(155));
    s.push_back(' ');
    return s;
}

// For 400638133393 the weights 1 and 3 alternate from the left and sum to 89, so 1 is missing to
// the next ten. A leading blank counts as 0, while a letter, a negative number or a wrong length
// gives -1.
TEST(EanChkSum, NumbersAndTexts) {
    EXPECT_EQ(EanChkSum(4006381333931.0), 1);
    EXPECT_EQ(EanChkSum(4006381333930.0), 1);                          // the 13th digit is ignored
    EXPECT_EQ(EanChkSum(400638133393.0), EanChkSum("0400638133393"));  // 12 digits: leading 0
    EXPECT_EQ(EanChkSum("4006381333931"), 1);
    EXPECT_EQ(EanChkSum(" 006381333931"), EanChkSum("0006381333931"));
    EXPECT_EQ(EanChkSum("40063813A3931"), -1);
    EXPECT_EQ(EanChkSum("40063813339"), -1);  // fewer than 12 digits
    EXPECT_EQ(EanChkSum(-4006381333931.0), -1);
    EXPECT_EQ(EanChkSum(1e14), -1);  // does not fit 13 places
}

TEST(Bar2of5, PairsBetweenStartAndStop) {
    // An odd count of digits gets a leading zero, so 123 becomes the pairs 01 and 23, expected as
    // bytes 101 and 123. Pairs 33 and 99 stand for themselves. The 14-digit number keeps
    // 5678901234, hence five pairs.
    const struct {
        double number;
        std::optional<int> length;
        std::string pairs;
    } cases[] = {
        {123, std::nullopt, bytes({101, 123})},  // "0123"
        {123, 6, bytes({100, 101, 123})},        // "000123"
        {123, 5, bytes({100, 101, 123})},        // odd length raised
        {27282930, std::nullopt, bytes({133, 228, 229, 130})},
        {3399, std::nullopt, bytes({33, 99})},
        {0, std::nullopt, bytes({100})},
        {12345678901234.0, std::nullopt, bytes({56, 78, 90, 112, 34})},  // lowest 10 digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Bar2of5(c.number, c.length), framed(c.pairs)) << c.number;
    }
}

TEST(Code39, CompressionAndBack) {
    // The code is base 40 with U as 30 and Y as 34: 30 * 40 + 34 = 1234. Four digits need three
    // characters, as 40 * 40 is only 1600, so a leading 0 is filled in. Digit counts outside 1 to
    // 12 give an empty text.
    EXPECT_EQ(Num2Char39(4, 1234), "0UY");
    EXPECT_EQ(Back2Num39("0uy"), 1234);
    EXPECT_EQ(Back2Num39("0-U Y"), 1234);  // other characters skipped
    EXPECT_EQ(Num2Char39(0, 5), "");
    EXPECT_EQ(Num2Char39(13, 5), "");
    EXPECT_EQ(Num2Char39(2, 39), "0%");
    std::mt19937_64 rng(7);
    for (int digits = 1; digits <= 12; ++digits) {
        const double limit = std::pow(10.0, digits);
        for (int i = 0; i < 200; ++i) {
            // Whole numbers up to twelve digits are exact in a double, so the round trip can be
            // compared for equality.
            const double n = std::floor(std::uniform_real_distribution<double>(0, limit)(rng));
            const std::string code = Num2Char39(digits, n);
            ASSERT_EQ(Back2Num39(code), n) << digits << " " << code;
        }
    }
}

TEST(Edatcnv, MonthYearMonth) {
    // The last digit of the year stands between the two digits of the month: March 2024 is 0, 4, 3
    // and December 1999 is 1, 9, 2.
    EXPECT_EQ(edatcnv(xbase::julianDayFromCivil(2024, 3, 15)), "043");
    EXPECT_EQ(edatcnv(xbase::julianDayFromCivil(1999, 12, 1)), "192");
    EXPECT_EQ(edatcnv(kEmptyDate), "   ");
}

TEST(Passwords, TenCharacterScrambling) {
    // With check number 0 nothing is scrambled: encrypting only trims, upper-cases and pads to
    // ten, and decrypting pads without changing case.
    EXPECT_EQ(pwencrypt("  geheim ", 0), "GEHEIM    ");
    EXPECT_EQ(pwdecrypt("abc", 0), "abc       ");
    const std::string scrambled = pwencrypt("geheim", 17);
    EXPECT_EQ(scrambled.size(), 10u);
    EXPECT_EQ(scrambled.find(' '), std::string::npos);
    EXPECT_NE(scrambled, pwencrypt("geheim", 18));
    EXPECT_EQ(pwdecrypt(scrambled, 17), "GEHEIM    ");
    EXPECT_EQ(pwencrypt("passwort-ist-lang", 3).size(), 10u);

    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(32, 255), length(0, 10), check(-50, 50);
    for (int i = 0; i < 2000; ++i) {
        std::string pw;
        for (int n = length(rng); n > 0; --n)
            pw.push_back(static_cast<char>(byte(rng)));
        const int k = check(rng);
        // Upper-casing and padding cannot be undone, so the round trip is compared with the
        // normalised password, not with pw itself. Blanks are ruled out only for a check number
        // other than 0, where the padding is scrambled too.
        const std::string expected = pwencrypt(pw, 0);
        const std::string s = pwencrypt(pw, k);
        if (k != 0) {
            ASSERT_EQ(s.find(' '), std::string::npos) << i;
        }
        ASSERT_EQ(pwdecrypt(s, k), expected) << i;
    }
}

TEST(Passwords, Base64Scrambling) {
    EXPECT_EQ(Pw_Encrypt64("", 10, "tag"), "");
    EXPECT_EQ(Pw_Decrypt64("", "tag"), "");
    const std::string s = Pw_Encrypt64("Kasse", 12, "FTP");
    // The length argument sets the size before Base64: five characters are filled up to 12 bytes,
    // and below eight characters are cut to 4.
    EXPECT_EQ(fromBase64(s).size(), 12u);
    EXPECT_EQ(Pw_Decrypt64(s, "FTP"), "Kasse");
    EXPECT_NE(Pw_Decrypt64(s, "SMTP"), "Kasse");
    EXPECT_EQ(Pw_Decrypt64(Pw_Encrypt64("abcdefgh", 4, "x"), "x"), "abcd");

    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(32, 255), length(1, 40);
    for (int i = 0; i < 2000; ++i) {
        std::string text;
        for (int n = length(rng); n > 0; --n)
            text.push_back(static_cast<char>(byte(rng)));
        // Trailing blanks are not expected to survive the round trip, so they go first. For a text
        // of blanks only, npos + 1 wraps to 0 and everything is erased.
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.empty()) continue;
        const std::string tag = "tag" + std::to_string(i);
        ASSERT_EQ(Pw_Decrypt64(Pw_Encrypt64(text, 40, tag), tag), text) << i;
    }
}

TEST(Base64, KnownVectors) {
    // One, two and three plain bytes cover the endings with two, one and no padding signs.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, coded] : cases) {
        EXPECT_EQ(toBase64(plain), coded);
        EXPECT_EQ(fromBase64(coded), plain);
    }
    EXPECT_EQ(fromBase64("Zm9v\r\nYmFy"), "foobar");
}

// The character at pos must be a digit; 9 wraps to 0. At position 2, DE89 becomes DE99, which
// shifts the checked number by 10 and so breaks its remainder modulo 97.
std::string changeDigit(std::string iban, std::size_t pos) {
    iban[pos] = static_cast<char>('0' + (iban[pos] - '0' + 1) % 10);
    return iban;
}
std::string swapDigits(std::string iban, std::size_t pos) {
    std::swap(iban[pos], iban[pos + 1]);
    return iban;
}

TEST(VerifyIban, CountriesAndFaults) {
    const char* valid[] = {
        "DE89370400440532013000", "GB82WEST12345698765432",      "FR1420041010050500013M02606",
        "AT611904300234573201",   "CH9300762011623852957",       "NL91ABNA0417164300",
        "BE68539007547034",       "IT60X0542811101000000123456", "ES9121000418450200051332",
    };
    for (const std::string iban : valid) {
        EXPECT_TRUE(Verify_IBAN(iban)) << iban;
        EXPECT_TRUE(Verify_IBAN("  " + iban + " ")) << iban;
        EXPECT_FALSE(Verify_IBAN(changeDigit(iban, 2))) << iban;
        const std::size_t last = iban.size() - 2;
        // Swapping equal digits would leave the number valid, as with the final 00 of the German
        // sample, so such a pair is passed over.
        if (iban[last] != iban[last + 1] && std::isdigit(static_cast<unsigned char>(iban[last])) &&
            std::isdigit(static_cast<unsigned char>(iban[last + 1]))) {
            EXPECT_FALSE(Verify_IBAN(swapDigits(iban, last))) << iban;
        }
    }
    EXPECT_TRUE(Verify_IBAN(""));
    EXPECT_TRUE(Verify_IBAN("   "));
    EXPECT_TRUE(Verify_IBAN("DE8"));
    EXPECT_FALSE(Verify_IBAN("DE89 3704 0044 0532 0130 00"));  // blanks are not removed
    EXPECT_FALSE(Verify_IBAN("de89370400440532013000"));       // lower case is not folded
    // Beyond position 34 everything is dropped, letters included.
    const std::string first34 = "MT84MALT011000012345MTLCAST001SXYZ";
    ASSERT_EQ(first34.size(), 34u);
    // Only the equality of both answers is tested, whichever it is: the 37 characters must be
    // judged like their first 34.
    EXPECT_EQ(Verify_IBAN(first34 + "Zq9"), Verify_IBAN(first34));
    EXPECT_TRUE(Verify_IBAN("MT84MALT011000012345MTLCAST001S"));
}

TEST(Zahl2word, DigitWords) {
    // Decimals are cut, not rounded, and -0.5 loses its sign with them. For -7 the first dash is
    // the minus sign and the second the usual separator. The byte FC is the u umlaut in the
    // single-byte Western code page.
    const std::pair<double, std::string> cases[] = {
        {105, "-eins-null-f\xFCnf-"},
        {0, "-null-"},
        {-7, "--sieben-"},
        {12.99, "-eins-zwei-"},
        {-0.5, "-null-"},
        {9876543210, "-neun-acht-sieben-sechs-f\xFCnf-vier-drei-zwei-eins-null-"},
    };
    for (const auto& [n, words] : cases)
        EXPECT_EQ(zahl2word(n), words) << n;
}

// Through the registry: names in any case, and arguments of another type give the failure
// result instead of an error.
TEST(MerchFunctions, RegisteredWithFailureResults) {
    RunnerOptions o;
    o.baseDirectory = ::testing::TempDir();
    o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
    o.sessionSequenceFile = ::testing::TempDir() + "/merch-seq";
    RunnerContext ctx(std::move(o));
    registerMerchFunctions(ctx.functions(), ctx);
    auto call = [&](const std::string& name, std::vector<Value> args) {
        const xbase::FunctionEntry* entry = ctx.functions().find(name);
        EXPECT_NE(entry, nullptr) << name;
        // The pointers refer into args, which is complete by now and outlives the call.
        std::vector<const Value*> pointers;
        for (const Value& v : args)
            pointers.push_back(&v);
        Value out;
        entry->body(xbase::Args(pointers.data(), pointers.size()), ctx.evalContext(), out);
        return out;
    };
    // T and L serve as arguments of the wrong type. The failure result differs by function: -1, 0,
    // false or an empty text; edatcnv gives the empty text here, but three blanks for an empty
    // date.
    const Value T = Value::character(std::string_view("x"));
    const Value L = Value::logical(true);
    EXPECT_EQ(call("EANCHKSUM", {Value::character(std::string_view("4006381333931"))}),
              Value::numeric(1));
    EXPECT_EQ(call("EanChkSum", {L}), Value::numeric(-1));
    EXPECT_EQ(call("bar2of5", {Value::character(std::string_view("123"))}),
              Value::character(framed(bytes({101, 123}))));
    EXPECT_EQ(call("Bar2of5", {L}), Value::character(std::string_view()));
    EXPECT_EQ(call("Num2Char39", {T, Value::numeric(5)}), Value::character(std::string_view()));
    EXPECT_EQ(call("Back2Num39", {Value::numeric(3)}), Value::numeric(0));
    EXPECT_EQ(call("pwencrypt", {Value::numeric(3), Value::numeric(1)}),
              Value::character(std::string_view()));
    EXPECT_EQ(call("Verify_IBAN", {Value::numeric(3)}), Value::logical(false));
    EXPECT_EQ(call("zahl2word", {T}), Value::character(std::string_view()));
    EXPECT_EQ(call("edatcnv", {T}), Value::character(std::string_view()));
}

}  // namespace
}  // namespace portiva
