// Test fixture: a fresh designer context with a recording message port and a fake printer
// service, a temporary folder, and helpers to write template files by hand.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QRectF>
#include <QTemporaryDir>

#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"

namespace plenvo::testing {

// The FIELDS of a template file, optionally without one column.
inline QByteArray templateFields(const QString& without = {}) {
    QByteArray out;
    for (const ColumnDef& c : templateColumns()) {
        if (c.name == without) continue;
        out += "<FIELD attrname=\"" + c.name.toLatin1() + "\" fieldtype=\"" +
               c.fieldType.toLatin1() + '"';
        if (c.width) out += " WIDTH=\"" + QByteArray::number(c.width) + '"';
        if (!c.subType.isEmpty()) out += " SUBTYPE=\"" + c.subType.toLatin1() + '"';
        out += "/>";
    }
    return out;
}

// A whole template file with the given ROW elements.
inline QByteArray templatePacket(const QByteArray& rows,
                                 const QByteArray& fields = templateFields()) {
    return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET "
           "Version=\"2.0\"><METADATA><FIELDS>" +
           fields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

class StoreTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QByteArray readFile(const QString& name) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Adds an element of the given kind at (x, y) with the given text.
    void addElement(int action, const QString& text, int x = 0, int y = 0) {
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = static_cast<std::uint8_t>(action);
        d.text = text;
        d.posx = x;
        d.posy = y;
        d.sizex = 1000;
        d.sizey = 500;
        ASSERT_TRUE(store().AppendItem());
    }
    // An expression in Arial of the given size, its box at `box` (inches).
    void addExpression(const QString& text, int points, const QRectF& box) {
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acExpression;
        d.text = text;
        d.fname = "Arial";
        d.fsize = points;
        d.setPosxInch(box.x());
        d.setPosyInch(box.y());
        d.setSizexInch(box.width());
        d.setSizeyInch(box.height());
        ASSERT_TRUE(store().AppendItem());
    }
    // An EAN-13 of the value of `text` with 0.013-inch modules, its box at `box` (inches).
    void addEan13(const QString& text, const QRectF& box, bool checkDigit = true) {
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = acBarcode;
        d.text = text;
        d.setBarcodeType(bcEan13);
        d.len = 13;
        d.fwidth = 130;
        d.flags = checkDigit ? flag::kBarcodeCheck : 0;
        d.setPosxInch(box.x());
        d.setPosyInch(box.y());
        d.setSizexInch(box.width());
        d.setSizeyInch(box.height());
        ASSERT_TRUE(store().AppendItem());
    }
    // The texts of the elements in table order.
    QStringList texts() {
        QStringList out;
        for (bool any = store().FirstItem(); any && store().NextItem();)
            out << ctx.itemDat().text;
        return out;
    }
    TDataServer& store() { return ctx.dataServer(); }
    void newLabel(int width = 27559, int height = 14173) {
        store().NewTemplate();
        ctx.pageDat().width = width;
        ctx.pageDat().height = height;
    }

    QTemporaryDir dir;
    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx{messages, printers};
};

}  // namespace plenvo::testing
