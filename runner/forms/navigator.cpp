/*
 * Each button turns a click into a move of the record pointer in a grid's work area and then has
 * the grid show that record. The grid is looked up on each click, so a button can be built before
 * its grid exists. The numeric order of NavigatorMove indexes both the picture table and the
 * navigator's button array, so the three must stay in step.
 */
#include "runner/forms/navigator.h"

#include <QHBoxLayout>
#include <QStyle>

#include "runner/forms/basegrid.h"
#include "runner/forms/form_context.h"
#include "runner/ui/qt_text.h"
#include "xbase/session/session.h"

namespace portiva {

namespace {

struct Picture {
    const char* file;
    QStyle::StandardPixmap standIn;
    const char* tip;
};

// The picture files, and what the style draws in their place.
const Picture& pictureOf(NavigatorMove move) {
    // Indexed by the enum's value: Top is row 0, Bottom row 3.
    static const Picture kPictures[] = {
        {"Top.Bmp", QStyle::SP_MediaSkipBackward, "Erster Satz"},
        {"Previous.Bmp", QStyle::SP_MediaSeekBackward, "Vorheriger Satz"},
        {"Next.Bmp", QStyle::SP_MediaSeekForward, "Nächster Satz"},
        {"Bottom.Bmp", QStyle::SP_MediaSkipForward, "Letzter Satz"},
    };
    return kPictures[static_cast<int>(move)];
}

}  // namespace

NavigatorButton::NavigatorButton(FormContext& context, QWidget* parent, NavigatorMove move)
    : QToolButton(parent), context_(context), move_(move) {
    const Picture& picture = pictureOf(move);
    setIcon(style()->standardIcon(picture.standIn));
    setToolTip(QString::fromUtf8(picture.tip));
    setAccessibleName(QString::fromLatin1(picture.file));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, &NavigatorButton::go);
}

basegrid* NavigatorButton::target() const {
    // A grid given explicitly wins; the QPointer turns null when that grid is destroyed, and the
    // search below takes over.
    if (grid_) return grid_;
    // findChild searches whole subtrees, so the nearest ancestor with a datagrid anywhere below it
    // supplies the grid.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* grid = w->findChild<basegrid*>(QStringLiteral("datagrid"))) return grid;
    }
    return nullptr;
}

void NavigatorButton::go() {
    basegrid* grid = target();
    if (!grid || !grid->tableModel()) return;
    try {
        xbase::WorkArea& area = grid->tableModel()->area();
        switch (move_) {
            case NavigatorMove::Top:
                area.goTop();
                break;
            case NavigatorMove::Previous:
                area.skip(-1);
                // Stepping back from the first record raises bof; goTop settles the pointer on
                // that record again.
                if (area.bof()) area.goTop();
                break;
            case NavigatorMove::Next:
                // With three records, Next on the third skips to eof and goBottom returns to the
                // third; a pointer already at eof is not skipped further.
                if (!area.eof()) area.skip(1);
                if (area.eof()) area.goBottom();
                break;
            case NavigatorMove::Bottom:
                area.goBottom();
                break;
        }
    } catch (const xbase::Error& e) {
        context_.reportError(e, fromQt(objectName()) + ".Click");
        return;
    }
    grid->showCurrentRecord();
}

_Navigator::_Navigator(FormContext& context, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    buttons_[0] = new _cmdtop(context, this);
    buttons_[1] = new _cmdprevious(context, this);
    buttons_[2] = new _cmdnext(context, this);
    buttons_[3] = new _cmdbottom(context, this);
    for (NavigatorButton* b : buttons_)
        row->addWidget(b);
}

void _Navigator::setGrid(basegrid* grid) {
    for (NavigatorButton* b : buttons_)
        b->setGrid(grid);
}

NavigatorButton* _Navigator::button(NavigatorMove move) const {
    return buttons_[static_cast<int>(move)];
}

}  // namespace portiva
