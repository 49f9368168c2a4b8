/*
 * Checks that one language switch carries the app's texts, the layout direction and Qt's own
 * strings along, and that listeners hear only of real changes.
 */
#include "l10n/localization.h"

#include "support/printers.h"
#include "utils/literals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace orvel {
namespace {

QString qtCancelText() {
    // Qt returns the source text when no translation is found, so "Cancel" stands for both English
    // and the fallback.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST(Localization, AnnouncesOnlyRealChangesAndIsReadyWhenItDoes) {
    Localization localization;
    // Taken once and read inside the slot: the object must stay in place and already hold the new
    // language when changed is sent.
    const AppLocalizations& l10n = localization.l10n();
    QStringList seen;
    QObject::connect(&localization, &Localization::changed, [&] { seen << l10n.localeName(); });

    // English is the starting language, so this sends nothing. "AR" repeats "ar", and the
    // unsupported "de" falls back to English, which leaves two signals.
    localization.setLanguage("en");
    localization.setLanguage("ar");
    localization.setLanguage("AR");
    EXPECT_EQ(localization.layoutDirection(), Qt::RightToLeft);
    localization.setLanguage("de");
    EXPECT_EQ(localization.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(seen, QStringList({"ar", "en"}));
}

TEST(Localization, QtsOwnTextsFollowOrFallBackToEnglish) {
    {
        Localization localization;
        const std::pair<QString, QString> cases[] = {
            {"fr", "Annuler"}, {"ha", "Cancel"},   {"zh_Hant", "取消"},
            {"bi", "Cancel"},  {"pt", "Cancelar"},
        };
        for (const auto& [tag, text] : cases) {
            localization.setLanguage(tag);
            EXPECT_EQ(qtCancelText(), text);
        }
    }
    // The last language was Portuguese, so "Cancelar" here would mean that the destroyed object
    // left its translator installed.
    EXPECT_EQ(qtCancelText(), u"Cancel"_s);
}

} // namespace
} // namespace orvel
