/*
 * Checks the text functions of system_info with fixed inputs, then the box itself against the
 * machine the test runs on, and last its position and its closing by the OK button.
 */
#include "designer/ui/about_box.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "designer/ui/modal_test_support.h"
#include "designer/ui/system_info.h"

namespace plenvo {
namespace {

using F = OsVersion::Family;

// The Windows 95 row carries a build of 0x040A08AE, of which the low 16 bits count: 0x08AE is
// 2222. Its " A " stays untrimmed, an empty service pack drops the colon, and the Other family
// shows no build.
TEST(AboutBox, OperatingSystemLineByFamily) {
    struct Case {
        OsVersion os;
        const char* line;
    } cases[] = {
        {{F::WindowsNT, "", 5, 1, 2600, "Service Pack 2"},
         "Windows NT 5.1 (Build 2600: Service Pack 2)"},
        {{F::WindowsNT, "", 6, 0, 6002, ""}, "Windows NT 6.0 (Build 6002)"},
        {{F::Windows95, "", 4, 10, 0x040A08AE, " A "}, "Windows 95 4.10 (Build 2222:  A )"},
        {{F::Other, "", 3, 11, 300, "x"}, "Windows 3.11"},
        {{F::Unix, "Linux", 6, 1, 0, "Debian GNU/Linux 12 (bookworm)"},
         "Linux 6.1 (Build 0: Debian GNU/Linux 12 (bookworm))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(osLine(c.os), QString::fromUtf8(c.line));
}

TEST(AboutBox, VersionAndMemoryLines) {
    // Four parts are needed for a number to appear; a shorter version leaves the text after
    // "Version " empty.
    EXPECT_EQ(versionLine("1.1.0.9"), "Version 1.1.0.9");
    EXPECT_EQ(versionLine(""), "Version ");
    EXPECT_EQ(versionLine("1.1"), "Version ");
    const QLocale german(QLocale::German, QLocale::Germany);
    // 2^30 bytes are 1,048,576 KB, grouped as the locale does it; 1023 bytes are cut down to 0 KB,
    // not rounded up.
    EXPECT_EQ(memoryLine(1ull << 30, german), "1.048.576 KB");
    EXPECT_EQ(memoryLine(1023, german), "0 KB");
    EXPECT_EQ(memoryLine(1ull << 30, QLocale(QLocale::English, QLocale::UnitedStates)),
              "1,048,576 KB");
}

TEST(AboutBox, ShowsTheProgramVersionTheRunningSystemAndItsMemory) {
    TAboutBox box;
    auto text = [&](const char* name) { return test::child<QLabel>(&box, name)->text(); };
    EXPECT_EQ(box.windowTitle(), "Info");
    EXPECT_EQ(text("Label1"), "Plenvo");
    EXPECT_EQ(text("SKUName"), "Vedov-Aravuz");
    EXPECT_EQ(text("Vers"), "Version 1.1.0.9");
    EXPECT_EQ(text("Label3"), QString::fromUtf8("verfügbarer ArbeitsSpeicher:"));
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_TRUE(text("OS").startsWith(QString::fromLocal8Bit(u.sysname) + " "))
        << text("OS").toStdString();
    EXPECT_TRUE(text("OS").contains("(Build ")) << text("OS").toStdString();
    ASSERT_GT(physicalMemory(), 0u);
    // Uses the box's own locale, because the constructor formats with it and the grouping would
    // differ otherwise.
    EXPECT_EQ(text("PhysMem"), memoryLine(physicalMemory(), box.locale()));
}

TEST(AboutBox, ShownCentredOnTheScreenAndClosedWithOk) {
    QPoint centre, screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The handler has to be in place before ShowAboutBox, which blocks until the box closes; the
    // centre is taken before the click because the box is gone afterwards.
    test::whenModal<TAboutBox>([&](TAboutBox* box) {
        centre = box->geometry().center();
        test::child<QPushButton>(box, "OKButton")->click();
    });
    ShowAboutBox(nullptr);
    EXPECT_LE((centre - screenCentre).manhattanLength(), 8);  // window frame and rounding
}

}  // namespace
}  // namespace plenvo
