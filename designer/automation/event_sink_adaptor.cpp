/*
 * Runs the host's callbacks for event calls that arrive over the bus. The slots share answer,
 * which passes a result through or turns an exception into an error reply, and each slot supplies
 * its own fallback value.
 */
#include "event_sink_adaptor.h"

#include "dbus_call_object.h"
#include "dbus_names.h"

namespace plenvo {

EventSinkAdaptor::EventSinkAdaptor(QObject* object, PlenvoItfEvents& events)
    : QDBusAbstractAdaptor(object), events_(events) {}

QDBusContext& EventSinkAdaptor::context() const {
    return DBusCallObject::of(*this);
}

template <typename Result, typename Call>
Result EventSinkAdaptor::answer(Call&& call, Result failed) {
    try {
        return call();
    } catch (const std::exception& e) {
        // sendErrorReply also marks the reply as delayed, so QtDBus does not send the fallback
        // value as a second answer. Outside a bus call the fallback is all the caller gets.
        if (context().calledFromDBus())
            context().sendErrorReply(QLatin1String(dbus::kErrorName), QString::fromUtf8(e.what()));
        return failed;
    }
}

int EventSinkAdaptor::OnGetFirst() {
    return answer([&] { return events_.OnGetFirst(); }, 0);
}

int EventSinkAdaptor::OnGetNext() {
    return answer([&] { return events_.OnGetNext(); }, 0);
}

int EventSinkAdaptor::OnGetEof() {
    // The fallback is 1 here and 0 for the two moves, so a failure reads as the end of the records
    // in all three.
    return answer([&] { return events_.OnGetEof(); }, 1);
}

QString EventSinkAdaptor::OnGetExpr(const QString& sexpr) {
    // On failure the expression stands for itself.
    return answer([&] { return events_.OnGetExpr(sexpr); }, sexpr);
}

QString EventSinkAdaptor::OnEditExpr(const QString& sexpr) {
    return answer([&] { return events_.OnEditExpr(sexpr); }, sexpr);
}

}  // namespace plenvo
