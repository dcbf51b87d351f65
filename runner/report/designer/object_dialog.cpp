/*
 * Builds a property dialog from one layout object and reads an edited object back out of it. The
 * constructor adds only the rows the object's kind has, top to bottom through a shared row
 * counter, and leaves the pointers of all other controls null. object() starts from the untouched
 * original and overwrites a part only where its control exists, so whatever the dialog does not
 * show survives. Colours are the exception: they live in two members that the colour buttons
 * change directly. accept() checks the typed expressions before the dialog may close.
 */
#include "runner/report/designer/object_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "runner/report/designer/dialog_parts.h"
#include "runner/report/designer/layout_designer.h"
#include "xbase/base/codepage.h"

namespace portiva::report::designer {

namespace {

// Fills a combo box whose entries carry the stored number as item data and selects the entry for
// `current`. A value outside the list gets an entry of its own, so confirming the dialog writes it
// back unchanged: pen size 3 is not among 0, 1, 2, 4 and 6, so "3" is appended as the sixth entry
// and selected.
QComboBox* choices(QWidget* parent, const char* name,
                   std::initializer_list<std::pair<QString, int>> list, int current) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const auto& [text, value] : list)
        box->addItem(text, value);
    const int at = box->findData(current);
    if (at < 0) box->addItem(QString::number(current), current);  // kept as found
    box->setCurrentIndex(at >= 0 ? at : box->count() - 1);
    return box;
}

int value(const QComboBox* box) {
    return box->currentData().toInt();
}

// 0 fixed to the top (the default), 1 floating, 2 fixed to the bottom.
int positionOf(const LayoutObject& o) {
    // Floating wins when both flags are set, and an object with no flag at all counts as 0.
    // Several flag combinations therefore share one position, which is why object() compares
    // positions before it touches the flags.
    return o.floating ? 1 : o.fixToBottom ? 2 : 0;
}

}  // namespace

// `sources` and `prompts` are kept as references and used by the button handlers and accept(), so
// they must outlive the dialog. The colours are copied into members because no control holds them
// as a value. The order of the add calls is the order of the rows on screen, and the buttons take
// whatever row is left at the end.
ObjectDialog::ObjectDialog(const LayoutObject& object, const ExpressionSources& sources,
                           const DesignerPrompts& prompts, QWidget* parent)
    : QDialog(parent),
      original_(object),
      penColour_(object.pen.colour),
      fillColour_(object.fill.colour),
      sources_(sources),
      prompts_(prompts) {
    setObjectName(QStringLiteral("ObjectDialog"));
    setWindowTitle(QStringLiteral("Eigenschaften"));
    grid_ = new QGridLayout(this);
    const ObjectKind kind = object.kind;
    addContentRows(object);
    if (kind == ObjectKind::Label || kind == ObjectKind::Field) addFontRows(object);
    if (kind == ObjectKind::Line || kind == ObjectKind::Box) addPenRows(object);
    if (kind == ObjectKind::Box) addFillRows(object);
    addPrintRows(object);
    if (kind == ObjectKind::Field) addCalculationRows(object);
    grid_->addWidget(okCancel(this), row_, 0, 1, 3);
}

// The grid has three columns: caption, control, and the builder button of expression rows.
// Controls without such a button span the last two, so right edges line up. Moving `row_` on here
// is what keeps the next row from landing on top of this one.
void ObjectDialog::put(const QString& caption, QWidget* w) {
    grid_->addWidget(new QLabel(caption, this), row_, 0);
    grid_->addWidget(w, row_++, 1, 1, 2);
}

void ObjectDialog::addContentRows(const LayoutObject& object) {
    const ObjectKind kind = object.kind;
    if (kind == ObjectKind::Label) {
        text_ = new QLineEdit(qtText(object.text), this);
        text_->setObjectName(QStringLiteral("TextEdit"));
        put(QStringLiteral("Text :"), text_);
    }
    // A picture read from a file has no expression to edit, so `expression_` stays null for it and
    // accept() and object() skip it.
    if (kind == ObjectKind::Field ||
        (kind == ObjectKind::Picture && object.pictureSource != PictureSource::File))
        expression_ =
            expressionRow(QStringLiteral("Ausdruck :"), "ExpressionEdit", object.expression, false);
    // The model's `picture` string serves two purposes, the format clause of a field and the file
    // name of a picture, so one edit with two captions covers both.
    if (kind == ObjectKind::Field || kind == ObjectKind::Picture) {
        format_ = new QLineEdit(qtText(object.picture), this);
        format_->setObjectName(QStringLiteral("FormatEdit"));
        put(kind == ObjectKind::Field ? QStringLiteral("Format :") : QStringLiteral("Bilddatei :"),
            format_);
    }
}

