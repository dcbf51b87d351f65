/*
 * Checks that standard buttons and Qt's own dialog texts turn German once the translator is
 * installed, and English again once it is removed.
 */
#include "qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

namespace plenvo {
namespace {

TEST(QtTranslations, StandardButtonsAndDialogsSpeakGermanWhateverTheLocale) {
    // An English default locale shows that the German comes from the translator alone.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTranslator* german = installQtGerman(*qApp);
    ASSERT_NE(german, nullptr) << "qtbase_de.qm missing (Debian package qt6-translations-l10n)";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Button texts may carry an `&` marking the shortcut key, which is stripped before comparing.
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Ja");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Nein");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Abbrechen");
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Open);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Open)->text().remove('&'),
              QString::fromUtf8("Öffnen"));
    // The file dialog's own texts.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Suchen in:");
    // The application owns the translator, so without this it would stay active for later tests in
    // the process.
    QCoreApplication::removeTranslator(german);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

}  // namespace
}  // namespace plenvo
