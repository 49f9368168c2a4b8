#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(FrenchTexts, ComeOutAsWritten) {
    const AppLocalizations fr = l10nForUiLanguage("fr");
    const std::pair<QString, QString> rows[] = {
        {fr.adoptWorkTitle(), "Est-ce votre travail\u00A0?"},
        {fr.recordingCount(0), "0 enregistrement"},
        {fr.recordingCount(1), "1 enregistrement"},
        {fr.recordingCount(1000000), "1000000 enregistrements"},
        {fr.trustCirclesPeerCount(0), "Personne pour l'instant"},
        {fr.trustCirclesPeerCount(1), "1 personne"},
        {fr.projectKeyTermSeedAdd(0), "Ajouter"},
        {fr.projectKeyTermSeedAdd(5), "Ajouter 5"},
        {fr.welcomeDownloadNBooks(0), "Télécharger 0 livre"},
        {fr.welcomeImportProgress(0, 1), "Importation de 0 sur 1 enregistrement…"},
        {fr.exportTextSummary(3, 2, 1), "3 passages → 2 chapitres dans 1 livre"},
        {fr.importChooseTargetPrompt(2), "2 enregistrements trouvés. Où doivent-ils aller ?"},
        {fr.relativeTimeDaysAgo(1), "il y a 1 j"},
        {fr.importTargetExistingProject("Marc"), "Ajouter à « Marc »"},
        {fr.briefVersionHeader(3, 80), "Version 3 · 80 % terminé"},
        {fr.coverageHeaderSummary(57, 3, 12), "57% versets · 3/12 passages"},
        {fr.backupRecoverySelected(2, 5), "2 projets sélectionnés sur 5"},
        {fr.downloadSelectionEstimate(12, 3), "~12 Mo · 3 fichiers"},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