// Creates the alignment, face, size and style controls together; object() relies on that and tests
// only `face_` before it reads the size and the three style boxes.
void ObjectDialog::addFontRows(const LayoutObject& object) {
    align_ = choices(this, "AlignBox",
                     {{QStringLiteral("links"), int(Align::Left)},
                      {QStringLiteral("rechts"), int(Align::Right)},
                      {QStringLiteral("zentriert"), int(Align::Centre)}},
                     int(object.align));
    put(QStringLiteral("Ausrichtung :"), align_);
    face_ = new QFontComboBox(this);
    face_->setObjectName(QStringLiteral("FontBox"));
    face_->setEditable(true);
    // Set as edit text and not picked from the list, so a face that is not installed here is still
    // shown and kept.
    face_->setEditText(qtText(object.font.face));
    put(QStringLiteral("Schrift :"), face_);
    size_ = new QSpinBox(this);
    size_->setObjectName(QStringLiteral("SizeEdit"));
    size_->setRange(1, 999);
    size_->setValue(object.font.size);
    put(QStringLiteral("Größe :"), size_);
    auto* styles = new QWidget(this);
    auto* sl = new QHBoxLayout(styles);
    sl->setContentsMargins(0, 0, 0, 0);
    bold_ = new QCheckBox(QStringLiteral("fett"), styles);
    italic_ = new QCheckBox(QStringLiteral("kursiv"), styles);
    underline_ = new QCheckBox(QStringLiteral("unterstrichen"), styles);
    bold_->setObjectName(QStringLiteral("BoldCheck"));
    italic_->setObjectName(QStringLiteral("ItalicCheck"));
    underline_->setObjectName(QStringLiteral("UnderlineCheck"));
    bold_->setChecked(object.font.style & fontstyle::kBold);
    italic_->setChecked(object.font.style & fontstyle::kItalic);
    underline_->setChecked(object.font.style & fontstyle::kUnderline);
    for (QCheckBox* c : {bold_, italic_, underline_})
        sl->addWidget(c);
    put(QStringLiteral("Schriftstil :"), styles);
    // Text is drawn in the pen colour.
    put(QStringLiteral("Schriftfarbe :"), colourRow("PenColour", penColour_, Qt::black));
}

// The item data are the model's own pen numbers, and patterns jump from 4 to 8, so an entry's
// index must not be used in place of its value.
void ObjectDialog::addPenRows(const LayoutObject& object) {
    penSize_ = choices(this, "PenSizeBox",
                       {{QStringLiteral("Haarlinie"), 0},
                        {QStringLiteral("1 Punkt"), 1},
                        {QStringLiteral("2 Punkte"), 2},
                        {QStringLiteral("4 Punkte"), 4},
                        {QStringLiteral("6 Punkte"), 6}},
                       object.pen.size);
    put(QStringLiteral("Linienstärke :"), penSize_);
    penPattern_ = choices(this, "PenPatternBox",
                          {{QStringLiteral("keine"), 0},
                           {QStringLiteral("gepunktet"), 1},
                           {QStringLiteral("gestrichelt"), 2},
                           {QStringLiteral("Strich-Punkt"), 3},
                           {QStringLiteral("Strich-Punkt-Punkt"), 4},
                           {QStringLiteral("durchgezogen"), 8}},
                          object.pen.pattern);
    put(QStringLiteral("Linienart :"), penPattern_);
    put(QStringLiteral("Linienfarbe :"), colourRow("PenColour", penColour_, Qt::black));
}

// The pattern choice and the fill colour are independent: the colour is kept even while the
// pattern is "keine".
void ObjectDialog::addFillRows(const LayoutObject& object) {
    fill_ = choices(this, "FillBox",
                    {{QStringLiteral("keine"), 0},
                     {QStringLiteral("voll"), 1},
                     {QStringLiteral("waagerecht"), 2},
                     {QStringLiteral("senkrecht"), 3},
                     {QStringLiteral("diagonal /"), 4},
                     {QStringLiteral("diagonal \\"), 5},
                     {QStringLiteral("kariert"), 6},
                     {QStringLiteral("diagonal kariert"), 7}},
                    object.fill.pattern);
    put(QStringLiteral("Füllung :"), fill_);
    put(QStringLiteral("Füllfarbe :"), colourRow("FillColour", fillColour_, Qt::white));
    curvature_ = new QSpinBox(this);
    curvature_->setObjectName(QStringLiteral("CurvatureEdit"));
    curvature_->setRange(0, 99);
    curvature_->setSuffix(QStringLiteral(" %"));
    curvature_->setValue(object.curvature);
    put(QStringLiteral("Eckenrundung :"), curvature_);
}

