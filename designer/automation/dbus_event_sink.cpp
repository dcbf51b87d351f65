/*
 * Turns events into method calls on the host's sink object. callInt and callText fix the arguments
 * and the expected result type, and call sends the message and checks the answer, so the
 * conversions at the end work on a value of the right type.
 */
#include "dbus_event_sink.h"

#include <QDBusMessage>
#include <limits>

#include "dbus_names.h"

namespace plenvo {

DBusEventSink::DBusEventSink(const QDBusConnection& connection, const QString& host,
                             const QString& path)
    : connection_(connection), host_(host), path_(path) {}

QVariant DBusEventSink::call(const char* event, const QVariantList& args, int type) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        host_, path_, QLatin1String(dbus::kEventsInterface), QLatin1String(event));
    message.setArguments(args);
    // The largest int means no time limit to D-Bus; with the default limit a slow handler in the
    // host would end as an error.
    const QDBusMessage reply =
        connection_.call(message, QDBus::Block, std::numeric_limits<int>::max());
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw PlenvoEventError((reply.errorName() + ": " + reply.errorMessage()).toStdString());
    // The count is tested first, so that element 0 exists. The type must match exactly, because
    // QVariant would otherwise convert quietly and turn a text such as "abc" into the number 0.
    if (reply.arguments().size() != 1 || reply.arguments()[0].metaType().id() != type) {
        throw PlenvoEventError(QStringLiteral("Antwort mit der Signatur \"%1\" statt \"%2\"")
                                   .arg(reply.signature(), type == QMetaType::Int
                                                               ? QStringLiteral("i")
                                                               : QStringLiteral("s"))
                                   .toStdString());
    }
    return reply.arguments()[0];
}

int DBusEventSink::callInt(const char* event) {
    return call(event, {}, QMetaType::Int).toInt();
}

QString DBusEventSink::callText(const char* event, const QString& sexpr) {
    return call(event, {sexpr}, QMetaType::QString).toString();
}

}  // namespace plenvo
