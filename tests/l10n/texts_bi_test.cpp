#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(BislamaTexts, ComeOutAsWritten) {
    const AppLocalizations bi = l10nForUiLanguage("bi");
    const std::pair<QString, QString> rows[] = {
        {bi.exportNRecordings(0), "Ekspotem 0 rikoding"},
        {bi.blockedFromExportCount(1), "1 rikoding i no save go."},
        {bi.blockedFromExportCount(2), "2 rikoding oli no save go."},
        {bi.trustCirclesPeerCount(0), "I no gat man yet"},
        {bi.welcomeImportProgress(3, 1), "I stap importem 3 long 1 rikoding…"},
        {bi.exportTextSummary(1, 2, 3), "1 pasis → 2 chapter long 3 buk"},
        {bi.assistOnboardTitle("Luk"), "Setemap Orvel Assist blong 'Luk'"},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
