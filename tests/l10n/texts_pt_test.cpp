/*
 * Holds a sample of Portuguese interface messages to their exact wording. One AppLocalizations
 * object for "pt" fills the table with actual strings beside the expected ones, and the loop then
 * compares them. Counted messages are tried at 0, 1 and 2 because the singular covers the first
 * two, and the remaining rows fix punctuation, units and the place of each inserted value.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Zero shares the singular with one: "Exportar 0 gravação", "Exportar 1 gravação", "Exportar 2
// gravações". The whole sentence agrees with the number, so apmImportCommentsSkipped goes from
// "foi importado" to "foram importados", and importedCommentsSkipped also turns "a gravação dele"
// into "as gravações deles". trustCirclesPeerCount(0) and projectKeyTermSeedAdd(0) have wording
// without a number.
TEST(PortugueseTexts, ComeOutAsWritten) {
    const AppLocalizations pt = l10nForUiLanguage("pt");
    // timestampOtherYear takes month, day, year and time but prints the day first: ("jan.", 5,
    // 2024, "14:07") becomes "5 jan. de 2024, 14:07". The month and time are ready-made text,
    // which is why the row with "A" and "B" works too. In welcomeImportProgress the total picks
    // the noun, so (3, 1) has "gravação" although three is the position. Dashes are not
    // interchangeable: codeVerified has a short one, importedCommentsSkipped a long one.
    const std::pair<QString, QString> rows[] = {
        {pt.exportNRecordings(1), "Exportar 1 gravação"},
        {pt.exportNRecordings(2), "Exportar 2 gravações"},
        {pt.commentCount(0), "0 comentário"},
        {pt.trustCirclesPeerCount(0), "Ninguém ainda"},
        {pt.projectKeyTermSeedAdd(0), "Adicionar"},
        {pt.welcomeImportProgress(3, 1), "Importando 3 de 1 gravação…"},
        {pt.exportTextSummary(1, 2, 3), "1 passagem → 2 capítulos em 3 livros"},
        {pt.timestampOtherYear("jan.", 5, 2024, "14:07"), "5 jan. de 2024, 14:07"},
        {pt.relativeTimeDaysAgo(1), "há 1 d"},
        {pt.backupRecoveryFailed(), "Falha no backup"},
        {pt.exportNRecordings(0), "Exportar 0 gravação"},
        {pt.importedRecordingsUpdated(0), "0 gravação atualizada"},
        {pt.importedRecordingsUpdated(1), "1 gravação atualizada"},
        {pt.importedRecordingsUpdated(2), "2 gravações atualizadas"},
        {pt.apmImportCommentsSkipped(0), "0 comentário não foi importado."},
        {pt.apmImportCommentsSkipped(1), "1 comentário não foi importado."},
        {pt.apmImportCommentsSkipped(2), "2 comentários não foram importados."},
        {pt.importedCommentsSkipped(0), "Não foi possível adicionar 0 comentário — a gravação dele "
                                        "ainda não está neste dispositivo"},
        {pt.importedCommentsSkipped(1), "Não foi possível adicionar 1 comentário — a gravação dele "
                                        "ainda não está neste dispositivo"},
        {pt.importedCommentsSkipped(2), "Não foi possível adicionar 2 comentários — as gravações "
                                        "deles ainda não estão neste dispositivo"},
        {pt.welcomeDownloadNBooks(0), "Baixar 0 livro"},
        {pt.welcomeDownloadNBooks(1), "Baixar 1 livro"},
        {pt.welcomeDownloadNBooks(2), "Baixar 2 livros"},
        {pt.exportTextSummary(1, 1, 1), "1 passagem → 1 capítulo em 1 livro"},
        {pt.exportTextSummary(2, 3, 11), "2 passagens → 3 capítulos em 11 livros"},
        {pt.exportTextSummary(0, 1, 2), "0 passagem → 1 capítulo em 2 livros"},
        {pt.welcomeImportProgress(3, 0), "Importando 3 de 0 gravação…"},
        {pt.welcomeImportProgress(3, 2), "Importando 3 de 2 gravações…"},
        {pt.trustCirclesPeerCount(1), "1 pessoa"},
        {pt.trustCirclesPeerCount(2), "2 pessoas"},
        {pt.projectKeyTermSeedAdd(1), "Adicionar 1"},
        {pt.projectKeyTermSeedAdd(2), "Adicionar 2"},
        {pt.timestampOtherYear("A", 3, 5, "B"), "3 A de 5, B"},
        {pt.relativeTimeDaysAgo(0), "há 0 d"},
        {pt.relativeTimeDaysAgo(2), "há 2 d"},
        {pt.verseTextImported(3, 5, 7), "Importados: 3 preenchidos, 5 adicionados, 7 ignorados"},
        {pt.seekBackSecondsTooltip(3), "Voltar 3 s"},
        {pt.assistOnboardTitle("A"), "Configurar o Orvel Assist para ‘A’"},
        {pt.projectKeyTermMicDenied(), "O Orvel precisa de permissão para usar o microfone"},
        {pt.backupRecoveryCloudPartial(3, 5), "Backup na nuvem concluído para 3 de 5 projetos"},
        {pt.importBundleHint(),
         "Em apps de comunicação como WhatsApp, Messenger ou e-mail, toque no arquivo .orvel e "
         "depois em Abrir no Orvel. Se precisar, salve-o primeiro em Arquivos ou Downloads."},
        {pt.codeVerified(), "Código verificado – verifique a impressão digital em voz alta"},
        {pt.phoneLimits64Bit(), "64 bits"},
    };
    // The array takes its length from its rows, so a new message needs only a new row.
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
