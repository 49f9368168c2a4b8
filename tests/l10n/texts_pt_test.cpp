#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(PortugueseTexts, ComeOutAsWritten) {
    const AppLocalizations pt = l10nForUiLanguage("pt");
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
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
