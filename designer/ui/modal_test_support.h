// Test support: drives a modal dialog from inside its own event loop; prints QStrings.
//
// `whenModal<T>(drive)` waits (by polling from the event loop) until a modal widget of type T is
// the active one and then calls `drive` with it; the test then starts the modal call
// (`ExecTextDialog(...)` and so on), and `drive` fills the controls and presses OK or Cancel.
// A dialog that never shows makes the test fail instead of hang. Tests only; GUI thread.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace plenvo::test {

template <class T>
void whenModal(std::function<void(T*)> drive, int triesLeft = 2000) {
    QTimer::singleShot(1, [drive = std::move(drive), triesLeft]() mutable {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            return drive(w);
        }
        if (triesLeft <= 0) {
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className() << " was shown";
            return;
        }
        whenModal<T>(std::move(drive), triesLeft - 1);
    });
}

// The child of `parent` with the given object name and type; fails the test when there is none.
template <class T>
T* child(QObject* parent, const char* name) {
    T* c = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << "no control " << name;
    return c;
}

}  // namespace plenvo::test
