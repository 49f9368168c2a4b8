#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(LaoTexts, ComeOutAsWritten) {
    const AppLocalizations lo = l10nForUiLanguage("lo");
    const std::pair<QString, QString> rows[] = {
        {lo.trustCirclesPeerCount(0), "ຍັງບໍ່ມີໃຜ"},
        {lo.trustCirclesPeerCount(2), "2 ຄົນ"},
        {lo.recordingCount(0), "0 ການບັນທຶກ"},
        {lo.recordingCount(1000000), "1000000 ການບັນທຶກ"},
        {lo.relativeTimeDaysAgo(1), "1 ມື້ກ່ອນ"},
        {lo.welcomeImportProgress(0, 1), "ກຳລັງນຳເຂົ້າ 0 ຈາກ 1 ການບັນທຶກ…"},
        {lo.exportTextSummary(1, 2, 3), "1 ຂໍ້ຄວາມ → 2 ບົດ ໃນ 3 ປື້ມ"},
        {lo.briefCompleteHeader(80), "ສຳເລັດ 80%"},
        {lo.welcomeSetupTitle(), "ຕັ້ງຄ່າ ອໍເວລ"},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