// Runs for every kind of object, so object() can read `printWhen_`, `removeBlank_` and `position_`
// without a null check. Making one of these rows depend on the kind would need a check added
// there. The stretch box is for fields only and is checked for null.
void ObjectDialog::addPrintRows(const LayoutObject& object) {
    const ObjectKind kind = object.kind;
    printWhen_ = expressionRow(QStringLiteral("Drucken wenn :"), "PrintWhenEdit",
                               object.printWhen.expression, true);
    removeBlank_ = new QCheckBox(QStringLiteral("Zeile entfernen, wenn leer"), this);
    removeBlank_->setObjectName(QStringLiteral("RemoveBlankCheck"));
    removeBlank_->setChecked(object.printWhen.removeLineIfBlank);
    grid_->addWidget(removeBlank_, row_++, 1, 1, 2);
    if (kind == ObjectKind::Field) {
        stretch_ = new QCheckBox(QStringLiteral("Mit Überlauf dehnen"), this);
        stretch_->setObjectName(QStringLiteral("StretchCheck"));
        stretch_->setChecked(object.stretch);
        grid_->addWidget(stretch_, row_++, 1, 1, 2);
    }
    position_ = choices(this, "PositionBox",
                        {{QStringLiteral("oben fixiert"), 0},
                         {QStringLiteral("fließend"), 1},
                         {QStringLiteral("unten fixiert"), 2}},
                        positionOf(object));
    put(QStringLiteral("Position :"), position_);
}

// Offers resets for the first three groups by name. A field that resets at a deeper group shows
// the stored number instead, through the fallback in choices(), and keeps it unless another entry
// is picked.
void ObjectDialog::addCalculationRows(const LayoutObject& object) {
    calculation_ = choices(this, "CalculationBox",
                           {{QStringLiteral("keine"), int(Calculation::None)},
                            {QStringLiteral("Anzahl"), int(Calculation::Count)},
                            {QStringLiteral("Summe"), int(Calculation::Sum)},
                            {QStringLiteral("Durchschnitt"), int(Calculation::Average)},
                            {QStringLiteral("Kleinster Wert"), int(Calculation::Lowest)},
                            {QStringLiteral("Größter Wert"), int(Calculation::Highest)},
                            {QStringLiteral("Standardabweichung"), int(Calculation::StdDeviation)},
                            {QStringLiteral("Varianz"), int(Calculation::Variance)}},
                           int(object.calculation));
    put(QStringLiteral("Berechnen :"), calculation_);
    reset_ = choices(this, "ResetBox",
                     {{QStringLiteral("Berichtsende"), reset::kReport},
                      {QStringLiteral("Seitenende"), reset::kPage},
                      {QStringLiteral("Spaltenende"), reset::kColumn},
                      {QStringLiteral("Gruppe 1"), reset::resetGroup(1)},
                      {QStringLiteral("Gruppe 2"), reset::resetGroup(2)},
                      {QStringLiteral("Gruppe 3"), reset::resetGroup(3)}},
                     object.resetAt);
    put(QStringLiteral("Zurücksetzen :"), reset_);
}

// Builds a row that edits `colour` in place. The handlers hold on to the reference after this
// method returns, so callers must pass something that lives as long as the buttons, as
// `penColour_` and `fillColour_` do; a local variable would be left dangling.
QWidget* ObjectDialog::colourRow(const char* name, Colour& colour, QColor standardColour) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* pick = new QPushButton(row);
    pick->setObjectName(QString::fromLatin1(name));
    auto* standard = new QPushButton(QStringLiteral("Standard"), row);
    standard->setObjectName(QString::fromLatin1(name) + QStringLiteral("Default"));
    // Captured by copy in both handlers below; the copies still refer to the same button and the
    // same colour, so the caption follows each change.
    auto show = [pick, &colour] {
        pick->setText(colour.isDefault() ? QStringLiteral("Standard")
                                         : QStringLiteral("RGB %1, %2, %3")
                                               .arg(colour.red)
                                               .arg(colour.green)
                                               .arg(colour.blue));
    };
    show();
    connect(pick, &QPushButton::clicked, this, [this, &colour, show, standardColour] {
        const QColor now =
            colour.isDefault() ? standardColour : QColor(colour.red, colour.green, colour.blue);
        // Without an `askColour` callback, or when it returns nothing, the colour and its caption
        // stay as they were.
        if (const auto c = prompts_.askColour ? prompts_.askColour(this, now) : std::nullopt) {
            colour = {c->red(), c->green(), c->blue()};
            show();
        }
    });
    connect(standard, &QPushButton::clicked, this, [&colour, show] {
        // Goes back to the default-constructed colour instead of storing black or white, so
        // "Standard" stays distinct from an explicitly chosen colour.
        colour = Colour{};
        show();
    });
    h->addWidget(pick, 1);
    h->addWidget(standard);
    return row;
}

