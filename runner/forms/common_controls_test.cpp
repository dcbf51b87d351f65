/*
 * Drives the form controls as a user would, by showing, clicking and typing, and reads the outcome
 * from geometry, bound table records, files and recorded messages. Controls that need no
 * application get a default `FormContext`; the others get a `FormRunner`, whose `app`, `context`,
 * `errors` and `ui` hold the state the checks look at. Several tests build on the state of their
 * earlier steps, such as a changed date or an error already recorded, so the order of statements
 * inside a test matters.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "runner/core/runner_error.h"
#include "runner/forms/art_pict.h"
#include "runner/forms/big_checker.h"
#include "runner/forms/bound_control.h"
#include "runner/forms/code_boxes.h"
#include "runner/forms/command_buttons.h"
#include "runner/forms/control_wrappers.h"
#include "runner/forms/date_box.h"
#include "runner/forms/date_picker.h"
#include "runner/forms/form_class.h"
#include "runner/forms/form_test_support.h"
#include "runner/forms/page_frames.h"
#include "runner/forms/win_title.h"
#include "runner/forms/zip_controls.h"
#include "runner/util/calendar.h"
#include "tests/support/installation_tables.h"

namespace portiva {
namespace {

namespace fs = std::filesystem;

// The expected left edges follow from first + (k − 1) × step: 12 + 7 × 95 = 677 for button 8 of 8,
// 12 + 2 × 108 = 228 for button 3 of 7, and 22 + 3 × 186 = 580 for button 4 of 4.
TEST(RowButtons, PlacesOfTheTable) {
    struct Case {
        int n, k, width, left;
    } cases[] = {
        {8, 1, 85, 12},   {8, 8, 85, 677},  {7, 3, 95, 228}, {6, 6, 110, 645},
        {5, 2, 135, 170}, {4, 4, 170, 580}, {4, 1, 170, 22},
    };
    FormContext none;
    QWidget bar;
    bar.resize(775, 80);
    // The bar has to be visible first: a child of a hidden parent gets no show event, and that
    // event is what puts the button in its place.
    bar.show();
    for (const Case& c : cases) {
        RowButton b(c.n, c.k, none, &bar);
        b.setGeometry(0, 40, 10, 27);  // as a form file would set it
        b.show();
        // Left edge and width come from the table, while the top of 40 and the height of 27
        // survive from the form's geometry.
        EXPECT_EQ(b.geometry(), QRect(c.left, 40, c.width, 27)) << c.n << c.k;
        EXPECT_EQ(b.objectName(), QStringLiteral("cCmdBut%1%2").arg(c.n).arg(c.k));
    }
    // There is no row of three buttons, and a row of four has no fifth.
    EXPECT_FALSE(rowPlace(3, 1));
    EXPECT_FALSE(rowPlace(4, 5));
}

// An exception thrown in an action must not leave `click`. It ends the action at the throw and its
// number lands in `nerror` of the application object.
TEST(CommandButtons, ErrorsGoToTheApplicationObject) {
    FormRunner r;
    r.app.lsilent = true;
    cCmdBut button(r.forms);
    button.setObjectName("cmdSave");
    bool after = false;
    button.setAction([&] {
        throw RunnerError(1429, "OLE", "CMDSAVE.CLICK", 3);
        after = true;
    });
    button.click();
    EXPECT_EQ(r.app.nerror, 1429);
    EXPECT_FALSE(after);
    EXPECT_EQ(r.context.globals().lasterror, 0);  // not the global handler's
    EXPECT_EQ(button.size(), QSize(95, 27));

    cCmdGrp group(r.forms);
    group.addButton("Eins");
    QPushButton* two = group.addButton("Zwei");
    int clicked = 0;
    group.setAction([&](int n) {
        clicked = n;
        // A different exception type than above. Its number 9 replaces the 1429 still standing in
        // `nerror`, so both types take the same route.
        throw xbase::Error(9, "Typ");
    });
    two->click();
    // The number passed to the action is the button's place in the order of adding, not its
    // caption.
    EXPECT_EQ(clicked, 2);
    EXPECT_EQ(r.app.nerror, 9);
}

// Four steps of 1.2 take 100 to 207, and a fifth would give 248, past the 240 limit. Six steps of
// 0.8 take 1000 to 262; a seventh would give 209, which fits, so it is not taken. Pictures with a
// side of 9 or 8 pixels yield no size at all.
TEST(ArtPict, ScalingRule) {
    struct Case {
        QSize picture;
        std::optional<QSize> shown;
    } cases[] = {
        {{100, 100}, QSize(207, 207)},   // enlarged by 1.2 while below 240 x 320
        {{240, 320}, QSize(240, 320)},   // neither smaller nor larger
        {{1000, 500}, QSize(262, 131)},  // reduced while a reduction stays too wide
        {{300, 200}, QSize(300, 200)},   // 0.8 would make it fit: not reduced
        {{9, 200}, std::nullopt},       {{5000, 8}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(artPictSize(c.picture), c.shown)
            << c.picture.width() << "x" << c.picture.height();
    }
}

TEST(ArtPict, MissingOrBrokenPictureIsNotShown) {
    samples::TestInstallation inst;
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(inst.path("bild.png"))));
    // This file exists but holds plain text, so it tests decoding, whereas "fehlt.png" tests a
    // file that is not there.
    inst.writeFile("kaputt.jpg", "kein Bild");
    FormContext none;
    ArtPict good(none, nullptr, "Bluse Seide", QString::fromStdString(inst.path("bild.png")));
    good.show();
    EXPECT_TRUE(good.isVisible());
    EXPECT_EQ(good.windowTitle(), "Bluse Seide");
    // Seven steps of 1.2 multiply by about 3.583: 60 becomes 214.99 and 80 becomes 286.65, both
    // rounded to the nearest pixel.
    EXPECT_EQ(good.size(), QSize(215, 287));
    // Escape rejects a dialog, which hides it.
    QTest::keyClick(&good, Qt::Key_Escape);
    EXPECT_FALSE(good.isVisible());
    for (const char* file : {"fehlt.png", "kaputt.jpg"}) {
        ArtPict bad(none, nullptr, "x", QString::fromStdString(inst.path(file)));
        EXPECT_FALSE(bad.hasPicture());
        QSignalSpy finished(&bad, &QDialog::finished);
        bad.show();
        EXPECT_FALSE(bad.isVisible()) << file;
        // A modal run over it ends at once instead of waiting for a window nobody sees.
        EXPECT_EQ(bad.exec(), QDialog::Rejected);
    }
}

TEST(ArtPict, StartedByNameWithoutAPictureItIsNoForm) {
    FormRunner r;
    installFormClasses(r.windows, r.forms);
    r.app.lsilent = true;
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(r.inst.path("bild.png"))));
    // Title first, then the picture's path, in the order in which the constructor takes them.
    const auto args = [&](const char* file) {
        return std::vector<xbase::Value>{xbase::Value::character("Bluse Seide"),
                                         xbase::Value::character(r.inst.path(file))};
    };
    // A picture that cannot be loaded makes the start by name fail, and the count of open forms
    // stays at zero.
    EXPECT_FALSE(r.app.ExecForm("ArtPict", args("fehlt.png")));
    EXPECT_EQ(r.app.nformcount(), 0);
    EXPECT_TRUE(r.app.ExecForm("ArtPict", args("bild.png")));
    ASSERT_EQ(r.app.nformcount(), 1);
    EXPECT_EQ(r.app.form(1)->size().width, 262);  // reduced by 0.8 six times
    EXPECT_EQ(r.app.form(1)->size().height, 262);
}

// Compares rendered pixels instead of asking for an icon: checking must change the image, and the
// two classes must look different once checked.
TEST(BigChecker, PictureOnlyWhenChecked) {
    FormContext none;
    BigChecker tick(none);
    Big2Checker stop(none);
    // The casts give the list one element type, so both classes run through the same checks.
    for (BigChecker* b : {static_cast<BigChecker*>(&tick), static_cast<BigChecker*>(&stop)}) {
        EXPECT_EQ(b->size(), QSize(28, 28));
        const QImage off = b->grab().toImage();
        b->click();
        EXPECT_TRUE(b->isChecked());
        EXPECT_NE(b->grab().toImage(), off);
    }
    EXPECT_NE(tick.grab().toImage(), stop.grab().toImage());
}

TEST(WinTitle, ModuleOfTheLevels) {
    samples::TestInstallation inst;
    inst.writeFile("kq_imprt.so", "x");
    const std::string module = inst.path("kq_imprt.so");
    // The message carries the file's date, so the file is stamped with the present time to make it
    // match `today`.
    fs::last_write_time(module, fs::file_time_type::clock::now());
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    // A level naming an existing file is reported with its date, a path with no file behind it
    // without one, and three levels without a path give an empty message. Of fourteen plain levels
    // the tenth is reported.
    struct Case {
        std::vector<std::string> levels;
        std::string message;
    } cases[] = {
        {{"portiva", module, "FORM", "CLICK"},
         "Modul: " + module + " [" + today.toStdString() + "]"},
        {{"portiva", "/nicht/da.so", "FORM", "CLICK"}, "Modul: /nicht/da.so"},
        {{"portiva", "FORM", "CLICK"}, ""},
        {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}, "Modul: 10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moduleMessage(c.levels), c.message);

    FormRunner r;
    WinTitle title(r.forms);
    title.setLevels([&] { return std::vector<std::string>{"portiva", module, "FORM", "CLICK"}; });
    EXPECT_EQ(title.font().pointSize(), 18);
    // A plain right click must stay silent; with Ctrl held the same click puts the message in the
    // status line.
    QTest::mouseClick(&title, Qt::RightButton);
    EXPECT_TRUE(r.ui.texts("status").empty());
    QTest::mouseClick(&title, Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(r.ui.texts("status").size(), 1u);
    EXPECT_EQ(r.ui.texts("status")[0], cases[0].message);
}

// The table `termine` (name, termin) of one record dated 28 February 2026, open and on it.
xbase::WorkArea& openDates(FormRunner& r) {
    const std::string table = r.inst.path("daten/termine.dbf");
    samples::writeTable(table, "name C(10), termin D",
                        {{{"name", xbase::Value::character("A")},
                          {"termin", xbase::Value::date(MakeDate(2026, 2, 28))}}},
                        {});
    xbase::WorkArea& area = r.context.session().use(table, "termine");
    // Bound controls read and write the current record, so the area has to stand on one before a
    // form is shown.
    area.goTop();
    return area;
}

// A bare column name refers to the table just opened. The picker takes the record's date when the
// form is shown and writes a new one as soon as it is set.
TEST(DatePicker, FollowsAndWritesTheBoundField) {
    FormRunner r;
    xbase::WorkArea& area = openDates(r);
    QWidget form;
    auto* picker = new DatePicker(r.forms, &form);
    picker->setDateColumn("termin");
    EXPECT_TRUE(checkBindings(form, r.forms));
    form.show();
    EXPECT_EQ(picker->date(), QDate(2026, 2, 28));
    picker->setDate(QDate(2026, 3, 31));
    // Reads the record again, so the check sees what was stored and not a value still held by the
    // area.
    area.refresh();
    EXPECT_EQ(area.value("termin").julianDay(), MakeDate(2026, 3, 31));

    // The table is known but has no such field: the check fails and one message appears.
    picker->setDateColumn("termine.beginn");
    EXPECT_FALSE(checkBindings(form, r.forms));
    EXPECT_EQ(r.ui.texts("message").size(), 1u);
    picker->setDateColumn("fehlt.termin");
    // From here on the failure is read from `lasterror` instead of from a message; this time it is
    // the alias that does not exist.
    r.errors.SetErrSave();
    EXPECT_FALSE(checkBindings(form, r.forms));
    EXPECT_EQ(r.context.globals().lasterror, xbase::err::kAliasNotFound);
}

// Two form files differ in nothing but the bound column. The one with the existing field opens,
// the other must be refused with an error and without adding to the open forms.
TEST(DatePicker, AFormWhoseBoundFieldIsMissingIsNotShown) {
    FormRunner r;
    installFormClasses(r.windows, r.forms);
    r.app.lsilent = true;
    r.errors.SetErrSave();
    const std::string table = r.inst.path("daten/termine.dbf");
    samples::writeTable(table, "termin D", {{{"termin", xbase::Value::date(MakeDate(2026, 1, 2))}}},
                        {});
    r.context.session().use(table, "termine");
    r.context.globals().formdir = r.inst.path("forms/");
    const auto formFile = [](const char* column) {
        return std::string(
                   "<ui version=\"4.0\"><class>Termin</class>"
                   "<widget class=\"QWidget\" name=\"Termin\">"
                   "<widget class=\"DatePicker\" name=\"dtpTermin\">"
                   "<property name=\"date_column\"><string>") +
               column + "</string></property></widget></widget></ui>";
    };
    r.inst.writeFile("forms/gut.ui", formFile("termin"));
    r.inst.writeFile("forms/schlecht.ui", formFile("beginn"));
    EXPECT_TRUE(r.app.DoForm("gut"));
    // Checked between the two calls, so the error found afterwards can come only from the second
    // form.
    EXPECT_EQ(r.context.globals().lasterror, 0);
    EXPECT_FALSE(r.app.DoForm("schlecht"));
    EXPECT_EQ(r.context.globals().lasterror, xbase::err::kVariableNotFound);
    EXPECT_EQ(r.app.nformcount(), 1);
}

// A date box of a form file names its table field: it shows the current record's date, writes
// a changed one, and a field that is not there keeps the form from being shown.
TEST(DateBox, BoundToATableFieldByName) {
    FormRunner r;
    xbase::WorkArea& area = openDates(r);
    QWidget form;
    auto* box = new DateBox(r.forms, &form);
    box->setControlSource("termine.termin");
    EXPECT_TRUE(checkBindings(form, r.forms));
    form.show();
    EXPECT_EQ(box->text(), "28.02.2026");
    // Setting the text alone does not finish the edit; the key press below is what makes the box
    // write to the record.
    box->setText("31.03.2026");
    QTest::keyClick(box, Qt::Key_Return);  // the box's edit finished, as on leaving it
    area.refresh();
    EXPECT_EQ(area.value("termin").julianDay(), MakeDate(2026, 3, 31));
    EXPECT_EQ(r.context.globals().lasterror, 0);

    r.errors.SetErrSave();
    for (const char* name : {"termine.beginn", "fehlt.termin"}) {
        box->setControlSource(name);
        EXPECT_FALSE(checkBindings(form, r.forms)) << name;
    }
    // Both names fail in turn and the later one is what remains: "fehlt" is no open table, hence
    // the alias error.
    EXPECT_EQ(r.context.globals().lasterror, xbase::err::kAliasNotFound);

    installFormClasses(r.windows, r.forms);
    r.app.lsilent = true;
    r.context.globals().formdir = r.inst.path("forms/");
    r.inst.writeFile("forms/termin.ui",
                     "<ui version=\"4.0\"><class>Termin</class>"
                     "<widget class=\"QWidget\" name=\"Termin\">"
                     "<widget class=\"DateBox\" name=\"txtTermin\">"
                     "<property name=\"controlsource\"><string>beginn</string></property>"
                     "</widget></widget></ui>");
    // The form file gives a bare field name, so no alias is looked up and the error is the one for
    // an unknown variable.
    EXPECT_FALSE(r.app.DoForm("termin"));
    EXPECT_EQ(r.context.globals().lasterror, xbase::err::kVariableNotFound);
    EXPECT_EQ(r.app.nformcount(), 0);
}

// Supplies three files: a long run of one letter, a tiny second file, and one in a subfolder that
// a search without recursion must miss. `dir` is initialised from `r`, so `r` has to be declared
// before it.
struct ZipFixture : ::testing::Test {
    FormRunner r;
    std::string dir = r.inst.path("zip/");

    void SetUp() override {
        r.inst.writeFile("zip/a.txt", std::string(200000, 'a'));
        r.inst.writeFile("zip/b.dbf", "bbb");
        r.inst.writeFile("zip/sub/c.txt", "ccc");
    }
    // The entries of an archive as Python's zipfile reads them: name, size, method.
    std::string pythonListing(const std::string& archive) {
        // `testzip` reads the entries and compares their checksums. Error output is appended to
        // the listing, so a Python failure shows up as a mismatch in the comparison.
        QProcess p;
        p.start("python3",
                {"-c",
                 "import sys,zipfile\n"
                 "z=zipfile.ZipFile(sys.argv[1])\n"
                 "assert z.testzip() is None\n"
                 "for i in z.infolist(): print(i.filename, i.file_size, i.compress_type)",
                 QString::fromStdString(archive)});
        p.waitForFinished();
        return p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    }
};

TEST_F(ZipFixture, ZipsWhatAnIndependentReaderReads) {
    ZipControl zip(r.forms);
    zip.zipfile = dir + "out.zip";
    // Items are separated by blanks and may hold wildcards; "sub/c.txt" is left out because
    // recursion is not on yet.
    zip.itemlist = dir + "*.txt " + dir + "b.dbf";
    EXPECT_TRUE(zip.Zip());
    // The last number is the method: 8 is deflate, which is used even for a file of three bytes,
    // and 0 in the later listing is stored without compression.
    EXPECT_EQ(pythonListing(zip.zipfile), "a.txt 200000 8\nb.dbf 3 8\n");
    EXPECT_EQ(r.ui.texts("status").back(), "Status: b.dbf   100%");

    zip.Init_Control();
    EXPECT_EQ(zip.statustitle, "ZIP Status");
    zip.zipfile = dir + "rec.zip";
    zip.itemlist = dir + "*.txt";
    // With recursion the file from the subfolder is packed too, under its bare name "c.txt"
    // without "sub/".
    zip.recurse = true;
    zip.compressionfactor = 0;
    EXPECT_TRUE(zip.Zip());
    EXPECT_EQ(pythonListing(zip.zipfile), "a.txt 200000 0\nc.txt 3 0\n");

    // Nothing matches, so the call fails with `kNoItems`; `zipfile` still names the archive
    // written just before, which must survive.
    zip.itemlist = dir + "*.xyz";
    EXPECT_FALSE(zip.Zip());
    EXPECT_EQ(zip.nerror, ziperr::kNoItems);
    EXPECT_EQ(r.ui.texts("status").back(), "Zip-Control: Fehler 2");
    EXPECT_EQ(r.ui.calls().back().timeout, 10);
    EXPECT_TRUE(fs::exists(zip.zipfile));  // an archive not begun is left alone
}

TEST_F(ZipFixture, UnzipsInsideTheDestinationOnly) {
    ZipControl zip(r.forms);
    zip.zipfile = dir + "out.zip";
    zip.itemlist = dir + "a.txt " + dir + "b.dbf";
    ASSERT_TRUE(zip.Zip());
    UnzControl unz(r.forms);
    EXPECT_EQ(unz.statustitle, "UnZIP Status");
    unz.zipfile = zip.zipfile;
    unz.destination = r.inst.path("aus");
    // The upper-case pattern has to match "b.dbf", so case is ignored, and "a.txt" must stay in
    // the archive.
    unz.itemlist = "*.DBF";
    EXPECT_TRUE(unz.Unzip());
    EXPECT_TRUE(fs::exists(r.inst.path("aus/b.dbf")));
    EXPECT_FALSE(fs::exists(r.inst.path("aus/a.txt")));

    // An archive whose entry steps out of the destination.
    QProcess p;
    p.start("python3", {"-c",
                        "import sys,zipfile\n"
                        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                        "z.writestr('../../boese.txt','x')\n"
                        "z.close()",
                        QString::fromStdString(dir + "evil.zip")});
    ASSERT_TRUE(p.waitForFinished());
    unz.zipfile = dir + "evil.zip";
    // The pattern from the first part would skip "boese.txt"; an empty list lets the entry be
    // considered.
    unz.itemlist.clear();
    EXPECT_FALSE(unz.Unzip());
    EXPECT_EQ(unz.nerror, ziperr::kUnsafeEntry);
    EXPECT_EQ(r.ui.texts("status").back(), "UnZip-Control: Fehler 4");
    // From the folder "aus", two steps up lead to the parent of the installation folder. Both that
    // place and the installation folder itself are checked.
    EXPECT_FALSE(fs::exists(r.inst.path("boese.txt")));
    EXPECT_FALSE(fs::exists(r.inst.path("../boese.txt")));

    // The file holds just "bbb", so opening it as an archive must fail with an error of its own.
    unz.zipfile = dir + "b.dbf";  // not an archive
    EXPECT_FALSE(unz.Unzip());
    EXPECT_EQ(unz.nerror, ziperr::kArchive);
}

}  // namespace
}  // namespace portiva

namespace portiva {
namespace {

// Qt Designer knows a class as "portiva::<name>" and saves a widget under its C++ class name:
// every class of the table builds without a runner and is a class of exactly its name.
TEST(WidgetClasses, EachBuildsWithoutARunnerUnderItsOwnName) {
    FormContext none;
    QWidget parent;
    // Taken by reference because the last check compares addresses; a copy would never equal the
    // table's entry.
    for (const FormClass& c : widgetClasses()) {
        static const std::vector<xbase::Value> kNoArguments;
        // The widget is destroyed at the end of each pass, before its parent, which would
        // otherwise delete it a second time.
        std::unique_ptr<QWidget> built(c.create(FormArgs{none, &parent, kNoArguments}));
        ASSERT_NE(built, nullptr) << c.name;
        EXPECT_EQ(std::string(built->metaObject()->className()), std::string("portiva::") + c.name);
        // Two entries of the same name could not both pass, since the lookup returns a single
        // address for a name.
        EXPECT_EQ(findFormClass(c.name), &c);
    }
}

}  // namespace
}  // namespace portiva

namespace portiva {
namespace {

TEST(ControlWrappers, TheirSettings) {
    FormContext none;
    QWidget form;
    form.resize(400, 300);
    auto* picker = new pickdate(none, &form);
    // Set before the form is shown, which is when the picker takes it over; later changes run the
    // other way, from the picker into `seldate`.
    picker->seldate = QDate(2026, 4, 30);
    auto* bar = new statusbar(none, &form);
    form.show();
    EXPECT_EQ(picker->date(), QDate(2026, 4, 30));
    picker->setDate(QDate(2026, 5, 2));
    EXPECT_EQ(picker->seldate, QDate(2026, 5, 2));
    EXPECT_EQ(picker->calendarWidget()->weekdayTextFormat(Qt::Sunday).fontWeight(), QFont::Normal);
    // `bottom` of a `QRect` is the last row inside it, so a form 380 pixels high gives 379. The
    // bar has to follow the form's resizing.
    EXPECT_EQ(bar->geometry().bottom(), form.height() - 1);
    form.resize(500, 380);
    EXPECT_EQ(bar->geometry().bottom(), 379);
    EXPECT_EQ(bar->width(), 500);

    v24ctrl port(none);
    // Ports count from 1 and the device files from 0, so port 3 is "/dev/ttyS2".
    port.commport = 3;
    EXPECT_EQ(port.devicePath(), "/dev/ttyS2");
    EXPECT_EQ(port.settings, "9600,N,8,1");
}

TEST(ControlWrappers, SocketReachesAServerOnLoopback) {
    QTcpServer server;
    // No port is given, so the system picks a free one, and `serverPort` below tells the client
    // which.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    FormContext none;
    winsock sock(none);
    sock.remotehost = "127.0.0.1";
    sock.remoteport = server.serverPort();
    sock.Connect();
    // Server and client share this thread. The blocking waits, each up to five seconds, move the
    // connection and the data along without an event loop.
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(sock.socket()->waitForConnected(5000));
    sock.socket()->write("KASSE 7\r\n");
    ASSERT_TRUE(sock.socket()->waitForBytesWritten(5000));
    ASSERT_TRUE(peer->waitForReadyRead(5000));
    EXPECT_EQ(peer->readAll(), "KASSE 7\r\n");
}

}  // namespace
}  // namespace portiva

namespace portiva {
namespace {

TEST(PageFrames, PagesGetTheObjectsOfTheirClasses) {
    FormRunner r;
    PageFrm3 frame(r.forms);
    frame.resize(600, 300);
    EXPECT_EQ(frame.count(), 0);
    // The class names are set before the frame is shown, because showing is what creates the
    // objects. Pages count from 1, tabs from 0, so tab 2 is "Page3".
    frame.page(1)->setProperty("cwin", "cwAus");
    frame.page(2)->setProperty("cwin", "gibtsnicht");
    frame.page(3)->setProperty("cwin", "PosMenuForm");
    EXPECT_EQ(frame.count(), 3);
    EXPECT_EQ(frame.tabText(2), "Page3");
    frame.show();
    QWidget* first = frame.page(1)->findChild<QWidget*>("oWin");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->metaObject()->className()), "portiva::cwAus");
    EXPECT_EQ(first->size(), QSize(596, 270));
    EXPECT_TRUE(first->isVisible());
    // An unknown class name leaves its page empty and does not disturb the others.
    EXPECT_EQ(frame.page(2)->findChild<QWidget*>("oWin"), nullptr);
    QWidget* menu = frame.page(3)->findChild<QWidget*>("oWin");
    ASSERT_NE(menu, nullptr);
    // The form must sit in the page as a child and not open as a window of its own.
    EXPECT_FALSE(menu->isWindow());
    frame.hide();
    frame.show();  // filled once
    EXPECT_EQ(frame.page(1)->findChildren<QWidget*>("oWin").size(), 1);
}

TEST(CodeBoxes, KeysWhileTheListIsClosed) {
    FormContext none;
    codecombo code(none);
    code.setRows({{"  1", "Damen"}, {"ABC", "Herren"}});
    code.show();
    // The letters are upper-cased as they arrive, and the fourth is dropped by the limit of three
    // characters.
    QTest::keyClicks(code.lineEdit(), "abcd");
    EXPECT_EQ(code.lineEdit()->text(), "ABC");
    QTest::keyClick(code.lineEdit(), Qt::Key_F5);
    QTest::keyClick(code.lineEdit(), Qt::Key_F12);
    EXPECT_EQ(code.lineEdit()->text(), "ABC");
    // `setRows` left no row selected, so `code` returns the text of the edit field.
    EXPECT_EQ(code.code(), "ABC");

    bezcombo description(none);
    description.setRows({{"Damen", "  1"}, {"Herren", "ABC"}});
    description.setCurrentIndex(0);
    description.show();
    EXPECT_EQ(description.focusPolicy(), Qt::ClickFocus);  // not a tab stop
    // A plain combo box would jump to "Herren" on H and move on with Down; here both keys are
    // swallowed.
    QTest::keyClicks(&description, "H");
    QTest::keyClick(&description, Qt::Key_Down);
    EXPECT_EQ(description.currentIndex(), 0);  // typing does nothing while closed
    // The code comes from the second column with its leading blanks intact.
    EXPECT_EQ(description.code(), "  1");
    EXPECT_EQ(description.rowOfCode("abc"), 1);
}

TEST(DateBox, TheMainWindowStaysOpenWhileTheCalendarIs) {
    FormContext none;
    QMainWindow main;
    main.show();
    DateBox box(none);
    // Starts as true so that the check below also fails if the calendar function is never called.
    bool closedDuring = true;
    // Stands in for the real calendar and runs while the box counts as open. It tries to close the
    // main window in that moment, then returns no date, as when nothing is chosen.
    box.setCalendar([&](const MonthOptions&) {
        main.close();
        closedDuring = !main.isVisible();
        EXPECT_TRUE(box.popupopen());
        return std::optional<QDate>();
    });
    box.openCalendar();
    EXPECT_FALSE(closedDuring);
    EXPECT_FALSE(box.popupopen());
    // Once the calendar is done the same call must succeed, so the block does not outlast it.
    main.close();
    EXPECT_FALSE(main.isVisible());
}

}  // namespace
}  // namespace portiva
