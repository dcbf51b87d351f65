/*
 * Runs button actions through `runGuarded` and places row buttons from a small table. A click
 * looks up the stored action, does nothing if none is set, and otherwise passes it on with a
 * method name built from the object's name. Row buttons take left edge and width from `rowPlace`,
 * once on construction and again whenever they are shown.
 */
#include "runner/forms/command_buttons.h"

#include <QButtonGroup>

#include "runner/forms/control_errors.h"

namespace portiva {

namespace {

struct RowShape {
    int n, width, first, step;
};
constexpr RowShape kRows[] = {
    {8, 85, 12, 95}, {7, 95, 12, 108}, {6, 110, 20, 125}, {5, 135, 20, 150}, {4, 170, 22, 186},
};

// Built at click time, so a later rename counts: "cmdSave" gives "CMDSAVE.CLICK".
std::string methodName(const QObject* o, const char* event) {
    return o->objectName().toUpper().toStdString() + "." + event;
}

}  // namespace

cCmdBut::cCmdBut(FormContext& context, QWidget* parent) : QPushButton(parent), context_(context) {
    setObjectName(QStringLiteral("cCmdBut"));
    resize(95, 27);
    QFont f = font();
    f.setPointSize(10);
    setFont(f);
    connect(this, &QPushButton::clicked, this, [this] {
        if (action_)
            runGuarded(&context_, ErrorRoute::Application, this, methodName(this, "CLICK"),
                       action_);
    });
}

std::optional<RowPlace> rowPlace(int n, int k) {
    for (const RowShape& r : kRows) {
        // Button 3 of 7 starts at 12 + 2 × 108 = 228. A `k` outside 1 to `n` matches no row and
        // falls through to the empty result.
        if (r.n == n && k >= 1 && k <= n) return RowPlace{r.width, r.first + (k - 1) * r.step};
    }
    return std::nullopt;
}

RowButton::RowButton(int n, int k, FormContext& context, QWidget* parent)
    : cCmdBut(context, parent), n_(n), k_(k) {
    setObjectName(QStringLiteral("cCmdBut%1%2").arg(n).arg(k));
    place();
}

void RowButton::place() {
    if (const auto p = rowPlace(n_, k_)) setGeometry(p->left, y(), p->width, height());
}

void RowButton::showEvent(QShowEvent* event) {
    // Placed before the base class handles the event, so the geometry is right by then.
    place();
    cCmdBut::showEvent(event);
}

cCmdGrp::cCmdGrp(FormContext& context, QWidget* parent)
    : QWidget(parent), context_(context), group_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("cCmdGrp"));
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        if (!action_) return;
        runGuarded(&context_, ErrorRoute::Application, this, methodName(this, "CLICK"),
                   [&] { action_(id); });
    });
}

QPushButton* cCmdGrp::addButton(const QString& caption) {
    auto* b = new QPushButton(caption, this);
    // Counted before the button joins the group, so the first one gets 1.
    const int number = static_cast<int>(group_->buttons().size()) + 1;
    b->setObjectName(QStringLiteral("Command%1").arg(number));
    group_->addButton(b, number);
    // Buttons are stacked 29 pixels apart, which leaves a gap of 2 below a height of 27.
    b->move(0, (number - 1) * 29);
    b->resize(95, 27);
    return b;
}

}  // namespace portiva
