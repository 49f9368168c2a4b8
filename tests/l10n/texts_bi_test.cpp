/*
 * Compares Bislama interface texts with their exact wording, mainly for the counts 0, 1 and 2. The
 * rows are filled from one AppLocalizations object and then checked in a single loop.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The noun stays the same for each number, "1 rikoding" and "2 rikoding", but the words around it
// may change. blockedFromExportCount() writes "i no save go" for 1 and "oli no save go" for 0 and
// 2, so zero goes with the plural. importedCommentsSkipped() also switches between "blong hem" and
// "blong olgeta".
TEST(BislamaTexts, ComeOutAsWritten) {
    // Two messages treat zero apart: trustCirclesPeerCount(0) is a sentence without a number, and
    // projectKeyTermSeedAdd(0) is the bare verb. Others write the 0 out, as in "Daonlodem 0 buk".
    const AppLocalizations bi = l10nForUiLanguage("bi");
    // Unequal arguments guard their order: backupRecoveryCloudPartial(3, 5) must read "3 long 5".
    // The numbers are written as given, so welcomeImportProgress(3, 1) says "3 long 1" although
    // the first is larger. Quotation marks differ between messages, straight around 'Luk' and
    // curly around “A”, and changing one kind to the other fails its row.
    const std::pair<QString, QString> rows[] = {
        {bi.exportNRecordings(0), "Ekspotem 0 rikoding"},
        {bi.blockedFromExportCount(1), "1 rikoding i no save go."},
        {bi.blockedFromExportCount(2), "2 rikoding oli no save go."},
        {bi.trustCirclesPeerCount(0), "I no gat man yet"},
        {bi.welcomeImportProgress(3, 1), "I stap importem 3 long 1 rikoding…"},
        {bi.exportTextSummary(1, 2, 3), "1 pasis → 2 chapter long 3 buk"},
        {bi.assistOnboardTitle("Luk"), "Setemap Orvel Assist blong 'Luk'"},
        {bi.exportNRecordings(1), "Ekspotem 1 rikoding"},
        {bi.exportNRecordings(2), "Ekspotem 2 rikoding"},
        {bi.blockedFromExportCount(0), "0 rikoding oli no save go."},
        {bi.importedCommentsSkipped(0),
         "0 komen i no save ad — ol rikoding blong olgeta i no long divaes ya yet"},
        {bi.importedCommentsSkipped(1),
         "1 komen i no save ad — rikoding blong hem i no long divaes ya yet"},
        {bi.importedCommentsSkipped(2),
         "2 komen i no save ad — ol rikoding blong olgeta i no long divaes ya yet"},
        {bi.resourcePackExcludedAppOnly(0), "0 risos oli stap insaed long ap. Yu no save serem."},
        {bi.resourcePackExcludedAppOnly(1), "1 risos i stap insaed long ap. Yu no save serem."},
        {bi.resourcePackExcludedAppOnly(2), "2 risos oli stap insaed long ap. Yu no save serem."},
        {bi.welcomeDownloadNBooks(0), "Daonlodem 0 buk"},
        {bi.welcomeDownloadNBooks(1), "Daonlodem 1 buk"},
        {bi.welcomeDownloadNBooks(2), "Daonlodem 2 buk"},
        {bi.exportTextSummary(1, 1, 1), "1 pasis → 1 chapter long 1 buk"},
        {bi.exportTextSummary(2, 3, 11), "2 pasis → 3 chapter long 11 buk"},
        {bi.exportTextSummary(0, 1, 2), "0 pasis → 1 chapter long 2 buk"},
        {bi.welcomeImportProgress(3, 0), "I stap importem 3 long 0 rikoding…"},
        {bi.welcomeImportProgress(3, 2), "I stap importem 3 long 2 rikoding…"},
        {bi.trustCirclesPeerCount(1), "1 man"},
        {bi.trustCirclesPeerCount(2), "2 man"},
        {bi.projectKeyTermSeedAdd(0), "Adem"},
        {bi.projectKeyTermSeedAdd(1), "Adem 1"},
        {bi.projectKeyTermSeedAdd(2), "Adem 2"},
        {bi.backupRecoveryCloudPartial(3, 5), "Klaod bakap i finis blong 3 long 5 projek"},
        {bi.trustCirclesCircleDeleted("A"), "Dilitim A finis"},
        {bi.durationSecondsLabel("A"), "A seken"},
        {bi.deleteProjectBody(3), "Projek ya i gat 3 rikoding. Bambae oli delit olgeta fored."},
        {bi.recordingNumber(3), "Rikoding 3"},
        {bi.importAlreadyOnDevice("A"), "I stap long divais blong yu finis olsem \"A\"."},
        {bi.importTargetExistingProject("A"), "Adem long “A”"},
        {bi.importBundleHint(),
         "Long ol mesej app olsem WhatsApp, Messenger, no imel: tajem .orvel fael ya, nao Openem "
         "long Orvel. Sapos i nid, sevem hem long Files no Downloads fastaem."},
        {bi.exportTextImportDetailWithChapter1(),
         "Import i replaesem ful chapter long projek we i karem. Taem chapter 1 i stap, buk title "
         "mo header i replaes tu. Namba blong chapter mo verse i folowem Inglis nomba nomo."},
        {bi.choosePassageFirstHint(), "Go long JUSUM tab mo\njusum wan pasis blong tanslet"},
        {bi.signatureFailed(), "I FEL ✗"},
    };
    for (const auto& [actual, expected] : rows) {
        // The check goes on after a mismatch, so a change that touches several texts shows them
        // all in one run.
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
