/*
 * Checks the registered value functions along two paths: directly by registry name, and through
 * parsed expressions. Each test gets its own RunnerContext over a test installation with one
 * settings file, and both paths evaluate in that context, so a setting written by one call can be
 * read back by the next. The direct path hands back the function's value or lets its error travel
 * up to the test, which then compares the error number.
 */
#include "runner/core/value_functions.h"

#include <gtest/gtest.h>

#include <limits>

#include "runner/core/runner_context.h"
#include "runner/util/recording_user_interface.h"
#include "tests/support/test_installation.h"
#include "xbase/base/error.h"
#include "xbase/expr/expr_compiled.h"

namespace portiva {
namespace {

using samples::TestInstallation;
using xbase::Value;

class ValueFunctionsTest : public ::testing::Test {
  protected:
    ValueFunctionsTest() {
        // The value ends in a blank that must not come back: the tests expect plain "Kasse 1".
        inst_.writeFile("TILVERO.INI", "[GENERAL]\r\nSTATION = Kasse 1 \r\n");
        RunnerOptions o;
        o.baseDirectory = inst_.base();
        o.regional = RegionalSettings{",", ".", "dd.MM.yyyy"};
        o.sessionSequenceFile = inst_.path("seq");
        auto ui = std::make_unique<RecordingUserInterface>();
        // `ui` is empty after the move below, so the borrowed pointer has to be taken first.
        ui_ = ui.get();
        o.ui = std::move(ui);
        ctx_ = std::make_unique<RunnerContext>(std::move(o));
        ctx_->loadSettings();
    }

    // `pointers` refers into `args`, which therefore has to stay unchanged until the body has
    // written `out`. An unknown name throws std::runtime_error, which the handlers for
    // xbase::Error do not catch, so a missing registration cannot pass for a refused argument.
    Value call(const std::string& name, std::vector<Value> args) {
        const xbase::FunctionEntry* entry = ctx_->functions().find(name);
        if (!entry) throw std::runtime_error("not registered: " + name);
        std::vector<const Value*> pointers;
        for (const Value& v : args)
            pointers.push_back(&v);
        Value out;
        entry->body(xbase::Args(pointers.data(), pointers.size()), ctx_->evalContext(), out);
        return out;
    }
    // The text ends at the first zero byte. Expected values that contain one are built from a
    // std::string with an explicit length instead.
    static Value T(const char* s) { return Value::character(std::string_view(s)); }
    static Value N(double n) { return Value::numeric(n); }
    static Value D(int y, int m, int d) { return Value::date(xbase::julianDayFromCivil(y, m, d)); }

