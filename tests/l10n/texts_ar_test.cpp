/*
 * Compares Arabic interface texts with their exact wording, above all where a count picks the
 * form. The rows are built from one AppLocalizations object before the loop starts, and the loop
 * then compares each pair.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// One often has a wording of its own without a digit, as in "تسجيل واحد", while 0, 2 and 11
// recordings share one form with the number. There is no separate dual. This isn't uniform:
// welcomeDownloadNBooks(1) keeps its digit, so each message needs its own rows.
TEST(ArabicTexts, ComeOutAsWritten) {
    // Zero can be special too: trustCirclesPeerCount(0) is a phrase without a number and
    // projectKeyTermSeedAdd(0) drops it, but relativeTimeDaysAgo(0) keeps it. In
    // exportTextSummary() each count picks its form alone, so (1, 2, 11) joins a singular passage
    // to plural chapters and books.
    const AppLocalizations ar = l10nForUiLanguage("ar");
    // Letters such as "A" and "B" show where each argument lands, and unequal numbers such as 3
    // and 5 would reveal a swap. The texts hold no isolates: ".orvel" stands bare here, and
    // withFileEndingsIsolated() adds the marks later. Writing them into a translation would break
    // these rows.
    const std::pair<QString, QString> rows[] = {
        {ar.recordingCount(0), "0 تسجيل"},
        {ar.recordingCount(1), "تسجيل واحد"},
        {ar.recordingCount(2), "2 تسجيل"},
        {ar.recordingCount(11), "11 تسجيل"},
        {ar.backupRecoveryCloudPendingUploads(1), "عملية رفع واحدة قيد الانتظار"},
        {ar.backupRecoveryCloudPendingUploads(5), "5 عمليات رفع قيد الانتظار"},
        {ar.backupRecoveryCloudComplete(1), "اكتمل النسخ الاحتياطي السحابي لمشروع واحد"},
        {ar.backupRecoveryCloudQueued(2), "النسخ الاحتياطي السحابي في قائمة الانتظار لـ2 مشاريع"},
        {ar.trustCirclesPeerCount(0), "لا أحد بعد"},
        {ar.projectKeyTermSeedAdd(0), "إضافة"},
        {ar.projectKeyTermSeedAdd(1), "إضافة 1"},
        {ar.relativeTimeDaysAgo(1), "منذ يوم"},
        {ar.relativeTimeDaysAgo(3), "منذ 3 ي"},
        {ar.exportTextSummary(1, 2, 11), "مقطع واحد → 2 فصول في 11 أسفار"},
        {ar.welcomeDownloadNBooks(1), "تنزيل 1 سفر"},
        {ar.downloadSelectionEstimate(12, 6), "~12 MB · 6 ملف"},
        {ar.deleteProjectBody(1), "يحتوي هذا المشروع على تسجيل واحد. سيتم حذفه نهائياً."},
        {ar.welcomeFilesDownloaded(1), "تم تنزيل ملف واحد"},
        {ar.downloadLinksSummary(1, "3 MB"), "ملف واحد · 3 MB"},
        {ar.catalogBatchComplete("خرائط", 4), "خرائط — تم تنزيل 4 موارد"},
        {ar.briefVersionHeader(3, 80), "الإصدار 3 · اكتمل 80%"},
        {ar.importTargetExistingProject("A"), "أضف إلى ”A“"},
        {ar.noResourcesForBookInLanguage("A", "B"), "لا توجد مصادر بـA لـB"},
        {ar.appUpdateBannerMessage(), "تتوفر نسخة جديدة من Orvel."},
        {ar.listSeparator(), "، "},
        {ar.trustCirclesPeerCount(1), "شخص واحد"},
        {ar.trustCirclesPeerCount(2), "2 أشخاص"},
        {ar.projectKeyTermSeedAdd(2), "إضافة 2"},
        {ar.relativeTimeDaysAgo(0), "منذ 0 ي"},
        {ar.relativeTimeDaysAgo(2), "منذ 2 ي"},
        {ar.importChooseTargetPrompt(0), "تم العثور على 0 تسجيلات. أين تريد وضعها؟"},
        {ar.importChooseTargetPrompt(1), "تم العثور على تسجيل واحد. أين تريد وضعها؟"},
        {ar.importChooseTargetPrompt(2), "تم العثور على 2 تسجيلات. أين تريد وضعها؟"},
        {ar.exportTextSummary(1, 1, 1), "مقطع واحد → فصل واحد في سفر واحد"},
        {ar.exportTextSummary(2, 3, 11), "2 مقاطع → 3 فصول في 11 أسفار"},
        {ar.exportTextSummary(0, 1, 2), "0 مقاطع → فصل واحد في 2 أسفار"},
        {ar.briefVersionHeader(3, 5), "الإصدار 3 · اكتمل 5%"},
        {ar.collectionChooseAtLeastTwo(), "اختر مشروعين على الأقل"},
        {ar.assistOnboardTitle("A"), "إعداد Orvel Assist لـ ‘A’"},
        {ar.scopePickerCountSemantics("A", "B", "C"), "A، B مصادر لـC"},
        {ar.catalogBatchFailed("A", 3, 5, "B"), "A — لم يتم تنزيل 3 من أصل 5 موارد. B"},
        {ar.downloadLinksTitle(), "أورفل — محتوى دون اتصال"},
        {ar.downloadLinksStep3(),
         "افتح أورفل ← مشاركة ← استيراد، ثم اختر الملفات. يتم التحقق من كل ملف عند استيراده."},
        {ar.importBundleHint(),
         "من تطبيقات المراسلة مثل واتساب أو ماسنجر أو البريد الإلكتروني: اضغط على ملف .orvel ثم "
         "«فتح في Orvel». إن لزم، احفظه في «الملفات» أو «التنزيلات» أولاً."},
        {ar.choosePassageFirstHint(), "اذهب إلى تبويب «اختيار»\nواختر مقطعاً للترجمة"},
        {ar.exportFailed(), "فشل التصدير"},
        {ar.notAOrvelFile(), "هذا ليس ملف حزمة .orvel"},
        // This device is the computer, as the storage section names it.
        {ar.preloadedCardOfferDismiss(), "متابعة استخدام هذا الحاسوب"},
        {ar.preloadedCardLowSpaceTitle(), "لا توجد مساحة كافية على هذا الحاسوب"},
        {ar.phoneLimitsBannerSlow(), "قد يكون هذا الحاسوب بطيئاً"},
        {ar.phoneLimitsSlowTts(),
         "يعمل هذا الحاسوب بنظام قديم من نوع 32-بت، لذلك سيكون التطبيق أبطأ."},
    };
    for (const auto& [actual, expected] : rows) {
        // A mismatch doesn't stop the loop, so one run reports each text that differs. Quotation
        // marks, arrows and line breaks are compared too.
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
