// Listings as real servers send them: MLSD facts, the Unix LIST format with and without
// owner and group, symbolic links, years and times, and the Windows server format.
#include "runner/comm/ftp_listing.h"

#include <gtest/gtest.h>

namespace portiva {
namespace {

// Builds the expected time without the range checks of `stamp`, so give it valid parts only.
DateTimeMs at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return dateTimeOf(MakeDate(y, mo, d), h * 3600 + mi * 60 + s);
}

// A fixed day keeps the year guess for lines without a year independent of the clock. Moving it
// changes the expected years of "umsatz.txt" and "alt.txt".
const JulianDay kToday = MakeDate(2026, 3, 10);

TEST(FtpListing, MlsdFacts) {
    const std::string text =
        "type=cdir;modify=20260101000000; .\r\n"
        "type=pdir;modify=20260101000000; ..\r\n"
        "type=file;size=12;modify=20140305170409;perm=radfw; ARTIKEL 01.TXT\r\n"
        "Type=dir;Modify=20200229235959.123;perm=flcdmpe; export\r\n"
        "type=file;size=4294967300;modify=20260101120000;perm=r; big.bin\r\n"
        "nonsense\n";
    // Six lines go in and three rows come out: the folder itself, its parent and the line without
    // a blank are dropped. The order counts too, as whole vectors are compared. "export" has a
    // perm fact without "w" or "a" and must still be a directory.
    const std::vector<FtpDirEntry> want = {
        {"ARTIKEL 01.TXT", 12, ftpattr::kNormal, at(2014, 3, 5, 17, 4, 9)},
        {"export", 0, ftpattr::kDirectory, at(2020, 2, 29, 23, 59, 59)},
        {"big.bin", 4, ftpattr::kReadOnly, at(2026, 1, 1, 12)},  // low 32 bits of the size
    };
    EXPECT_EQ(parseMlsdListing(text), want);
}

TEST(FtpListing, ListLinesOfBothFormats) {
    struct Case {
        const char* line;
        std::optional<FtpDirEntry> entry;
    };
    // The rows vary one trait at a time: missing year, missing group, blanks in names, two- and
    // four-digit Windows years, and 12:30AM, which must give hour 0. The last four must yield
    // nothing, each for its own reason: too few words, the folder itself, its parent, and a size
    // that is no number.
    const Case cases[] = {
        {"-rw-r--r--    1 1000     1000           12 Mar 05 17:04 umsatz.txt",
         FtpDirEntry{"umsatz.txt", 12, ftpattr::kNormal, at(2026, 3, 5, 17, 4)}},
        // a time later than tomorrow belongs to last year
        {"-rw-r--r--    1 ftp      ftp            7 Dec 24 08:00 alt.txt",
         FtpDirEntry{"alt.txt", 7, ftpattr::kNormal, at(2025, 12, 24, 8)}},
        {"drwxr-xr-x    2 0        0            4096 Jan  1  2019 mit  zwei Blanks",
         FtpDirEntry{"mit  zwei Blanks", 4096, ftpattr::kDirectory, at(2019, 1, 1)}},
        {"lrwxrwxrwx 1 owner 9 Feb 2 2021 link -> ziel",  // no group column
         FtpDirEntry{"link", 9, ftpattr::kNormal, at(2021, 2, 2)}},
        {"03-05-14  05:04PM       <DIR>          Export Ordner",
         FtpDirEntry{"Export Ordner", 0, ftpattr::kDirectory, at(2014, 3, 5, 17, 4)}},
        {"12-31-1999  12:30AM                 1234 kasse.dbf",
         FtpDirEntry{"kasse.dbf", 1234, ftpattr::kNormal, at(1999, 12, 31, 0, 30)}},
        {"total 12", std::nullopt},
        {"drwxr-xr-x 2 0 0 4096 Jan 1 2019 .", std::nullopt},
        {"03-05-14  05:04PM <DIR> ..", std::nullopt},
        {"-rw-r--r-- 1 a b notanumber Mar 5 17:04 x", std::nullopt},
    };
    for (const Case& c : cases) {
        // The line is printed on failure, since the loop alone would not show which case broke.
        EXPECT_EQ(parseListLine(c.line, kToday), c.entry) << c.line;
    }
}

TEST(FtpListing, FilePatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // "abc.txt" against "a?.txt" shows that "?" takes exactly one character: it uses up "b", then
    // "." meets "c" with no star to fall back on.
    const Case cases[] = {
        {"ohnepunkt", "*.*", true}, {"a.txt", "", true},        {"A.TXT", "*.txt", true},
        {"a.txt", "*.dbf", false},  {"ab.txt", "a?.TXT", true}, {"abc.txt", "a?.txt", false},
        {"x.tar.gz", "*.gz", true}, {"Müll.txt", "m*", true},   {"a", "a*b*", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesFilePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
    }
}

}  // namespace
}  // namespace portiva
