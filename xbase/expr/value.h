// Public header of the table engine.
//
// The value of the expression language and of table fields.
//
// A `Value` is one of: null, character (a byte string in the table's code page), numeric (a
// double, with an optional display hint of width and decimals), integer, currency (a count of
// ten-thousandths), date (Julian day number, 0 = the empty date), date-time (milliseconds since
// the start of Julian day 0, 0 = the empty date-time) or logical. The table layer uses it for
// field values (scatter, gather, replace); the evaluator for every intermediate result.
//
// A value owns its bytes. Assigning into an existing value reuses the capacity of its text
// buffer, which is how the evaluator avoids allocating per evaluation: it keeps one value per
// node and overwrites it. Values are plain data: no sharing, safe to copy between threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace xbase {

enum class ValueType : std::uint8_t {
    Null,
    Character,
    Numeric,
    Integer,
    Currency,
    Date,
    DateTime,
    Logical,
};

// Milliseconds in one day, and the factor between a currency value and its count of units.
inline constexpr std::int64_t kMsPerDay = 86'400'000;
inline constexpr std::int64_t kCurrencyScale = 10'000;

class Value {
  public:
    // Null.
    Value() = default;

    static Value null() { return Value(); }
    static Value character(std::string_view bytes);
    static Value character(std::string&& bytes);
    static Value character(const char* bytes) { return character(std::string_view(bytes)); }
    // `decimals` < 0: no hint (display uses the session's decimals). `width` < 0: no hint.
    static Value numeric(double number, int decimals = -1, int width = -1);
    static Value integer(std::int64_t number);
    static Value currencyUnits(std::int64_t tenThousandths);
    static Value date(std::int32_t julianDay);
    static Value dateTime(std::int64_t msSinceJulianZero);
    static Value logical(bool flag);

    ValueType type() const noexcept { return type_; }
    bool isNull() const noexcept { return type_ == ValueType::Null; }
    bool isCharacter() const noexcept { return type_ == ValueType::Character; }
    bool isLogical() const noexcept { return type_ == ValueType::Logical; }
    // Numeric, integer or currency.
    bool isNumber() const noexcept {
        return type_ == ValueType::Numeric || type_ == ValueType::Integer ||
               type_ == ValueType::Currency;
    }
    bool isDateLike() const noexcept {
        return type_ == ValueType::Date || type_ == ValueType::DateTime;
    }

    // Accessors; each expects the matching type and is unchecked.
    const std::string& text() const noexcept { return text_; }
    std::string& mutableText() noexcept { return text_; }
    bool logical() const noexcept { return u_.flag; }
    std::int64_t integer() const noexcept { return u_.i64; }
    std::int64_t currencyUnits() const noexcept { return u_.i64; }
    std::int32_t julianDay() const noexcept { return static_cast<std::int32_t>(u_.i64); }
    std::int64_t dateTimeMs() const noexcept { return u_.i64; }
    double numericRaw() const noexcept { return u_.number; }
    int decimalsHint() const noexcept { return decimals_; }
    int widthHint() const noexcept { return width_; }

    // The number of a numeric, integer or currency value as a double (0 for other types).
    double asDouble() const noexcept;

    // In-place setters: they keep the text buffer's capacity, so refilling a value allocates
    // only when a text grows beyond anything it held before.
    void setNull() noexcept { type_ = ValueType::Null; }
    void setCharacter(std::string_view bytes) {
        type_ = ValueType::Character;
        text_.assign(bytes.data(), bytes.size());
    }
    // Decimals are kept within 0..18 (or -1), widths within 0..255 (or -1).
    void setNumeric(double number, int decimals = -1, int width = -1) noexcept {
        type_ = ValueType::Numeric;
        u_.number = number;
        decimals_ = static_cast<std::int8_t>(decimals < -1 ? -1 : (decimals > 18 ? 18 : decimals));
        width_ = static_cast<std::int16_t>(width < -1 ? -1 : (width > 255 ? 255 : width));
    }
    void setInteger(std::int64_t number) noexcept { setWhole(ValueType::Integer, number); }
    void setCurrencyUnits(std::int64_t units) noexcept { setWhole(ValueType::Currency, units); }
    void setDate(std::int32_t julianDay) noexcept { setWhole(ValueType::Date, julianDay); }
    void setDateTime(std::int64_t ms) noexcept { setWhole(ValueType::DateTime, ms); }
    void setLogical(bool flag) noexcept {
        type_ = ValueType::Logical;
        u_.i64 = 0;
        u_.flag = flag;
    }
    // Makes this a character value with empty text (capacity kept), for building in place.
    std::string& resetCharacter() noexcept {
        type_ = ValueType::Character;
        text_.clear();
        return text_;
    }

    // Same type and same content (texts byte for byte, numbers by value; hints ignored).
    friend bool operator==(const Value& a, const Value& b) noexcept;

  private:
    void setWhole(ValueType type, std::int64_t n) noexcept {
        type_ = type;
        u_.i64 = n;
    }

    ValueType type_ = ValueType::Null;
    std::int8_t decimals_ = -1;
    std::int16_t width_ = -1;
    union {
        double number;
        std::int64_t i64;
        bool flag;
    } u_{0.0};
    std::string text_;
};

// The type letter of a value as the platform's VARTYPE reports it: C N Y D T L X (null).
char typeLetter(ValueType type) noexcept;

// Calendar helpers (proleptic Gregorian calendar). A Julian day number counts days from
// 1 January 4713 BC (Julian calendar); 2451545 is 1 January 2000.
std::int32_t julianDayFromCivil(int year, int month, int day) noexcept;
struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};
CivilDate civilFromJulianDay(std::int32_t julianDay) noexcept;
// Whether year/month/day names a real date (years 1 to 9999).
bool isValidCivil(int year, int month, int day) noexcept;
// The Julian day numbers of 0001-01-01 and 9999-12-31: dates and date-times lie between.
inline constexpr std::int32_t kFirstJulianDay = 1721426;
inline constexpr std::int32_t kLastJulianDay = 5373484;

}  // namespace xbase
