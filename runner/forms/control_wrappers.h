// The wrappers of the operating system's controls that the forms host, with the settings the
// installation gives them and nothing more.
//
//   pickdate   a date picker: keeps `seldate`, shows it when shown, stores the start of the
//              selected range when the selection changes; no day is shown in bold
//   cmdialog   the common file dialog: `ShowOpen`, `ShowSave` give the chosen file ("" when
//              cancelled) with `dialogtitle`, `filter` and `initdir`
//   v24ctrl    a serial port's settings: `commport` (1 = the first port), `settings`
//              ("9600,N,8,1"); the device is `devicePath()`
//   monthview  a month calendar; richtext a rich-text box; listview a list; treeview a tree
//   statusbar  a status bar that keeps itself along the bottom edge of its parent
//   imagelist  a list of pictures for other controls, not shown
//   winsock    a network connection (`remotehost`, `remoteport`) over a TCP socket, not shown
// Calendars are German. GUI thread only.
#pragma once

#include <QCalendarWidget>
#include <QDateEdit>
#include <QListWidget>
#include <QPixmap>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>
#include <vector>

class QTcpSocket;

namespace portiva {

struct FormContext;

class pickdate : public QDateEdit {
    Q_OBJECT
    Q_PROPERTY(QDate seldate MEMBER seldate)

  public:
    explicit pickdate(FormContext& context, QWidget* parent = nullptr);
    QDate seldate;

  protected:
    void showEvent(QShowEvent* event) override;
};

class cmdialog : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString dialogtitle MEMBER dialogtitle)
    Q_PROPERTY(QString filter MEMBER filter)
    Q_PROPERTY(QString initdir MEMBER initdir)

  public:
    explicit cmdialog(FormContext& context, QWidget* parent = nullptr);
    QString dialogtitle, filter, initdir, filename;
    QString ShowOpen();
    QString ShowSave();
};

class v24ctrl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int commport MEMBER commport)
    Q_PROPERTY(QString settings MEMBER settings)

  public:
    explicit v24ctrl(FormContext& context, QWidget* parent = nullptr);
    int commport = 1;
    QString settings = QStringLiteral("9600,N,8,1");
    // "/dev/ttyS0" for port 1.
    QString devicePath() const;
};

class monthview : public QCalendarWidget {
    Q_OBJECT
  public:
    explicit monthview(FormContext& context, QWidget* parent = nullptr);
};

class richtext : public QTextEdit {
    Q_OBJECT
  public:
    explicit richtext(FormContext& context, QWidget* parent = nullptr);
};

class listview : public QListWidget {
    Q_OBJECT
  public:
    explicit listview(FormContext& context, QWidget* parent = nullptr);
};

class treeview : public QTreeWidget {
    Q_OBJECT
  public:
    explicit treeview(FormContext& context, QWidget* parent = nullptr);
};

class statusbar : public QStatusBar {
    Q_OBJECT
  public:
    explicit statusbar(FormContext& context, QWidget* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void alignToBottom();
};

class imagelist : public QWidget {
    Q_OBJECT
  public:
    explicit imagelist(FormContext& context, QWidget* parent = nullptr);
    std::vector<QPixmap> images;
};

class winsock : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString remotehost MEMBER remotehost)
    Q_PROPERTY(int remoteport MEMBER remoteport)

  public:
    explicit winsock(FormContext& context, QWidget* parent = nullptr);
    QString remotehost;
    int remoteport = 0;
    QTcpSocket* socket() const { return socket_; }
    // Connects to the remote host and port (answers come through `socket()`).
    void Connect();

  private:
    QTcpSocket* socket_;
};

}  // namespace portiva
