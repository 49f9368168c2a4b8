#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(HausaTexts, ComeOutAsWritten) {
    const AppLocalizations ha = l10nForUiLanguage("ha");
    const std::pair<QString, QString> rows[] = {
        {ha.exportNRecordings(0), "Fitar da rikoɗi 0"},
        {ha.exportNRecordings(1), "Fitar da rikoɗi 1"},
        {ha.trustCirclesPeerCount(0), "Babu kowa tukuna"},
        {ha.exportTextSummary(1, 2, 3), "sassa 1 → 2 babi a cikin 3 littattafai"},
        {ha.avttImportSummary(1, 1), "An shigo da rakoda 1 zuwa sashi 1."},
        {ha.avttImportSummary(4, 2), "An shigo da rakoda 4 zuwa sassa 2."},
        {ha.trustCirclesMemberRemoved(""), "An cire "},
        {ha.assistOnboardTitle("Luka"), "Saita Orvel Assist don 'Luka'"},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
