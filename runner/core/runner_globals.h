// The process-wide values of the runner that the shared procedures read instead of taking them
// as arguments: global settings and switches, and the range-filter values.
//
// One instance lives in the runner's context (`RunnerContext`); procedures read and set the
// typed fields directly, and expressions reach them by name through the context (see
// global_table.h). Texts are bytes in Windows-1252 ("\x80" is the euro sign). Initial values
// are those a procedure sees before the settings file was read. Not shared between threads.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "runner/util/calendar.h"

namespace portiva {

struct RangeFilters {
    // Filter expressions, the always-true condition until a filter procedure sets them.
    std::string fifilter = ".T.", fafilter = ".T.", lifilter = ".T.", wafilter = ".T.",
                kofilter = ".T.";
    // Bounds of branch, colour, supplier and product group: three blanks each.
    std::string vonfil = "   ", bisfil = "   ", vonfar = "   ", bisfar = "   ", vonlie = "   ",
                bislie = "   ", vonwar = "   ", biswar = "   ";
    // Collections: two blanks each.
    std::string koll1 = "  ", koll2 = "  ", koll3 = "  ", koll4 = "  ", koll5 = "  ", koll6 = "  ",
                koll7 = "  ", koll8 = "  ";
    // Display texts of the chosen ranges.
    std::string xwar, xlief, xfil, xkoll;
    // Date bounds: receipt, issue, general.
    JulianDay vonein = kEmptyDate, bisein = kEmptyDate, vonaus = kEmptyDate, bisaus = kEmptyDate,
              vondat = kEmptyDate, bisdat = kEmptyDate;
};

struct RunnerGlobals {
    // Directory tree: absolute, native separator, each ending with it (directory_tree.h).
    std::string basedir, progdir, sysdir, hlpdir, repdir, tmpdir, logdir, formdir, libdir, labdir,
        datdir, impdir, expdir, picdir, prvdir, bakdir, fontdir, posdir;

    std::string gc_country = "DE";
    std::string gcwrkplace = "TILVERO";
    std::string user_name = "UNBEKANNT";
    std::string gc_session;  // set once at start, unique per process start
    std::string gccurrency = "EUR";
    std::string gccursymbol = "\x80";
    std::string _taldor = "POS";
    std::string gcdecimalsep = ".";
    std::string gcthousandsep = ",";
    std::string gcdateformat = "GERMAN";
    std::string pricemask1 = "99999.99";
    std::string pricemask2 = "99999.99";
    std::string idziffern = "0123456789";
    std::string statstr;
    std::string gcsetupfile;

    double cashpointnr = 0;
    double gndataarea = 0;
    double defaultvat = 19.0;
    double eurofakt = 1.95583;
    double gneurorate = 1.0;
    double mondprz = 0.0;
    double loglevel = 0, lasterror = 0, gnbranchgrp = 0, gnuserno = 0, gnrights = 0;

    bool canrepedit = false;
    bool gl_prodvat = false;
    bool glautorun = true;
    bool istaldorwin = false, istilvero = false, clearprog = false, st_log = false,
         gl_nosupname = false, gl_touchscrn = false, gldatashare = false, gl_numwarcod = false,
         dologout = false, shutdownflag = false;

    std::string ladenfil, umbuchfil, x_auxfil1, x_auxfil2, gcbranchlst;

    RangeFilters filters;

    // The size array of the scales a module loaded: rows of 15 size values (9 characters:
    // scale key, two characters, size text), read by `FindSize`.
    std::vector<std::array<std::string, 15>> sizeArray;
};

}  // namespace portiva
