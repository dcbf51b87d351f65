/*
 * Sets up the input widgets with fixed sample data and saves one PNG for each. shootInputClasses
 * leads: it pictures the month window beside the running form, then writes and opens a size table
 * for the size dialog, then fills the function-key menu. Every picture waits for a stretch of
 * event processing, because widgets paint from the event loop. The dialogs use the context of the
 * example passed in, so that example must outlive the call.
 */
#include "widget_screens.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <thread>

#include "runner/forms/date_box.h"
#include "runner/forms/example_form_run.h"
#include "runner/forms/filter_panels.h"
#include "runner/forms/month_form.h"
#include "runner/forms/pos_menu_form.h"
#include "runner/forms/size_dialog.h"
#include "tests/support/installation_tables.h"

namespace screens {

namespace {

// Keeps the event loop turning for at least the given time; a plain sleep would leave show and
// paint events waiting. The short pause in each round spares the processor.
void settle(int ms = 200) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Size scales "01" (numbers) and "02" (letters), opened in the runner's session.
void openSizeScales(portiva::testing::ExampleFormRun& example) {
    using xbase::Value;
    // The loop extends this to gr1 up to gr15, so a scale can hold at most 15 sizes.
    std::string fields = "grschl C(2), codbez C(30)";
    for (int i = 1; i <= 15; ++i)
        fields += ", gr" + std::to_string(i) + " C(9)";
    // Builds one record: the sizes go into gr1, gr2 and so on, each prefixed with the scale's key.
    // "L" is the fourth size of scale "02", so its gr4 holds "02  L". Fields beyond the last size
    // are not named in the row.
    const auto scale = [](const char* key, std::vector<const char*> sizes) {
        samples::Row row{{"grschl", Value::character(key)}, {"codbez", Value::character("")}};
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            row.push_back({"gr" + std::to_string(i + 1),
                           Value::character(std::string(key) + "  " + sizes[i])});
        }
        return row;
    };
    const std::string path = example.world.inst.path("progrsch.dbf");
    samples::writeTable(path, fields.c_str(),
                        {scale("01", {"34", "36", "38", "40", "42", "44", "46", "48"}),
                         scale("02", {"XS", "S", "M", "L", "XL", "XXL"}),
                         scale("03", {"98", "104", "110", "116", "122", "128", "134", "140", "146",
                                      "152", "158", "164", "170", "176"})},
                        {{"grschl", "grschl"}});
    xbase::Session& s = example.world.runner->session();
    // Opening the table is followed by a return to the work area that was current before, so the
    // form's own area stays selected.
    const int caller = s.currentNumber();
    s.use(path, "progrsch").indexes().setOrder("grschl");
    s.select(caller);
    // Nine characters, the width of the gr fields, so the text equals the padded gr4 of scale
    // "02".
    s.setVariable("groesse", Value::character("02  L    "));
}

// The form with the month window of its period's first date box open beside it.
void shootMonthWindow(QWidget& form, portiva::cwAus& period, const QString& dir) {
    using namespace portiva;
    DateBox* from = period.fromBox();
    // Fixed dates, here and for today below, keep the picture the same whatever day the tool runs.
    from->setDate(QDate(2026, 12, 7));
    period.toBox()->setDate(QDate(2026, 12, 21));
    MonthForm month(
        {from->caption, xbase::Value::date(static_cast<std::int32_t>(from->date().toJulianDay())),
         from->mindate, from->maxdate, from->showtoday, from->showweeknumbers, from->starttoday},
        [] { return QDate(2026, 12, 21); }, &form);
    // These flags make the month form a window of its own, so that move takes screen coordinates.
    // They are set before show because changing them hides a visible widget.
    month.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    month.move(from->mapToGlobal(QPoint(0, from->height())));
    month.show();
    month.raise();
    settle(400);
    // The form and the window beside it on one canvas.
    const QRect monthArea(form.mapFromGlobal(month.mapToGlobal(QPoint(0, 0))), month.size());
    // The canvas covers both areas in form coordinates. With a form of 800 × 600 and a 200 × 180
    // window at (700, 500) it measures 900 × 680. If the window starts left of the form, the left
    // edge is negative, and subtracting topLeft shifts both pictures back onto the canvas.
    const QRect all = form.rect().united(monthArea);
    QPixmap picture(all.size());
    // A new pixmap has undefined content, and the corners that neither picture covers would show
    // it.
    picture.fill(QColor(80, 80, 80));
    QPainter p(&picture);
    // Grabbing the form does not include the separate month window, hence the second drawing on
    // top.
    p.drawPixmap(-all.topLeft(), form.grab());
    p.drawPixmap(monthArea.topLeft() - all.topLeft(), month.grab());
    // The painter must let go of the pixmap before it is saved.
    p.end();
    picture.save(dir + "/lager-zeitraum-kalender.png");
    std::printf("%s/lager-zeitraum-kalender.png\n", qPrintable(dir));
}

}  // namespace

void shoot(QWidget& w, const QString& dir, const QString& name) {
    w.raise();
    settle();
    w.grab().save(dir + "/" + name + ".png");
    std::printf("%s/%s.png\n", qPrintable(dir), qPrintable(name));
}

// The false result stands for a missing form or sale-period panel and comes before any picture is
// taken here.
bool shootInputClasses(portiva::testing::ExampleFormRun& example, const QString& dir) {
    using namespace portiva;
    QWidget* form = example.form;
    auto* period = form ? form->findChild<cwAus*>("pnlZeitraum") : nullptr;
    if (!period) return false;
    shootMonthWindow(*form, *period, dir);

    // The table and the groesse variable are put in place before the size dialog is created.
    openSizeScales(example);
    GroeBox sizes(example.world.context);
    sizes.show();
    shoot(sizes, dir, "groessen-dialog");
    sizes.close();

    PosMenuForm menu(example.world.context);
    const char* captions[] = {"Abbruch",        "Preisabfrage",  "Lagerabfrage",
                              "Umbuchung",      "Kundendaten",   "Gutschein",
                              "Retoure",        "Etiketten",     "Kassenbuch",
                              "Tagesabschluss", "Einstellungen", "Daten\u00fcbertragung"};
    // Buttons count from 1 and captions from 0, so button 7, disabled below, is "Retoure".
    for (int i = 1; i <= 12; ++i)
        menu.button(i)->setText(QString::fromUtf8(captions[i - 1]));
    menu.button(7)->setEnabled(false);
    menu.show();
    shoot(menu, dir, "funktionstasten-menue");
    return true;
}

}  // namespace screens
