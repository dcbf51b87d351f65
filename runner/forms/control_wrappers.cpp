/*
 * Sets up the Qt widgets that forms host, largely in their constructors, which name each object
 * and ignore the FormContext they are given. Controls with no face of their own go through
 * `invisible` and hold settings that are read when a method such as ShowOpen or Connect is called.
 * pickdate and statusbar follow outside changes through a signal, show events and an event filter.
 */
#include "runner/forms/control_wrappers.h"

#include <QEvent>
#include <QFileDialog>
#include <QTcpSocket>
#include <QTextCharFormat>

namespace portiva {

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);

// Not shown: the control only holds its settings.
void invisible(QWidget& w) {
    w.setFixedSize(0, 0);
    w.setAttribute(Qt::WA_DontShowOnScreen);
}

}  // namespace

pickdate::pickdate(FormContext&, QWidget* parent) : QDateEdit(parent) {
    setObjectName(QStringLiteral("pickdate"));
    setLocale(kGerman);
    // The popup has to be switched on first: without it calendarWidget() returns null, and the
    // calls on it below need the calendar.
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    QTextCharFormat plain;
    plain.setFontWeight(QFont::Normal);
    calendarWidget()->setLocale(kGerman);
    calendarWidget()->setHeaderTextFormat(plain);
    // Replaces Qt's own weekend format, which draws these days in red.
    calendarWidget()->setWeekdayTextFormat(Qt::Saturday, plain);
    calendarWidget()->setWeekdayTextFormat(Qt::Sunday, plain);
    connect(this, &QDateEdit::dateChanged, this, [this](QDate d) { seldate = d; });
}

void pickdate::showEvent(QShowEvent* event) {
    // A `seldate` set from outside reaches the editor here, at the next show; a null one leaves
    // the editor's date alone.
    if (seldate.isValid()) setDate(seldate);
    QDateEdit::showEvent(event);
}

cmdialog::cmdialog(FormContext&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cmdialog"));
    invisible(*this);
}

QString cmdialog::ShowOpen() {
    // Blocks until the dialog closes. Cancelling gives an empty name, which also replaces the file
    // chosen earlier.
    filename = QFileDialog::getOpenFileName(parentWidget(), dialogtitle, initdir, filter);
    return filename;
}

QString cmdialog::ShowSave() {
    filename = QFileDialog::getSaveFileName(parentWidget(), dialogtitle, initdir, filter);
    return filename;
}

v24ctrl::v24ctrl(FormContext&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("v24ctrl"));
    invisible(*this);
}

QString v24ctrl::devicePath() const {
    // Ports count from 1 and devices from 0: commport 3 gives /dev/ttyS2, while 0 or less is
    // raised to 1 and gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(std::max(commport, 1) - 1);
}

monthview::monthview(FormContext&, QWidget* parent) : QCalendarWidget(parent) {
    setObjectName(QStringLiteral("monthview"));
    setLocale(kGerman);
    setFirstDayOfWeek(Qt::Monday);
}

richtext::richtext(FormContext&, QWidget* parent) : QTextEdit(parent) {
    setObjectName(QStringLiteral("richtext"));
}

listview::listview(FormContext&, QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("listview"));
}

treeview::treeview(FormContext&, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("treeview"));
}

statusbar::statusbar(FormContext&, QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusbar"));
    if (parent) parent->installEventFilter(this);
}

void statusbar::alignToBottom() {
    QWidget* p = parentWidget();
    if (!p) return;
    const int h = sizeHint().height();
    // In a parent of 800 by 600 with a hint of 22 the bar lands at y 578, 800 wide.
    setGeometry(0, p->height() - h, p->width(), h);
}

bool statusbar::eventFilter(QObject* watched, QEvent* event) {
    // The parent already has its new size when Resize arrives. The event is only observed and
    // still goes on to the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize) alignToBottom();
    return QStatusBar::eventFilter(watched, event);
}

void statusbar::showEvent(QShowEvent* event) {
    alignToBottom();
    QStatusBar::showEvent(event);
}

imagelist::imagelist(FormContext&, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imagelist"));
    invisible(*this);
}

winsock::winsock(FormContext&, QWidget* parent) : QWidget(parent), socket_(new QTcpSocket(this)) {
    setObjectName(QStringLiteral("winsock"));
    invisible(*this);
}

void winsock::Connect() {
    // Returns before the connection stands; success or failure is signalled later by the socket.
    // The port must fit 16 bits.
    socket_->connectToHost(remotehost, static_cast<quint16>(remoteport));
}

}  // namespace portiva