    // Members are destroyed in reverse order, so the context goes before the installation whose
    // paths it was given.
    TestInstallation inst_;
    RecordingUserInterface* ui_ = nullptr;
    std::unique_ptr<RunnerContext> ctx_;
};

TEST_F(ValueFunctionsTest, CallableByNameInAnyCase) {
    EXPECT_EQ(call("num2str", {N(-1.5), N(6), N(1)}), T("-001.5"));
    EXPECT_EQ(call("GET_INIVAL", {T("GENERAL"), T("STATION"), T("X")}), T("Kasse 1"));
    EXPECT_EQ(call("Get_IniVal", {T("GENERAL"), T("MISSING"), T("X")}), T("X"));
    // 5 March 2014 is day 31 + 28 + 5 = 64 of its year, written with three digits after the year's
    // 14.
    EXPECT_EQ(call("DateString", {D(2014, 3, 5), T("YYDDD")}), T("14064"));
    EXPECT_EQ(call("DateString", {D(2014, 3, 5), T("??")}), T("05.03.2014"));
    EXPECT_EQ(call("Parse_Date", {T("050314"), T("DDMMYY")}), D(2014, 3, 5));
    // 1 January 2021 is a Friday and still belongs to ISO week 53 of 2020.
    EXPECT_EQ(call("WoD", {D(2021, 1, 1)}), N(53));
    EXPECT_EQ(call("XCDOW", {D(2021, 1, 1)}), T("Freitag"));
    // The checksum is above 2^31, so it has to come back as an unsigned number.
    EXPECT_EQ(call("CRC_32", {T("123456789")}), N(3421780262.0));
    EXPECT_EQ(call("NumToHex4", {N(31)}), T("001F"));
    // 999999 = 21 * 36^3 + 15 * 36^2 + 21 * 36 + 27, which gives the digits L, F, L, R. The 6 does
    // not pad the result to six characters.
    EXPECT_EQ(call("Base36Char", {N(6), N(999999)}), T("LFLR"));
    EXPECT_EQ(call("CastUINT", {T("\xFF\xFF")}), N(65535));
    // The first argument picks among those after it, counted from 1: 2 gives the number 5, and 3
    // lies past the end and gives an empty text.
    EXPECT_EQ(call("MIF", {N(2), T("a"), N(5)}), N(5));
    EXPECT_EQ(call("MIF", {N(3), T("a"), N(5)}), T(""));
    EXPECT_EQ(call("SetDateFormat", {}), T("GERMAN"));
    // 3661000 ms after midnight is one hour, one minute and one second.
    EXPECT_EQ(
        call("ISO_Date",
             {Value::dateTime(xbase::julianDayFromCivil(2014, 3, 5) * xbase::kMsPerDay + 3661000)}),
        T("2014-03-05 01:01:01"));
}

TEST_F(ValueFunctionsTest, ExpressionsCallThem) {
    auto eval = [&](const char* text) {
        return xbase::Expression::parse(text).evaluate(ctx_->evalContext());
    };
    EXPECT_EQ(eval("Num2Str(-1.5, 6, 1)"), T("-001.5"));
    EXPECT_EQ(eval("Get_IniVal(\"GENERAL\", \"STATION\", \"X\")"), T("Kasse 1"));
    // Both sides start from DATE(), so the test needs no fixed day; the right side builds the same
    // five digits from the year's last two and the padded day of the year.
    EXPECT_EQ(eval("DateString(DATE(), \"YYDDD\") == RIGHT(STR(YEAR(DATE())), 2) + "
                   "PADL(nDoY(DATE()), 3, \"0\")"),
              Value::logical(true));
    // 999 is 29 * 34 + 13, so it fits the three places and must survive the round trip.
    EXPECT_EQ(eval("CharBase34(Base34Char(3, 999)) = 999 .AND. Valid_EmailName(\"a@b.de\")"),
              Value::logical(true));
}

TEST_F(ValueFunctionsTest, SettingsWritesGoToTheSetupFile) {
    // The number is written and read with two decimals, so 3.14159 comes back as 3.14.
    EXPECT_EQ(call("Set_Ini_Number", {T("Prices"), T("Rate"), N(3.14159), N(2)}),
              Value::logical(true));
    EXPECT_EQ(call("Get_Ini_Number", {T("Prices"), T("Rate"), N(0), N(2)}), N(3.14));
    // The values are joined with commas: true becomes 1, and the date leaves an empty last
    // element, hence the trailing comma.
    EXPECT_EQ(call("Set_Multi_Ini",
                   {T("Net"), T("Map"), T("x"), Value::logical(true), N(2.5), D(2020, 1, 1)}),
              Value::logical(true));
    EXPECT_EQ(ctx_->ini().Get_IniVal("Net", "Map"), "x,1,2.5,");
    EXPECT_EQ(call("Relocate_Ini_Line", {T("Net"), T("Map"), T("Moved"), T("Map2")}),
              Value::logical(true));
    // The key name is followed by a zero byte, so the expected text is five bytes long.
    EXPECT_EQ(call("Get_Ini_Keys", {T("Moved")}), Value::character(std::string("Map2\0", 5)));
}

TEST_F(ValueFunctionsTest, WrongArgumentTypesAreTypeMismatches) {
    // The wrong type sits in the first argument, except for UrlEncode, where the first is valid
    // and the second is wrong.
    for (auto [name, args] : std::vector<std::pair<std::string, std::vector<Value>>>{
             {"Num2Str", {T("1")}},
             {"Get_IniVal", {N(1), T("K")}},
             {"WoD", {T("01.01.2021")}},
             {"UrlEncode", {T("a"), N(1)}},
         }) {
        try {
            call(name, args);
            ADD_FAILURE() << name << " accepted a wrong type";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.number(), xbase::err::kTypeMismatch) << name;
        }
    }
}

// Numbers that no whole-number argument can take are clamped as the built-ins clamp them, or
// refused; texts the functions build keep the 16 MB cap; a NaN (a damaged B field) is no
// argument at all.
TEST_F(ValueFunctionsTest, NumbersOutsideTheirRangeAreClampedOrRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(call("MakeDate", {N(1e10), N(1), N(1)}), Value::date(0));
    EXPECT_EQ(call("MakeDate", {N(2014), N(-1e300), N(1)}), Value::date(0));
    // Bit numbers far outside the one-character text change nothing when set and read as false
    // when tested.
    EXPECT_EQ(call("CharBitSet", {T("a"), N(1e12)}), T("a"));
    EXPECT_EQ(call("CharBitTst", {T("a"), N(-1e12)}), Value::logical(false));
    EXPECT_EQ(call("Base36Char", {N(1e300), N(5)}), T(""));
    EXPECT_EQ(call("NumToHex8", {N(1e300)}).text().size(), 8u);
    // A huge length or width is refused as too long even when it is negative, and infinity is
    // refused like NaN, whereas the finite 1e300 passed to NumToHex8 above still gives eight
    // digits.
    const struct {
        const char* name;
        std::vector<Value> args;
        int error;
    } refused[] = {
        {"Str2TChar", {T("a"), N(1e9)}, xbase::err::kStringTooLong},
        {"Str2TChar", {T("a"), N(1e300)}, xbase::err::kStringTooLong},
        {"Num2Str", {N(1), N(2e9)}, xbase::err::kStringTooLong},
        {"Num2Str", {N(-1), N(-1e300)}, xbase::err::kStringTooLong},
        {"MakeDate", {N(nan), N(1), N(1)}, xbase::err::kInvalidArgument},
        {"NumToHex8", {N(nan)}, xbase::err::kInvalidArgument},
        {"Num2DWord", {N(std::numeric_limits<double>::infinity())}, xbase::err::kInvalidArgument},
        {"Base36Char", {N(5), N(nan)}, xbase::err::kInvalidArgument},
    };
    for (const auto& c : refused) {
        // Names the table row in a failure message, since the checks below are the same for each
        // row.
        SCOPED_TRACE(c.name);
        try {
            call(c.name, c.args);
            ADD_FAILURE() << "accepted";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.number(), c.error) << e.what();
        }
    }
    // A length beyond the text fills up with zero bytes: "ab" at length 3 gains one.
    EXPECT_EQ(call("Str2TChar", {T("ab"), N(3)}), Value::character(std::string("ab\0", 3)));
}

}  // namespace
}  // namespace portiva
