/*
 * Builds a small modal box whose fixed texts are set here and whose version, system and memory
 * lines come from the system_info functions. ShowAboutBox creates it on the stack, sizes and
 * centres it, and then blocks in exec until it is closed.
 */
#include "about_box.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "system_info.h"

namespace plenvo {
namespace {

// The object name is what findChild looks for, so renaming a label breaks lookups by name; the
// parent owns the label.
QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent),
      Vers(label(this, "Vers", versionLine(programVersion()))),
      OS(label(this, "OS", osLine(currentOsVersion()))),
      PhysMem(label(this, "PhysMem", memoryLine(physicalMemory(), locale()))) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    QLabel* product = label(this, "Label1", QStringLiteral("Plenvo"));
    QFont large = product->font();
    // Scales with the user's default font instead of fixing a size: 9 points become 22.
    large.setPointSize(large.pointSize() * 2 + 4);
    large.setBold(true);
    product->setFont(large);
    QLabel* sku = label(this, "SKUName", QStringLiteral("Vedov-Aravuz"));
    QLabel* memory = label(this, "Label3", QStringLiteral("verfügbarer ArbeitsSpeicher:"));
    PhysMem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);  // also the cancel button: Escape rejects, which closes the same way
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* memoryRow = new QHBoxLayout;
    memoryRow->addWidget(memory);
    memoryRow->addStretch();
    memoryRow->addWidget(PhysMem);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(sku);
    layout->addSpacing(8);
    layout->addWidget(Vers);
    layout->addWidget(OS);
    layout->addSpacing(8);
    layout->addLayout(memoryRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(320);
}

void ShowAboutBox(QWidget* parent) {
    TAboutBox box(parent);
    // The size must be settled before centring, since the move below uses the box's rectangle.
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Subtracting the box's own centre gives its top-left corner: a 320 × 200 box on a 1920 ×
        // 1080 area goes to (959, 539) - (159, 99) = (800, 440).
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
}

}  // namespace plenvo
