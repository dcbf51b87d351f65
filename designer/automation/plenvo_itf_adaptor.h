// The D-Bus adaptor of the automation object: the interface `Plenvo.IPlenvoItf` at `/PlenvoItf`
// over a `TPlenvoItf`.
//
// Methods `PreView`, `Print`, `Edit` (each returns when its run, preview or editing window has
// ended; hosts call them asynchronously and serve their events meanwhile), `Advise(o)` with the
// path of the calling host's sink (its connection plus the path; a second sink is refused),
// `Unadvise`, `Release` (the host is done: the server process ends); properties `FileName`,
// `PrintDocName`, `PrinterName` (strings, read and write, through
// org.freedesktop.DBus.Properties). A failure is returned as the error `Plenvo.Error` whose
// message is the failure's text.
//
// The adaptor is a child of the exported `DBusCallObject` (Qt's adaptor ownership); it borrows the
// automation object. Main thread only.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <functional>

namespace plenvo {

class TPlenvoItf;

class PlenvoItfAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "Plenvo.IPlenvoItf")
    Q_PROPERTY(QString FileName READ FileName WRITE setFileName)
    Q_PROPERTY(QString PrintDocName READ PrintDocName WRITE setPrintDocName)
    Q_PROPERTY(QString PrinterName READ PrinterName WRITE setPrinterName)

  public:
    // released: called (after the reply has gone out) when the host calls Release.
    PlenvoItfAdaptor(QObject* object, TPlenvoItf& itf, std::function<void()> released);

    QString FileName() const;
    void setFileName(const QString& value);
    QString PrintDocName() const;
    void setPrintDocName(const QString& value);
    QString PrinterName() const;
    void setPrinterName(const QString& value);

  public Q_SLOTS:
    void PreView();
    void Print();
    void Edit();
    void Advise(const QDBusObjectPath& sinkPath);
    void Unadvise();
    void Release();

  private:
    // The context of the call being delivered.
    QDBusContext& context() const;
    // Runs a method of the object; an exception becomes the error reply.
    void run(void (TPlenvoItf::*method)());
    void fail(const QString& message);

    TPlenvoItf& itf_;
    std::function<void()> released_;
};

}  // namespace plenvo
