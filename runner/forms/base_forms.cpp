/*
 * Provides the base windows for forms: a modal dialog, a frameless main form with two size sets,
 * and a framed work form with an Abort/OK variant. Closing is shared through `FormClosing`: a
 * window's close or done handler calls `unload`, which runs the form's `closedata` and then
 * `closeform`. That step stops the form through the application if it is registered there, and
 * otherwise closes the widget itself. Work forms also watch the application's key presses, so
 * their shortcuts work whichever child has the focus.
 */
#include "runner/forms/base_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "runner/core/application.h"
#include "runner/forms/control_errors.h"
#include "runner/forms/form_context.h"
#include "runner/forms/form_pictures.h"
#include "runner/ui/qt_text.h"

namespace portiva {

namespace {

void setFormIcon(QWidget& form, const FormContext* context, const QString& file) {
    const QPixmap icon = installationPicture(context, file);
    if (!icon.isNull()) form.setWindowIcon(QIcon(icon));
}

// Walks up the QObject parents, so the form itself counts, and so does a dialog that has the form
// as its parent.
bool isInside(const QObject* object, const QWidget* form) {
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == form) return true;
    }
    return false;
}

}  // namespace

// Closing the widget delivers a close event, which calls `unload` again; `closing_` makes that
// nested call return at once. The form must outlive both ways of closing, because the flag is
// reset afterwards.
void FormClosing::closeform() {
    if (closing_) return;
    closing_ = true;
    cApplication* app = context_ ? context_->app : nullptr;
    const std::string name = fromQt(form_.objectName());
    if (app) {
        // Forms are numbered from 1 and matched by object name, so a derived form that sets
        // another name is looked up under that one.
        for (int i = 1; i <= app->nformcount(); ++i) {
            if (AppForm* f = app->form(i); f && f->name() == name) {
                app->StopForm(f);
                closing_ = false;
                return;
            }
        }
    }
    form_.close();
    closing_ = false;
}

void FormClosing::unload(const std::function<void()>& closedata) {
    if (closing_) return;
    closedata();
    closeform();
}

modalform::modalform(FormContext& context, QWidget* parent)
    : QDialog(parent), closing_(*this, &context) {
    setObjectName(QStringLiteral("modalform"));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFormIcon(*this, &context, QStringLiteral("zv01.ico"));
}

// The base call comes first, so the dialog is already hidden and its result set when `closedata`
// runs.
void modalform::done(int result) {
    QDialog::done(result);
    closing_.unload([this] { closedata(); });
}

// Centres on the parent's window, or on the free screen area without a parent. This waits until
// showing, when the dialog's size is settled.
void modalform::showEvent(QShowEvent* event) {
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area =
        over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid()) move(area.center() - rect().center());
    QDialog::showEvent(event);
}

baseform::baseform(FormContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), closing_(*this, &context) {
    setObjectName(QStringLiteral("baseform"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFormset(QStringLiteral("pos"));
}

// Whatever is not "merch", in any case, becomes "pos". That set leaves only 2 pixels of play in
// width and 6 in height, while "merch" can grow up to 1024 x 800.
void baseform::setFormset(const QString& set) {
    formset_ = set.compare(QLatin1String("merch"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("merch")
                   : QStringLiteral("pos");
    if (formset_ == QLatin1String("merch")) {
        setMinimumSize(794, 534);
        setMaximumSize(1024, 800);
    } else {
        setMinimumSize(794, 544);
        setMaximumSize(796, 550);
    }
}

bool baseform::guarded(const std::string& method, const std::function<void()>& action) {
    return runGuarded(context(), ErrorRoute::Application, this, method, action);
}

void baseform::closeEvent(QCloseEvent* event) {
    closing_.unload([this] { closedata(); });
    QWidget::closeEvent(event);
}

workform::workform(FormContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      closing_(*this, &context),
      frame_(new QFrame(this)) {
    setObjectName(QStringLiteral("workform"));
    setFormIcon(*this, &context, QStringLiteral("ZV02.ICO"));
    frame_->setObjectName(QStringLiteral("shpFrame"));
    frame_->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame_->setLineWidth(3);
    // The frame lies above the other children and would otherwise swallow their mouse clicks.
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A filter on the application sees a key before the focused child does.
    qApp->installEventFilter(this);
    adjust();
}

workform::~workform() {
    qApp->removeEventFilter(this);
}

// The frame is raised again each time because children created later lie above it. Centring is
// shifted 8 left and 30 up: a 400 x 200 form over a 1000 x 700 window at 0, 0 goes to 292, 220.
void workform::adjust(const QWidget* main, bool centre) {
    frame_->setGeometry(rect());
    frame_->raise();
    if (!centre || !main) return;
    const QRect area = main->geometry();
    move(area.left() + (area.width() - width()) / 2 - 8,
         area.top() + (area.height() - height()) / 2 - 30);
}

bool workform::eventFilter(QObject* watched, QEvent* event) {
    // The filter receives events for the whole application, so keys meant for other windows, or
    // for objects that are not widgets, must pass on untouched.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && isInside(watched, this) &&
        previewKey(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void workform::closeEvent(QCloseEvent* event) {
    closing_.unload([this] { closedata(); });
    QWidget::closeEvent(event);
}

void workform::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    adjust();
}

WorkForm2::WorkForm2(FormContext& context, QWidget* parent)
    : workform(context, parent),
      abort_(new QPushButton(QStringLiteral("Abort"), this)),
      ok_(new QPushButton(QStringLiteral("  OK"), this)) {
    setObjectName(QStringLiteral("WorkForm2"));
    abort_->setObjectName(QStringLiteral("cmdAbort"));
    ok_->setObjectName(QStringLiteral("cmdOk"));
    ok_->setDefault(true);
    connect(abort_, &QPushButton::clicked, this, [this] { finish(false); });
    connect(ok_, &QPushButton::clicked, this, [this] { finish(true); });
    resize(400, 200);
}

// The keys act through the buttons, so a disabled button does nothing, though its key is still
// used up. With Shift, Ctrl or Alt held, the key goes on to the focused child.
bool WorkForm2::previewKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        return false;
    }
    if (event->key() == Qt::Key_Escape) {
        abort_->click();
        return true;
    }
    if (event->key() == Qt::Key_F12) {
        ok_->click();
        return true;
    }
    return false;
}

void WorkForm2::resizeEvent(QResizeEvent* event) {
    workform::resizeEvent(event);
    // At the initial 400 x 200 the buttons sit at top 123, with OK starting at 285.
    const int top = height() - 50 - 27;
    abort_->setGeometry(20, top, 95, 27);
    ok_->setGeometry(width() - 20 - 95, top, 95, 27);
}

void WorkForm2::finish(bool ok) {
    // Set before closing, so the answer is already in place for whatever reacts to the close.
    accepted_ = ok;
    closeform();
}

}  // namespace portiva
