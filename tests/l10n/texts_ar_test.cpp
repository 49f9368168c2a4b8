#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ArabicTexts, ComeOutAsWritten) {
    const AppLocalizations ar = l10nForUiLanguage("ar");
    const std::pair<QString, QString> rows[] = {
        {ar.recordingCount(0), "0 تسجيل"},
        {ar.recordingCount(1), "تسجيل واحد"},
        {ar.recordingCount(2), "2 تسجيل"},
        {ar.recordingCount(11), "11 تسجيل"},
        {ar.trustCirclesPeerCount(0), "لا أحد بعد"},
        {ar.projectKeyTermSeedAdd(0), "إضافة"},
        {ar.projectKeyTermSeedAdd(1), "إضافة 1"},
        {ar.relativeTimeDaysAgo(1), "منذ يوم"},
        {ar.relativeTimeDaysAgo(3), "منذ 3 ي"},
        {ar.exportTextSummary(1, 2, 11), "مقطع واحد → 2 فصول في 11 أسفار"},
        {ar.welcomeDownloadNBooks(1), "تنزيل 1 سفر"},
        {ar.briefVersionHeader(3, 80), "الإصدار 3 · اكتمل 80%"},
        {ar.importTargetExistingProject("A"), "أضف إلى ”A“"},
        {ar.noResourcesForBookInLanguage("A", "B"), "لا توجد مصادر بـA لـB"},
        {ar.appUpdateBannerMessage(), "تتوفر نسخة جديدة من Orvel."},
        {ar.listSeparator(), "، "},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
