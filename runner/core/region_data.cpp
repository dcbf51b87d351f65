/*
 * Finds the number separators that suit the user's keyboard and answers queries for regional
 * texts. The first path goes from the X layout, or else the environment, to a language and from
 * there to two separators, stored both in the globals and in the evaluation settings so that the
 * two agree. The second path maps a locale identifier to a name, asks QLocale for the text and
 * converts it to the code page. The two paths share no state, so SetDecimalPoint does not affect
 * the queries.
 */
#include "runner/core/region_data.h"

#include <QLocale>
#include <cstdlib>

#include "runner/core/runner_context.h"
#include "runner/util/byte_text.h"
#include "xbase/base/codepage.h"

namespace portiva {
namespace {

// The language of an X keyboard layout.
std::string layoutLanguage(const std::string& layout) {
    static const std::pair<const char*, const char*> layouts[] = {
        {"de", "de_DE"}, {"at", "de_AT"}, {"ch", "de_CH"}, {"es", "es_ES"},
        {"us", "en_US"}, {"gb", "en_GB"}, {"fr", "fr_FR"}, {"it", "it_IT"},
    };
    for (const auto& [name, language] : layouts) {
        if (layout == name) return language;
    }
    // A layout outside the table is returned as it is: "pl" stays "pl", which SetDecimalPoint
    // matches with nothing and so gives "." and ",".
    return layout;
}

const char* environmentLanguage() {
    // The usual precedence of locale variables: LC_ALL overrides the category, and LANG is the
    // fallback. An empty variable counts as unset.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "";
}

const char* localeName(int id) {
    static const std::pair<int, const char*> ids[] = {
        {1031, "de_DE"}, {3079, "de_AT"}, {2055, "de_CH"}, {4103, "de_LU"}, {5127, "de_LI"},
        {1033, "en_US"}, {2057, "en_GB"}, {1036, "fr_FR"}, {4108, "fr_CH"}, {1040, "it_IT"},
        {2064, "it_CH"}, {3082, "es_ES"}, {1043, "nl_NL"}, {2067, "nl_BE"}, {1045, "pl_PL"},
        {1029, "cs_CZ"}, {1038, "hu_HU"},
    };
    for (const auto& [n, name] : ids) {
        if (n == id) return name;
    }
    return nullptr;
}

std::string localeText(const QLocale& locale, int infoType) {
    QString text;
    switch (infoType) {
        case localeinfo::kDecimal:
            text = locale.decimalPoint();
            break;
        case localeinfo::kThousand:
            text = locale.groupSeparator();
            break;
        case localeinfo::kCurrency:
            text = locale.currencySymbol();
            break;
        case localeinfo::kShortDate:
            text = locale.dateFormat(QLocale::ShortFormat);
            break;
        default:
            // No NUL here, so an unknown type differs from a locale whose text is empty, which
            // still yields one character.
            return {};
    }
    // Cut after the conversion, when one character is one byte; 249 leaves room for the NUL. That
    // NUL is part of the string, so "," comes back with size 2.
    return xbase::utf8ToCp1252(text.toUtf8().toStdString()).substr(0, 249) + '\0';
}

}  // namespace

std::string keyboardLanguage(RunnerContext& ctx) {
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        const ProgramResult r = ctx.system().commands().run({"setxkbmap", "-query"}, {}, 5000);
        std::size_t at = r.exitCode == 0 ? r.output.find("layout:") : std::string::npos;
        if (at != std::string::npos) {
            // The 7 is the length of "layout:". From "layout:  de,us" this leaves "de,us", and the
            // next step keeps "de"; a variant such as "ch(fr)" is cut to "ch" in the same way.
            std::string layout = trim(r.output.substr(at + 7, r.output.find('\n', at) - at - 7));
            layout = layout.substr(0, layout.find_first_of(",("));
            if (!layout.empty()) return layoutLanguage(layout);
        }
    }
    std::string language = environmentLanguage();
    // Drops the encoding and modifier: "de_CH.UTF-8" becomes "de_CH", the form that
    // SetDecimalPoint compares.
    return language.substr(0, language.find_first_of(".@"));
}

void SetDecimalPoint(RunnerContext& ctx) {
    const std::string language = keyboardLanguage(ctx);
    std::string point = ".", separator = ",";
    for (const char* comma : {"de_DE", "de_AT", "de_LI", "de_LU", "es_ES"}) {
        if (language == comma) point = ",", separator = ".";
    }
    // Swiss German is not in the list above, so it keeps the default "." and changes only the
    // separator.
    if (language == "de_CH") separator = "'";
    ctx.globals().gcdecimalsep = point;
    ctx.globals().gcthousandsep = separator;
    ctx.evalSettings().point = point.front();
    ctx.evalSettings().separator = separator.front();
}

std::string GetRegionData(int localeId, int infoType) {
    // Both default identifiers are answered from the system locale and must be caught before the
    // table, which does not hold them.
    if (localeId == 1024 || localeId == 2048) return GetUserRegionData(infoType);
    const char* name = localeName(localeId);
    return name ? localeText(QLocale(QString::fromLatin1(name)), infoType) : std::string();
}

std::string GetUserRegionData(int infoType) {
    return localeText(QLocale::system(), infoType);
}

}  // namespace portiva