// Adds a caption, a line edit and a "…" button that hands the current text to the expression
// prompt. Unlike put() it fills all three columns itself, and only the last addWidget moves `row_`
// on. `allowEmpty` goes to the prompt alone; for typed text accept() has its own rule, and the two
// must agree: only the print condition may be empty.
QLineEdit* ObjectDialog::expressionRow(const QString& caption, const char* name,
                                       const std::string& text, bool allowEmpty) {
    auto* edit = new QLineEdit(qtText(text), this);
    edit->setObjectName(QString::fromLatin1(name));
    auto* more = new QPushButton(QStringLiteral("…"), this);
    more->setObjectName(QString::fromLatin1(name) + QStringLiteral("Builder"));
    connect(more, &QPushButton::clicked, this, [this, edit, allowEmpty] {
        // An empty optional leaves the typed text alone, whereas an empty string is a real result
        // and clears the edit.
        if (const auto e = prompts_.askExpression(this, sources_, edit->text(), allowEmpty))
            edit->setText(*e);
    });
    grid_->addWidget(new QLabel(caption, this), row_, 0);
    grid_->addWidget(edit, row_, 1);
    grid_->addWidget(more, row_++, 2);
    return edit;
}

// Can be called at any time and changes nothing in the dialog. It does not check expressions
// itself, so only a result read after accept() has passed holds checked ones.
LayoutObject ObjectDialog::object() const {
    LayoutObject o = original_;
    if (text_) o.text = layoutText(text_->text());
    if (expression_) o.expression = layoutText(expression_->text().trimmed());
    if (format_) o.picture = layoutText(format_->text());
    if (align_) o.align = static_cast<Align>(value(align_));
    if (face_) {
        o.font.face = layoutText(face_->currentText());
        o.font.size = size_->value();
        // Clears just the three bits that have check boxes, so other style bits of the object pass
        // through; the boxes then set theirs again.
        int style = o.font.style & ~(fontstyle::kBold | fontstyle::kItalic | fontstyle::kUnderline);
        if (bold_->isChecked()) style |= fontstyle::kBold;
        if (italic_->isChecked()) style |= fontstyle::kItalic;
        if (underline_->isChecked()) style |= fontstyle::kUnderline;
        o.font.style = style;
    }
    if (penSize_) o.pen.size = value(penSize_);
    if (penPattern_) o.pen.pattern = value(penPattern_);
    // Needs no kind check: for an object without a colour row the members still hold the colours
    // copied in the constructor, so this writes back the same values.
    o.pen.colour = penColour_;
    o.fill.colour = fillColour_;
    if (fill_) o.fill.pattern = value(fill_);
    if (curvature_) o.curvature = curvature_->value();
    o.printWhen.expression = layoutText(printWhen_->text().trimmed());
    o.printWhen.removeLineIfBlank = removeBlank_->isChecked();
    if (stretch_) o.stretch = stretch_->isChecked();
    // The position flags change only when another position was chosen.
    if (const int position = value(position_); position != positionOf(original_)) {
        // Exactly one of the three flags ends up set. An object that came with both `floating` and
        // `fixToBottom`, or with none of the three, keeps that combination as long as the position
        // box is left on its first choice.
        o.floating = position == 1;
        o.fixToBottom = position == 2;
        o.fixToTop = position == 0;
    }
    if (calculation_) o.calculation = static_cast<Calculation>(value(calculation_));
    if (reset_) o.resetAt = value(reset_);
    return o;
}

// Stops at the first expression with a problem, the content expression before the print condition,
// and returns without calling the base class, so the dialog stays open with everything typed still
// in it.
void ObjectDialog::accept() {
    // Typed by hand, an expression is checked here as the builder would.
    for (QLineEdit* e : {expression_, printWhen_}) {
        // Null for labels, lines, boxes and pictures from a file, which have no content
        // expression.
        if (!e) continue;
        const QString text = e->text().trimmed();
        // An empty print condition is allowed and skips the check; an empty content expression is
        // not exempt and goes to checkExpression() like any other text.
        if (text.isEmpty() && e == printWhen_) continue;
        if (const auto problem = checkExpression(text)) {
            prompts_.inform(this, QStringLiteral("Fehler im Ausdruck: ") + problem->message);
            e->setFocus();
            // A negative position means the problem has no place in the text, so the cursor is
            // then left where it is.
            if (problem->position >= 0) e->setCursorPosition(problem->position);
            return;
        }
    }
    QDialog::accept();
}

// Runs the dialog modally. The result is a separate object built before the dialog goes out of
// scope; cancelling gives an empty optional, and the caller's object is untouched either way.
std::optional<LayoutObject> ObjectDialog::edit(const LayoutObject& object,
                                               const ExpressionSources& sources,
                                               const DesignerPrompts& prompts, QWidget* parent) {
    ObjectDialog dialog(object, sources, prompts, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.object();
}

}  // namespace portiva::report::designer
