/*
 * Builds the globals and the engine session at construction and lets a settings file overwrite the
 * globals later. The globals are the shared state: separators and the date format name are written
 * there first, and the engine's evaluation settings are derived from them. Settings readers and
 * drive maps are built anew on each call, so a changed path or decimal point counts from the next
 * call. loadSettings changes globals only and does not run SetDefault again.
 */
#include "runner/core/runner_context.h"

#include <unistd.h>

#include <cstdio>

#include "runner/core/directory_tree.h"
#include "runner/core/global_table.h"
#include "runner/core/runner_log.h"
#include "runner/core/runner_session.h"
#include "runner/core/session_id.h"
#include "runner/core/value_functions.h"
#include "runner/util/byte_text.h"
#include "runner/util/date_texts.h"
#include "runner/util/number_text.h"
#include "runner/util/recording_user_interface.h"
#include "xbase/base/error.h"

namespace portiva {

// Members are built in the order the class declares them: the function registry needs the
// built-ins as its parent, and the session borrows the globals and the registry. Moving a
// declaration can hand out a reference to something not yet built.
RunnerContext::RunnerContext(RunnerOptions options)
    : regional_(options.regional ? *options.regional : systemRegionalSettings()),
      ui_(options.ui ? std::move(options.ui) : std::make_unique<RecordingUserInterface>()),
      system_(std::move(options.systemRoot), std::move(options.commands)),
      builtins_(xbase::makeBuiltinRegistry()),
      functions_(std::make_unique<xbase::FunctionRegistry>(builtins_.get())),
      session_(std::make_unique<RunnerSession>(globals_, *functions_)) {
    // Comes first because the search for the settings file below needs basedir.
    setDefaultDirectories(globals_, resolveBaseDirectory(options.baseDirectory));
    globals_.gcsetupfile = findNoCase(globals_.basedir, "TILVERO.INI");
    globals_.gc_session = makeSessionId(options.sessionSequenceFile);
    globals_.gcdecimalsep = regional_.decimalPoint;
    globals_.gcthousandsep = regional_.thousandsSeparator;
    registerValueFunctions(*functions_, *this);
    // Must precede SetDefault, which reads the format name stored here.
    SetDateFormat();
    SetDefault();
}

RunnerContext::~RunnerContext() = default;

const std::string& RunnerContext::networkIdentity() const {
    if (!networkIdentity_) networkIdentity_ = networkIdentification();
    return *networkIdentity_;
}

void RunnerContext::reportError(const xbase::Error& error) {
    if (errorReporter_) {
        errorReporter_(error);
        return;
    }
    std::fprintf(stderr, "Fehler %d: %s\n", error.number(), error.what());
}

IniAccess RunnerContext::ini() const {
    return IniAccess(globals_.gcsetupfile,
                     globals_.gcdecimalsep.empty() ? '.' : globals_.gcdecimalsep.front());
}

Drives RunnerContext::drives() const {
    return Drives(system_, DriveMap(ini()));
}

xbase::DateFormat RunnerContext::dateFormat() const {
    // An unknown format name counts as German.
    return xbase::dateFormatFromName(globals_.gcdateformat).value_or(xbase::DateFormat::German);
}

bool RunnerContext::loadSettings() {
    return loadSettings(findNoCase(globals_.basedir, "TILVERO.INI"));
}

bool RunnerContext::loadSettings(const std::string& path) {
    // Set before the check, so after a false result ini() still refers to this path.
    globals_.gcsetupfile = path;
    // A file that exists but cannot be read also gives false, with directories and settings
    // globals left as they were.
    if (::access(globals_.gcsetupfile.c_str(), R_OK) != 0) return false;
    const IniAccess settings = ini();
    applyDirectoryOverrides(globals_, settings);
    readSettingsGlobals(globals_, settings);
    return true;
}

std::string RunnerContext::SetDateFormat() {
    globals_.gcdateformat = dateFormatForPattern(regional_.shortDatePattern);
    // dateFormat() reads the global assigned just above, so the order matters.
    evalSettings().dateFormat = dateFormat();
    return globals_.gcdateformat;
}

void RunnerContext::SetDefault() {
    applyEnvironmentSettings(globals_, session_->settings());
}

xbase::Session& RunnerContext::session() {
    return *session_;
}

xbase::EvalContext& RunnerContext::evalContext() {
    return *session_;
}

xbase::EvalSettings& RunnerContext::evalSettings() {
    return session_->settings().eval;
}

void RunnerContext::setVariable(std::string_view name, xbase::Value value) {
    // The read serves only as a test whether a global has this name; a global therefore wins over
    // a session variable.
    if (readGlobal(globals_, name)) {
        writeGlobal(globals_, name, value);
    } else {
        session_->setVariable(name, std::move(value));
    }
}

void readSettingsGlobals(RunnerGlobals& g, const IniAccess& ini) {
    // Upper case, then at most ten bytes: "kasse-nord-12" becomes "KASSE-NORD".
    g.gcwrkplace = upper(ini.Get_IniVal("GENERAL", "STATION", "RIVEDORUV")).substr(0, 10);
    g.canrepedit = ini.Get_IniVal("SERVICE", "Repedit") == "1";
    const std::string currency = ini.Get_IniVal("GENERAL", "Currency", "EUR");
    // An entry shorter than two bytes, such as "C" or an empty one, gives "EUR".
    g.gccurrency = currency.size() < 2 ? "EUR" : currency;
    // The current value is passed as the default, so a missing entry keeps it.
    g.pricemask1 = ini.Get_IniVal("Prices", "PriceMask1", g.pricemask1);
    g.pricemask2 = ini.Get_IniVal("Prices", "PriceMask2", g.pricemask2);
    g.gndataarea = readNumber(ini.Get_IniVal("General", "DataArea", "0"));
    g.idziffern = ini.Get_IniVal("NumRange", "IDENT_TAIL", g.idziffern);
    g.cashpointnr = readNumber(ini.Get_IniVal("GENERAL", "CASHPOINT", "1"));
    // Two places wide: 3 gives "03", while 100 does not fit and gives "**".
    g.statstr = Num2Str(g.cashpointnr, 2);
}

void applyEnvironmentSettings(const RunnerGlobals& g, xbase::SessionSettings& session) {
    session.deletedHidden = true;
    session.multiLocks = true;
    session.retry = std::chrono::milliseconds(2000);
    session.nearSeek = false;
    xbase::EvalSettings& s = session.eval;
    s.exact = false;
    s.decimals = 2;
    s.dateFormat = xbase::dateFormatFromName(g.gcdateformat).value_or(xbase::DateFormat::German);
    s.century = true;
    // The engine takes a single character, so only the first byte counts; an empty text gives the
    // usual sign.
    s.point = g.gcdecimalsep.empty() ? '.' : g.gcdecimalsep.front();
    s.separator = g.gcthousandsep.empty() ? ',' : g.gcthousandsep.front();
    s.firstDayOfWeek = 2;  // weeks begin on Monday
    s.firstWeek = 2;       // week 1 is the first with four days of the new year (ISO 8601)
}

}  // namespace portiva
