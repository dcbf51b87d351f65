/*
 * Tests the way from a form description to live widgets by two routes: FormLoader reading a buffer
 * directly, and QtApplicationWindows loading a file or creating a class by name once
 * installFormClasses has run. A FormsWorld supplies the installation folder, the open table
 * `prolag` and the form context; it is declared ahead of whatever borrows from it, so it is
 * destroyed last. The cases cover good files, broken files that must leave no widget behind, and
 * controls whose table or field cannot be found.
 */
#include "runner/forms/form_loader.h"

#include "runner/forms/ingrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QPushButton>

#include "runner/forms/basegrid.h"
#include "runner/forms/form_class.h"
#include "runner/forms/forms_test_support.h"
#include "runner/ui/main_window.h"
#include "runner/ui/qt_application_windows.h"

namespace portiva {
namespace {

using testing::FormsWorld;

// A form file with one control of the class named.
std::string formWith(const std::string& className) {
    // The class name is pasted in unescaped, so it must be valid inside an XML attribute. The
    // tests look up the object names Lager, grdLager and cmdOk.
    return "<ui version=\"4.0\"><class>Lager</class><widget class=\"QWidget\" name=\"Lager\">"
           "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>400</width>"
           "<height>300</height></rect></property>"
           "<widget class=\"" +
           className +
           "\" name=\"grdLager\"/>"
           "<widget class=\"QPushButton\" name=\"cmdOk\"/></widget></ui>";
}

TEST(FormLoader, FormFilesUseTheRegisteredClassesByName) {
    FormsWorld w(10);
    FormLoader loader(w.context);
    // Three spellings of one class: letter case and a leading namespace make no difference to the
    // lookup.
    for (const char* name : {"grid05", "GRID05", "portiva::grid05"}) {
        QByteArray bytes = QByteArray::fromStdString(formWith(name));
        // QBuffer only points at the byte array, so `bytes` has to outlive `file`.
        QBuffer file(&bytes);
        QString error;
        std::unique_ptr<QWidget> form(loader.loadForm(file, error));
        ASSERT_NE(form, nullptr) << name << ": " << error.toStdString();
        auto* grid = form->findChild<basegrid*>("grdLager");
        ASSERT_NE(grid, nullptr) << name;
        // Five fixed columns show that grid05 itself was built, not just some basegrid.
        EXPECT_EQ(grid->fixedColumns(), 5);
        EXPECT_NE(form->findChild<QPushButton*>("cmdOk"), nullptr);
    }
}

TEST(FormLoader, AFileThatIsNotXmlOrNamesAnUnknownClassShowsNothing) {
    FormsWorld w(10);
    struct Case {
        std::string file;
        const char* reason;  // part of the error
    };
    const Case cases[] = {
        {formWith("grid99"), "Unbekannte Klasse grid99"},
        {"<ui><widget", ""},
        {"", ""},
    };
    samples::TestInstallation& inst = w.inst;
    PortivaMainWindow main(MainWindowOptions{});
    QtApplicationWindows windows(&main);
    installFormClasses(windows, w.context);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        inst.writeFile("lager.ui", c.file);
        // Counted before each load, so that a half-built form left over from a failed load shows
        // up as a difference afterwards.
        const auto before = QApplication::topLevelWidgets().size();
        try {
            windows.loadFormFile(inst.path("lager.ui"));
            // Reached only when the load returns normally; the failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const xbase::Error& e) {
            EXPECT_NE(std::string(e.what()).find("Formulardatei fehlerhaft"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // No event loop runs in the test, so widgets given to deleteLater would still be alive and
        // counted. This carries out the pending deletions first.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
    }
    // The same windows object then loads a good file under the same name: earlier failures must
    // not spoil later loads.
    inst.writeFile("lager.ui", formWith("grid03"));
    auto form = windows.loadFormFile(inst.path("lager.ui"));
    EXPECT_EQ(form->name(), "Lager");
}

TEST(FormLoader, EveryClassIsAFormClassOfTheApplicationObject) {
    FormsWorld w(10);
    PortivaMainWindow main(MainWindowOptions{});
    QtApplicationWindows windows(&main);
    installFormClasses(windows, w.context);
    for (const FormClass& c : formClasses()) {
        std::string upper = c.name;
        // The unsigned char cast is needed because toupper is undefined for negative char values.
        // "basegrid" becomes "BASEGRID", and className() must report that upper-case form.
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        auto form = windows.createForm(upper, {});
        ASSERT_NE(form, nullptr) << c.name;
        EXPECT_EQ(form->className(), upper);
        form->release();
    }
    // A name that merely begins with a registered one must not match.
    EXPECT_EQ(findFormClass("INGRID_X"), nullptr);
}

}  // namespace
}  // namespace portiva

namespace portiva {
namespace {

TEST(FormLoader, AGridOrPickerOverAMissingTableOrFieldRefusesTheFormThroughTheHandler) {
    struct Case {
        const char* control;
        int error;
    };
    // The world opens only `prolag`, so "keinfeld" fails as an unknown field and "artikel" as an
    // unknown alias; the third case takes the picker's path instead of the grid's.
    const Case cases[] = {
        {"<widget class=\"grid05\" name=\"datagrid\"><property name=\"recordsource\"><string>"
         "prolag</string></property><property name=\"columnsources\"><string>identnr;keinfeld"
         "</string></property></widget>",
         xbase::err::kVariableNotFound},
        {"<widget class=\"grid05\" name=\"datagrid\"><property name=\"recordsource\"><string>"
         "artikel</string></property></widget>",
         xbase::err::kAliasNotFound},
        {"<widget class=\"GridPopup\" name=\"popFiliale\"><property name=\"listsource\"><string>"
         "prolag</string></property><property name=\"listfield\"><string>keinfeld</string>"
         "</property></widget>",
         xbase::err::kVariableNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // A new world for each case, so that an error number left by the previous case cannot
        // satisfy the check.
        testing::FormsWorld w(10);
        PortivaMainWindow main(MainWindowOptions{});
        QtApplicationWindows windows(&main);
        installFormClasses(windows, w.context);
        w.inst.writeFile("lager.ui", std::string("<ui version=\"4.0\"><widget class=\"QWidget\" "
                                                 "name=\"Lager\">") +
                                         c.control + "</widget></ui>");
        EXPECT_THROW(windows.loadFormFile(w.inst.path("lager.ui")), xbase::Error);
        // The error must arrive twice: thrown to the caller, and recorded by the global handler
        // under its number.
        EXPECT_EQ(w.lastError(), c.error);
    }
}

}  // namespace
}  // namespace portiva

namespace portiva {
namespace {

TEST(FormLoader, SearchBoxesOfAFormFileJoinTheirGridColumnsAlsoWhenHidden) {
    testing::FormsWorld w(10);
    FormLoader loader(w.context);
    // The boxes name their column only by `gridcolumn`, counted from 1, and the second is marked
    // invisible in the file. Both must still be joined to the grid.
    QByteArray bytes(
        "<ui version=\"4.0\"><widget class=\"QWidget\" name=\"Lager\">"
        "<widget class=\"portiva::grid02\" name=\"datagrid\"><property name=\"recordsource\">"
        "<string>prolag</string></property><property name=\"columnsources\"><string>identnr;"
        "artikelnr</string></property></widget>"
        "<widget class=\"portiva::ingrid\" name=\"GridBox1\"><property name=\"gridcolumn\">"
        "<number>1</number></property></widget>"
        "<widget class=\"portiva::ingrid\" name=\"GridBox2\"><property name=\"gridcolumn\">"
        "<number>2</number></property><property name=\"visible\"><bool>false</bool></property>"
        "</widget></widget></ui>");
    QBuffer file(&bytes);
    QString error;
    std::unique_ptr<QWidget> form(loader.loadForm(file, error));
    ASSERT_NE(form, nullptr) << error.toStdString();
    // Children of an unshown form are never visible, so without this the last check would prove
    // nothing.
    form->show();
    auto* grid = form->findChild<basegrid*>("datagrid");
    ASSERT_NE(grid->tableModel(), nullptr);
    EXPECT_EQ(grid->columnBox(1), form->findChild<ingrid*>("GridBox1"));
    EXPECT_EQ(grid->columnBox(2), form->findChild<ingrid*>("GridBox2"));
    EXPECT_FALSE(form->findChild<ingrid*>("GridBox1")->isVisible());
}

}  // namespace
}  // namespace portiva
