// Test support for the design surface and the main window: a fresh designer context with a
// recording message port and a fake printer service, elements added by hand, and a look at the
// template table. Tests only; GUI thread.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include "designer/model/designer_context.h"
#include "designer/model/fake_printer_service.h"
#include "designer/model/message_port.h"
#include "designer/model/units.h"

namespace plenvo::test {

inline std::int32_t mm(double v) {
    return inchToUnits(v / kMmPerInch);
}

struct ElementSpec {
    int action = acStaticText;
    QString text;
    std::int32_t posx = 0, posy = 0, sizex = 1000, sizey = 500;
    int orient = 0;
};

class DesignerFixture : public ::testing::Test {
  protected:
    TDataServer& store() { return ctx.dataServer(); }
    tItemDat& item() { return ctx.itemDat(); }

    // A static text, expression or barcode element as the dialogs would fill tItemDat.
    void fillItem(const ElementSpec& e) {
        tItemDat& d = ctx.itemDat();
        d = tItemDat{};
        d.action = static_cast<std::uint8_t>(e.action);
        d.text = e.text;
        d.orient = static_cast<std::uint8_t>(e.orient);
        d.posx = e.posx;
        d.posy = e.posy;
        d.sizex = e.sizex;
        d.sizey = e.sizey;
        if (e.action == acBarcode) {
            d.setBarcodeType(bcEan13);
            d.len = 13;
            d.fwidth = 130;
        } else {
            d.fname = QStringLiteral("Arial");
            d.fsize = 10;
        }
    }
    void addElement(const ElementSpec& e) {
        fillItem(e);
        ASSERT_TRUE(store().AppendItem());
    }
    // A new template with a label of the given size in millimetres and no change log.
    void newLabel(double widthMm, double heightMm) {
        store().NewTemplate();
        ctx.pageDat().width = mm(widthMm);
        ctx.pageDat().height = mm(heightMm);
    }
    // The value of an integer column in every record, in table order.
    QVector<qint64> column(const QString& name) {
        QVector<qint64> out;
        const TemplateTable& t = ctx.dataServer().ClientDataSet;
        const int c = t.columnIndex(name);
        for (const Row& r : t.rows())
            out << (r[c] && std::holds_alternative<qint64>(*r[c]) ? std::get<qint64>(*r[c]) : 0);
        return out;
    }
    QStringList texts() {
        QStringList out;
        const TemplateTable& t = ctx.dataServer().ClientDataSet;
        const int c = t.columnIndex(QStringLiteral("text"));
        for (const Row& r : t.rows())
            out << (r[c] && std::holds_alternative<QString>(*r[c]) ? std::get<QString>(*r[c])
                                                                   : QString());
        return out;
    }

    RecordingMessagePort messages;
    FakePrinterService printers;
    DesignerContext ctx{messages, printers};
};

}  // namespace plenvo::test
