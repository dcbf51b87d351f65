/*
 * Shows label sheets as rows that a search narrows, and hands back a copy of the sheet behind the
 * current row. The rows are rebuilt from `sheets_`, and each carries its index there, so the two
 * must change together. A search hides rows without removing them, which keeps those indices
 * valid. An import puts the new sheets in front, rebuilds the rows and then empties the search; a
 * failed one leaves list and search as they were.
 */
#include "sheet_catalog_dialog.h"

#include <QBoxLayout>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>

#include "designer/model/message_port.h"

namespace plenvo {
namespace {

// Whole numbers are written without decimals, others with one, using the default locale's decimal
// sign: 70 gives "70", 63.5 gives "63,5" in German.
QString millimetres(double v) {
    return QLocale().toString(v, 'f', v == static_cast<int>(v) ? 0 : 1);
}

}  // namespace

TSheetCatalogDialog::TSheetCatalogDialog(MessagePort& messages, QWidget* parent)
    : QDialog(parent),
      SearchEdit(new QLineEdit(this)),
      SheetList(new QTreeWidget(this)),
      ImportBtn(new QPushButton(QStringLiteral("gLabels-Datei importieren …"), this)),
      OKBtn(new QPushButton(QStringLiteral("Übernehmen"), this)),
      CancelBtn(new QPushButton(QStringLiteral("Abbrechen"), this)),
      messages_(messages),
      sheets_(builtInSheets()) {
    setObjectName(QStringLiteral("SheetCatalogDialog"));
    setWindowTitle(QStringLiteral("Etikettenbogen wählen"));
    SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    SearchEdit->setPlaceholderText(QStringLiteral("Hersteller, Nummer oder Papier"));
    SheetList->setObjectName(QStringLiteral("SheetList"));
    SheetList->setHeaderLabels({QStringLiteral("Hersteller"), QStringLiteral("Nummer"),
                                QStringLiteral("Papier"), QStringLiteral("Etikett (mm)"),
                                QStringLiteral("Anzahl")});
    SheetList->setRootIsDecorated(false);
    SheetList->setAlternatingRowColors(true);
    SheetList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OKBtn->setDefault(true);
    // Without this the import button would become the default while it has the focus, and Enter
    // would open the file dialog instead of accepting the sheet.
    ImportBtn->setAutoDefault(false);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Suche :"), this));
    search->addWidget(SearchEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ImportBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(SheetList, 1);
    layout->addLayout(buttons);
    resize(560, 420);
    fillList();

    connect(SearchEdit, &QLineEdit::textChanged, this, &TSheetCatalogDialog::filter);
    connect(ImportBtn, &QPushButton::clicked, this, &TSheetCatalogDialog::askForFile);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // When a search matches nothing, the current row is still the earlier one, now hidden; the
        // check keeps the user from accepting a sheet that cannot be seen.
        if (SheetList->currentItem() && !SheetList->currentItem()->isHidden()) accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SheetList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TSheetCatalogDialog::fillList() {
    SheetList->clear();
    for (int i = 0; i < sheets_.size(); ++i) {
        const LabelSheet& s = sheets_[i];
        auto* item = new QTreeWidgetItem(
            SheetList, {s.maker, s.product, s.paper,
                        millimetres(s.width) + QStringLiteral(" × ") + millimetres(s.height),
                        QStringLiteral("%1 × %2").arg(s.across).arg(s.down)});
        // The index into `sheets_` is what choose() reads back; it holds only until sheets are put
        // in front, after which the rows must be built anew.
        item->setData(0, Qt::UserRole, i);
        item->setToolTip(0, s.source);
    }
    if (SheetList->topLevelItemCount() > 0) SheetList->setCurrentItem(SheetList->topLevelItem(0));
}

// A row stays when each search word occurs somewhere in maker, number or paper, whatever the case
// and order: "letter 5160" finds number 5160 on Letter paper. An empty search has no words, so it
// shows all rows again.
void TSheetCatalogDialog::filter(const QString& text) {
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < SheetList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = SheetList->topLevelItem(i);
        const QString row = item->text(0) + ' ' + item->text(1) + ' ' + item->text(2);
        const bool shown = std::all_of(words.begin(), words.end(), [&](const QString& w) {
            return row.contains(w, Qt::CaseInsensitive);
        });
        item->setHidden(!shown);
        if (shown && !first) first = item;
    }
    // The first match becomes current, so Enter takes it at once. Without a match the current row
    // is left alone and the OK handler turns it down.
    if (first) SheetList->setCurrentItem(first);
}

// Search text and selection are not reset here, so a dialog opened again starts where it was left.
std::optional<LabelSheet> TSheetCatalogDialog::choose() {
    if (exec() != QDialog::Accepted || !SheetList->currentItem()) return std::nullopt;
    return sheets_.value(SheetList->currentItem()->data(0, Qt::UserRole).toInt());
}

bool TSheetCatalogDialog::importFile(const QString& path) {
    QFile f(path);
    QString reason;
    QVector<LabelSheet> found;
    if (!f.open(QIODevice::ReadOnly)) {
        reason = f.errorString();
    } else {
        found = parseGlabelsTemplates(f.readAll(), &reason);
    }
    // An empty result stands for both kinds of failure, a file that cannot be opened and one
    // without a usable sheet; `reason` has been filled in either case.
    if (found.isEmpty()) {
        messages_.error(QStringLiteral("Datei %1 kann nicht übernommen werden:\n%2")
                            .arg(QFileInfo(path).fileName(), reason));
        return false;
    }
    sheets_ = found + sheets_;
    fillList();
    // Clearing comes after the rebuild: if there was a search text, its change signal runs
    // filter() over the new rows, shows them all and selects the first, which is the first
    // imported sheet.
    SearchEdit->clear();
    return true;
}

void TSheetCatalogDialog::askForFile() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("gLabels-Bogenbeschreibung öffnen"), {},
        QStringLiteral("gLabels-Vorlagen (*.xml *.template);;Alle Dateien (*)"));
    // The path is empty when the user cancels. The result needs no check, as importFile() reports
    // a failure itself.
    if (!path.isEmpty()) importFile(path);
}

}  // namespace plenvo
