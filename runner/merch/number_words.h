// A number spelled digit by digit in German words, for amounts on cheques and receipts.
//
// `zahl2word` writes the integer part (cut toward zero) in decimal, then puts every digit's
// word behind a hyphen and ends with a hyphen: 105 → "-eins-null-fünf-", −7 → "--sieben-",
// 0 → "-null-". Words in Windows-1252 ("fünf" with the byte 0xFC). Stateless; safe from any
// thread.
#pragma once

#include <string>

namespace portiva {

std::string zahl2word(double number);

}  // namespace portiva
