/*
 * Creates a designer object and drives it from the host's process. create asks the factory under
 * the class name and keeps the unique bus name and path it answers, so later calls go straight to
 * that process. Waiting for methods and properties runs a local event loop, because the designer
 * may ask for records while the host's own call is still open. Advise exports the sink that
 * receives those questions.
 */
#include "plenvo_client.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QEventLoop>
#include <limits>

#include "dbus_call_object.h"
#include "dbus_names.h"
#include "event_sink_adaptor.h"

namespace plenvo::client {
namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Waits for a pending call in a local event loop, so that calls coming in meanwhile (the
// designer's events) are served.
QDBusMessage await(const QDBusPendingCall& pending) {
    QDBusPendingCallWatcher watcher(pending);
    // An answer that is already there is taken without a loop. Otherwise the loop delivers other
    // events of this thread too, so host code can be re-entered during the wait.
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

QDBusMessage send(QDBusConnection& bus, const QDBusMessage& message) {
    // No time limit, since a call can last as long as a modal window of the designer stays open.
    return await(bus.asyncCall(message, std::numeric_limits<int>::max()));
}

}  // namespace

std::unique_ptr<PlenvoItf> PlenvoItf::create(QString* error, const QDBusConnection& bus) {
    QDBusConnection connection = bus;
    const QDBusMessage reply = send(
        connection, QDBusMessage::createMethodCall(
                        QLatin1String(dbus::kClassName), QLatin1String(dbus::kFactoryPath),
                        QLatin1String(dbus::kFactoryInterface), QStringLiteral("CreateInstance")));
    // The two results are read by position below, so a reply with any other count is refused here.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        if (error) {
            *error = QStringLiteral("Plenvo-Objekt kann nicht erzeugt werden: %1")
                         .arg(reply.errorMessage());
        }
        return nullptr;
    }
    const QString name = reply.arguments()[0].toString();
    // The second result has the D-Bus type object path, not string, and is unwrapped through
    // QDBusObjectPath.
    const QString path = reply.arguments()[1].value<QDBusObjectPath>().path();
    return std::unique_ptr<PlenvoItf>(new PlenvoItf(connection, name, path));
}

PlenvoItf::PlenvoItf(const QDBusConnection& bus, QString busName, QString path)
    : bus_(bus), busName_(std::move(busName)), path_(std::move(path)) {}

PlenvoItf::~PlenvoItf() {
    // The sink is withdrawn first, so no event reaches the host's callbacks any more. The call
    // below blocks for at most 5000 ms without an event loop, so no other host events are handled
    // inside the destructor.
    if (sink_) bus_.unregisterObject(sinkPath_);
    // Releasing ends the designer process; its answer is awaited briefly, so that the call has
    // left before the host may end.
    bus_.call(QDBusMessage::createMethodCall(busName_, path_, QLatin1String(dbus::kObjectInterface),
                                             QStringLiteral("Release")),
              QDBus::Block, 5000);
}

// Shared path for methods and properties. On failure *result is untouched and lastError_ takes the
// reply's text; a success does not clear an earlier lastError_.
bool PlenvoItf::call(const QString& interface, const QString& method, const QVariantList& args,
                     QVariant* result) {
    QDBusMessage message = QDBusMessage::createMethodCall(busName_, path_, interface, method);
    message.setArguments(args);
    const QDBusMessage reply = send(bus_, message);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        lastError_ = reply.errorMessage();
        return false;
    }
    // value(0) yields an invalid QVariant when the method returns nothing, where plain indexing
    // would go out of range.
    if (result) *result = reply.arguments().value(0);
    return true;
}

std::optional<QString> PlenvoItf::get(const char* property) {
    QVariant value;
    if (!call(kProperties, QStringLiteral("Get"),
              {QLatin1String(dbus::kObjectInterface), QLatin1String(property)}, &value)) {
        return std::nullopt;
    }
    // The property arrives wrapped in a D-Bus variant, so it is unwrapped before the conversion.
    // Other types become text as well: an int 3 is returned as "3".
    return value.value<QDBusVariant>().variant().toString();
}

// The standard Set method takes its value as a variant (signature ssv); a bare QString would make
// it sss.
bool PlenvoItf::set(const char* property, const QString& value) {
    return call(kProperties, QStringLiteral("Set"),
                {QLatin1String(dbus::kObjectInterface), QLatin1String(property),
                 QVariant::fromValue(QDBusVariant(value))});
}

// The events object is borrowed: it must live until Unadvise or the destruction of this client.
bool PlenvoItf::Advise(PlenvoItfEvents& events) {
    if (sink_) {
        lastError_ = QStringLiteral("Es ist bereits eine Ereignissenke verbunden.");
        return false;
    }
    // The address of this client in hexadecimal keeps the paths of several clients in one process
    // apart; an object at 0x5f20 gets "/PlenvoClient/Sink_5f20".
    sinkPath_ =
        QStringLiteral("/PlenvoClient/Sink_%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    auto object = std::make_unique<DBusCallObject>();
    new EventSinkAdaptor(object.get(), events);
    // Exported before the designer is told the path, so an event can be answered as soon as Advise
    // arrives there.
    if (!bus_.registerObject(sinkPath_, object.get(), QDBusConnection::ExportAdaptors)) {
        lastError_ = QStringLiteral("Die Ereignissenke kann nicht angemeldet werden.");
        return false;
    }
    if (!call(QLatin1String(dbus::kObjectInterface), QStringLiteral("Advise"),
              {QVariant::fromValue(QDBusObjectPath(sinkPath_))})) {
        bus_.unregisterObject(sinkPath_);
        return false;
    }
    // Kept only after the designer has accepted the path; on the earlier returns the local pointer
    // deletes the object and its adaptor, and a new Advise is possible.
    sink_ = std::move(object);
    return true;
}

bool PlenvoItf::Unadvise() {
    if (!sink_) return true;
    // The designer is told while the sink still exists. The local side is then taken down even if
    // the call failed, and the result reports that failure.
    const bool done = call(QLatin1String(dbus::kObjectInterface), QStringLiteral("Unadvise"), {});
    bus_.unregisterObject(sinkPath_);
    sink_.reset();
    return done;
}

// For methods without arguments whose result is not needed; it returns once the designer has
// answered.
bool PlenvoItf::run(const char* method) {
    return call(QLatin1String(dbus::kObjectInterface), QLatin1String(method), {});
}

}  // namespace plenvo::client
