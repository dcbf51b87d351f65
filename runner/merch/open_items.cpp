#include "runner/merch/open_items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runner/util/byte_text.h"
#include "xbase/base/error.h"

namespace portiva {
namespace {

// The width is a minimum: a longer number is written in full and shifts the column instead of
// losing digits.
std::string rightAligned(long long n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*lld", width, n);
    return buf;
}

// Clamping comes before the cast because converting a double outside the range of long long is
// undefined. NaN and infinities become 0.
long long whole(double n) {
    if (!std::isfinite(n)) return 0;
    return static_cast<long long>(std::trunc(std::clamp(n, -1e15, 1e15)));
}

// The parts of an open-item number: cash point (0: none) and running number.
std::pair<long long, long long> opParts(double number, double cashpoint) {
    const long long n = whole(number);
    // Millions inside the number win over the separate cash point: 3000123 gives 3 and 123
    // whatever is passed, while 123 with cash point 3 gives the same pair.
    if (n >= 1000000) return {n / 1000000, n % 1000000};
    return {whole(cashpoint) > 0 ? whole(cashpoint) : 0, n};
}

}  // namespace

std::string opkennf(std::string_view kind, std::optional<double> amount) {
    const std::string k = trim(kind);
    if (k.size() != 1) return "??";
    switch (k.front()) {
        case 'O':
            // Only a negative amount makes a credit note, so 0 counts as an invoice.
            if (!amount) return "??";
            return *amount < 0 ? "GS" : "RG";
        case 'R':
            return "RA";
        case 'G':
            return "GN";
        case 'K':
            return "KK";
        case 'A':
            return "KO";
        case 'D':
            return "BE";
        default:
            return "??";
    }
}

std::optional<double> amountFromVariables(xbase::EvalContext& caller) {
    // The order matters: opsaldo is looked at only when opbetrag is undefined or not numeric.
    for (const char* name : {"opbetrag", "opsaldo"}) {
        xbase::NameRef ref;
        ref.kind = xbase::NameRef::Kind::Variable;
        ref.name = name;
        xbase::Value v;
        try {
            caller.resolveName(ref, v);
        } catch (const xbase::Error&) {
            continue;  // not defined: the next candidate
        }
        if (v.isNumber()) return v.asDouble();
    }
    return std::nullopt;
}

std::string OpNum2Str(double number, double cashpoint) {
    const auto [cash, running] = opParts(number, cashpoint);
    // Both forms are 9 wide, so lists line up: 123 is padded to 9, and 3000123 becomes " 3-
    // 123".
    if (cash == 0) return rightAligned(running, 9);
    return rightAligned(cash, 2) + "-" + rightAligned(running, 6);
}

std::string OpNumToStr(double number, double cashpoint) {
    const auto [cash, running] = opParts(number, cashpoint);
    if (cash == 0) return std::to_string(running);
    return std::to_string(cash) + "-" + std::to_string(running);
}

std::string Plain_OpText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // The cast is needed where char is signed; otherwise umlauts and other bytes from 128 on
        // would be negative and count as separators.
        if (static_cast<unsigned char>(c) >= 32) {
            // Leading separators vanish, but later ones are not merged: a CR and LF between A and
            // B give "A /  / B".
            out.push_back(c);
        } else if (out.find_first_not_of(' ') != std::string::npos) {
            out.append(" / ");
        }
    }
    return out;
}

OpTextParts Extract_OpText(std::string_view text) {
    OpTextParts parts;
    std::string* target = nullptr;
    for (const char c : text) {
        switch (static_cast<unsigned char>(c)) {
            case 17:
                target = &parts.name;
                continue;
            case 18:
                target = &parts.telephone;
                continue;
            case 19:
                target = &parts.account;
                continue;
            case 20:
                target = &parts.bank;
                continue;
            default:
                break;
        }
        // Text ahead of the first marker has no part to go to and is dropped, as are other control
        // bytes inside a part.
        if (static_cast<unsigned char>(c) < 32 || !target) continue;
        target->push_back(c);
    }
    // The CR form is tried only when all four parts came out empty, so it cannot overwrite marked
    // text. The telephone number is taken from at most 80 bytes after the CR.
    const bool none = parts.name.empty() && parts.telephone.empty() && parts.account.empty() &&
                      parts.bank.empty();
    const auto cr = text.find('\r');
    if (none && cr != std::string_view::npos) {
        parts.name = trim(text.substr(0, cr));
        parts.telephone = trim(text.substr(cr + 1, 80));
    }
    return parts;
}

}  // namespace portiva
