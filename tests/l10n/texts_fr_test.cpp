/*
 * Holds a sample of French interface messages to their exact wording, spacing and punctuation
 * included. The strings are produced by one AppLocalizations object for "fr" while the table is
 * being built, and the loop below it only compares. Singular and plural forms get rows on both
 * sides of the switch, and messages with several values get rows that show where each value lands.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// French keeps the singular for 0 as well as 1, so recordingCount(0) is "0 enregistrement" and the
// plural starts at 2. Each noun follows its own number: exportTextSummary(0, 1, 2) gives "0
// passage", "1 chapitre" and "2 livres" in one sentence. Participles agree too, as in "1
// enregistrement trouvé" against "2 enregistrements trouvés".
TEST(FrenchTexts, ComeOutAsWritten) {
    const AppLocalizations fr = l10nForUiLanguage("fr");
    // The no-break space in the first row is written as an escape because it looks like an
    // ordinary space in an editor, yet the two compare as different. Percent signs are fixed per
    // message: briefVersionHeader puts a space before the sign, as in "80 %", and
    // coverageHeaderSummary does not, as in "57%". A reformatting pass over these literals would
    // therefore break rows.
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
        // A participle before the count keeps one term from reading as "1 traduits".
        {fr.projectKeyTermsProgress(1, 1), "Traduits : 1 sur 1"},
        {fr.downloadSelectionEstimate(12, 3), "~12 Mo · 3 fichiers"},
        {fr.deleteProjectBody(1),
         "Ce projet contient 1 enregistrement. Tout sera supprimé définitivement."},
        {fr.welcomeFilesDownloaded(0), "0 fichier téléchargé"},
        {fr.downloadLinksSummary(2, "3 Mo"), "2 fichiers · 3 Mo"},
        {fr.catalogBatchComplete("Cartes", 1), "Cartes — 1 ressource téléchargée"},
        {fr.recordingCount(2), "2 enregistrements"},
        {fr.trustCirclesPeerCount(2), "2 personnes"},
        {fr.projectKeyTermSeedAdd(1), "Ajouter 1"},
        {fr.projectKeyTermSeedAdd(2), "Ajouter 2"},
        {fr.welcomeDownloadNBooks(1), "Télécharger 1 livre"},
        {fr.welcomeDownloadNBooks(2), "Télécharger 2 livres"},
        {fr.welcomeImportProgress(3, 0), "Importation de 3 sur 0 enregistrement…"},
        {fr.welcomeImportProgress(3, 1), "Importation de 3 sur 1 enregistrement…"},
        {fr.welcomeImportProgress(3, 2), "Importation de 3 sur 2 enregistrements…"},
        {fr.exportTextSummary(1, 1, 1), "1 passage → 1 chapitre dans 1 livre"},
        {fr.exportTextSummary(2, 3, 11), "2 passages → 3 chapitres dans 11 livres"},
        {fr.exportTextSummary(0, 1, 2), "0 passage → 1 chapitre dans 2 livres"},
        {fr.importChooseTargetPrompt(0), "0 enregistrement trouvé. Où doivent-ils aller ?"},
        {fr.importChooseTargetPrompt(1), "1 enregistrement trouvé. Où doivent-ils aller ?"},
        {fr.relativeTimeDaysAgo(0), "il y a 0 j"},
        {fr.relativeTimeDaysAgo(2), "il y a 2 j"},
        {fr.importTargetExistingProject("A"), "Ajouter à « A »"},
        {fr.backupRecoverySaved("A"), "Sauvegarde enregistrée : A"},
        {fr.briefVersionHeader(3, 5), "Version 3 · 5 % terminé"},
        {fr.coverageHeaderSummary(3, 5, 7), "3% versets · 5/7 passages"},
        {fr.briefVersionInterviewTitle(3), "Entretien de la version 3"},
        {fr.assistOnboardTitle("A"), "Configurer Orvel Assist pour ‘A’"},
        {fr.helperConnecting(), "Connexion à Corvane…"},
        {fr.briefTranslatedFromLanguage("A"), "Traduit du A"},
        {fr.durationSecondsLabel("A"), "A s"},
        {fr.seekForwardSecondsTooltip(3), "Avancer de 3 s"},
        {fr.downloadSelectionEstimate(3, 5), "~3 Mo · 5 fichiers"},
        {fr.catalogBatchFailed("A", 3, 5, "B"),
         "A — 3 ressource(s) sur 5 n'ont pas été téléchargées. B"},
    };
    // All message calls have already run by now, since the array is filled before the loop starts.
    // A message that threw would end the test with no row compared.
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
