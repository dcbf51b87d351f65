// The pictures of the form classes ("f5.ico", "Checked.BMP", "Top.Bmp", ...).
//
// A picture is looked up by its name, in any letter case, in the installation's picture
// folder, then in its program folder. When neither holds a readable picture the class draws a
// plain stand-in of the requested size (the key's name on a key cap, a tick, a stop sign), so
// that a form looks complete on a machine without the installation's picture files.
// Stateless; GUI thread only.
#pragma once

#include <QPixmap>
#include <QString>

namespace portiva {

struct FormContext;

// The installation's picture of that name; a null pixmap when there is none.
QPixmap installationPicture(const FormContext* context, const QString& name);

// The installation's picture, or a drawn key cap showing `label`, `size` pixels square.
QPixmap keyPicture(const FormContext* context, const QString& name, const QString& label, int size);

enum class Mark { Tick, Stop };
// The installation's picture, or the drawn mark.
QPixmap markPicture(const FormContext* context, const QString& name, Mark mark, int size);

}  // namespace portiva
