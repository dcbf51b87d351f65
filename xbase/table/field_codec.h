// Field values in record bytes: decoding a field of a record into a `Value` and encoding a
// `Value` into a record, for every field type except the memo contents themselves (memo
// fields are decoded to and encoded from their block number; the table reads and writes the
// memo file). Null and varlength bits live in the record's `_NullFlags` field.
//
// | type | bytes                                                  | value            |
// |------|--------------------------------------------------------|------------------|
// | C    | blank-padded text                                      | character        |
// | V, Q | text; varlength bit set: real length in the last byte  | character        |
// | N, F | right-justified ASCII number; blanks = 0               | numeric          |
// | L    | T t Y y = true, anything else false                    | logical          |
// | D    | YYYYMMDD; blanks = empty date                          | date             |
// | T    | LE i32 Julian day, LE i32 ms since midnight; 0 = empty | date-time        |
// | I    | LE i32                                                 | integer          |
// | Y    | LE i64 = value × 10 000                                | currency         |
// | B    | LE double                                              | numeric          |
// | M G W| block number: VFP LE u32, others 10 ASCII digits      | (memo)           |
//
// Stateless; decoding never allocates once `out` holds a large enough text buffer.
#pragma once

#include <cstdint>
#include <string>

#include "xbase/expr/value.h"
#include "xbase/table/table_structure.h"

namespace xbase {

bool fieldIsNull(const TableStructure& s, const Field& f, const char* record);
void setFieldNull(const TableStructure& s, const Field& f, char* record, bool null);

// Decodes a non-memo field (null bit honoured).
void decodeField(const TableStructure& s, const Field& f, const char* record, Value& out);
// Whether a number (N, F) or logical (L) field holds nothing: blanks or NULs only (a logical
// also "?", a number also all stars: it did not fit). Its value still reads as 0 or .F., as
// the family's programs read it.
bool fieldIsBlank(const Field& f, const char* record);
// Encodes v into a non-memo field. Throws 9 on a value of the wrong type, 39 when a number
// does not fit, 1581 for null into a field that does not take it.
void encodeField(const TableStructure& s, const Field& f, const Value& v, char* record);

std::uint32_t memoBlock(const TableStructure& s, const Field& f, const char* record);
void setMemoBlock(const TableStructure& s, const Field& f, char* record, std::uint32_t block);

// The record of APPEND BLANK: blanks in text-like fields, zeros in binary ones, varlength bits
// set with length 0; nullable fields are empty, not null (null values are asked for).
std::string blankRecord(const TableStructure& s);
// A blank record with every nullable field NULL.
std::string nullRecord(const TableStructure& s);

// Number formatting of N and F fields: right-justified in width with the given decimals,
// rounded half away from zero; false when it does not fit.
bool formatNumber(double value, int width, int decimals, char* out);
// Parses the ASCII number of an N or F field; blanks give 0.
double parseNumber(const char* p, std::size_t n);

}  // namespace xbase
