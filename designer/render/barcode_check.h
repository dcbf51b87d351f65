// Whether a barcode value can be encoded as it stands, for the batch printer's check of its
// data before printing.
//
// The encoders draw something for any value: digits are padded with "0" or cut, letters passed
// over, a wrong check digit encoded unchanged. This check names what would make the printed
// symbol differ from the value or fail to read: for the digit codes a value of anything but
// digits, with a count other than the element's (with the check flag: n - 1 digits, or n whose
// last is their check digit), and for EAN a last digit that is not the check digit; for Code 39
// characters outside its 43 and more characters than the element's count; for the types drawn
// as modules whatever their encoder refuses. Which check a type
// has is its row in the symbology table. Blanks at either end (the padding of table fields) are
// passed over. Plain C++, stateless.
#pragma once

#include <string>
#include <string_view>

namespace plenvo {

// Empty when the value encodes as it stands; otherwise a German reason, such as
// "enthält andere Zeichen als Ziffern". The value is single-byte for the pattern types and UTF-8
// for the types drawn as modules, whose `option` is the element's.
std::string BarcodeProblem(int type, int n, bool check, std::string_view value, int option = 0);

// The checks of the table's rows, on a value without surrounding blanks. `alwaysChecked`: a full
// value carries its check digit even without the check flag (EAN).
std::string DigitProblem(int n, bool check, bool alwaysChecked, std::string_view value);
std::string Code39Problem(int n, bool check, std::string_view value);

}  // namespace plenvo
