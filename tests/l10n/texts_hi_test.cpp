/*
 * Holds a sample of Hindi interface messages to their exact wording. The strings come from one
 * AppLocalizations object for "hi", and each is compared with its partner in the table. Hindi word
 * order often differs from the order of the arguments, so several rows use letters or unequal
 * numbers that show where each argument ends up.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Hindi groups 0 with 1: commentCount gives "0 टिप्पणी" and "1 टिप्पणी", then "2 टिप्पणियाँ". The
// change can sit in the verb instead of the noun, as in importChooseTargetPrompt, where "मिली"
// becomes "मिलीं" at 2 and "रिकॉर्डिंग" stays. In exportTextSummary only the word for books
// changes; those for passages and chapters read the same at each count tried.
TEST(HindiTexts, ComeOutAsWritten) {
    const AppLocalizations hi = l10nForUiLanguage("hi");
    // welcomeImportProgress takes the position first but prints the total first, and the total
    // also picks the sentence: (3, 1) puts "रिकॉर्डिंग" after the 1, while (3, 2) puts it after
    // the 3 and ends in "हैं". Likewise noResourcesForBookInLanguage("A", "B") prints B before A,
    // and timestampThisYear takes month then day but prints "3 A को".
    const std::pair<QString, QString> rows[] = {
        {hi.commentCount(0), "0 टिप्पणी"},
        {hi.commentCount(2), "2 टिप्पणियाँ"},
        {hi.trustCirclesPeerCount(0), "अभी कोई नहीं"},
        {hi.exportTextSummary(1, 2, 3), "1 अंश → 2 अध्याय 3 पुस्तकों में"},
        {hi.exportTextSummary(2, 1, 1), "2 अंश → 1 अध्याय 1 पुस्तक में"},
        {hi.backupRecoverySelected(2, 5), "5 में से 2 प्रोजेक्ट चुने गए"},
        {hi.welcomeImportProgress(3, 8), "8 में से 3 रिकॉर्डिंग आयात हो रही हैं…"},
        {hi.timestampThisYear("अग॰", 5, "3:07"), "5 अग॰ को, 3:07"},
        {hi.relativeTimeMinutesAgo(0), "0 मि पहले"},
        {hi.commentCount(1), "1 टिप्पणी"},
        {hi.recordingCount(0), "0 रिकॉर्डिंग"},
        {hi.recordingCount(1), "1 रिकॉर्डिंग"},
        {hi.recordingCount(2), "2 रिकॉर्डिंगें"},
        {hi.backupRecoveryCloudPendingUploads(1), "1 अपलोड बाकी है"},
        {hi.backupRecoveryCloudComplete(0), "0 परियोजना का क्लाउड बैकअप पूरा हुआ"},
        {hi.backupRecoveryCloudQueued(2), "2 परियोजनाओं का क्लाउड बैकअप कतार में है"},
        {hi.trustCirclesPeerCount(1), "1 व्यक्ति"},
        {hi.trustCirclesPeerCount(2), "2 लोग"},
        {hi.projectKeyTermSeedAdd(0), "जोड़ें"},
        {hi.projectKeyTermSeedAdd(1), "1 जोड़ें"},
        {hi.projectKeyTermSeedAdd(2), "2 जोड़ें"},
        {hi.welcomeDownloadNBooks(0), "0 पुस्तक डाउनलोड करें"},
        {hi.welcomeDownloadNBooks(1), "1 पुस्तक डाउनलोड करें"},
        {hi.welcomeDownloadNBooks(2), "2 पुस्तकें डाउनलोड करें"},
        {hi.importChooseTargetPrompt(0), "0 रिकॉर्डिंग मिली. इन्हें कहाँ रखें?"},
        {hi.importChooseTargetPrompt(1), "1 रिकॉर्डिंग मिली. इन्हें कहाँ रखें?"},
        {hi.importChooseTargetPrompt(2), "2 रिकॉर्डिंग मिलीं. इन्हें कहाँ रखें?"},
        {hi.exportTextSummary(3, 5, 0), "3 अंश → 5 अध्याय 0 पुस्तक में"},
        {hi.exportTextSummary(3, 5, 1), "3 अंश → 5 अध्याय 1 पुस्तक में"},
        {hi.exportTextSummary(3, 5, 2), "3 अंश → 5 अध्याय 2 पुस्तकों में"},
        {hi.avttImportSummary(1, 1), "1 रिकॉर्डिंग आयात की 1 अंश में।"},
        {hi.avttImportSummary(2, 3), "2 रिकॉर्डिंग आयात कीं 3 अंशों में।"},
        {hi.avttImportSummary(0, 1), "0 रिकॉर्डिंग आयात की 1 अंश में।"},
        {hi.welcomeImportProgress(3, 0), "0 रिकॉर्डिंग में से 3 आयात हो रही है…"},
        {hi.welcomeImportProgress(3, 1), "1 रिकॉर्डिंग में से 3 आयात हो रही है…"},
        {hi.welcomeImportProgress(3, 2), "2 में से 3 रिकॉर्डिंग आयात हो रही हैं…"},
        {hi.backupRecoverySelected(3, 5), "5 में से 3 प्रोजेक्ट चुने गए"},
        {hi.noResourcesForBookInLanguage("A", "B"), "B के लिए कोई A संसाधन नहीं"},
        {hi.timestampThisYear("A", 3, "B"), "3 A को, B"},
        {hi.timestampOtherYear("A", 3, 5, "B"), "3 A 5 को, B"},
        {hi.seekBackSecondsTooltip(3), "3 सेकंड पीछे"},
        {hi.audioReferenceRange("A", "B"), "A से B तक"},
        {hi.assistRegenerateInLanguage("A"), "A में फिर से बनाएँ"},
        {hi.noContentAvailable("A"), "\"A\" के लिए\nअभी तक कोई सामग्री उपलब्ध नहीं है"},
        {hi.refineChooseHint(), "Choose टैब से एक अंश चुनें,\nफिर सुधारने के लिए एक रिकॉर्डिंग चुनें।"},
        {hi.briefUnlockAssistTitle(), "Orvel Assist अनलॉक करने के लिए एक ब्रीफ़ बनाएं"},
        {hi.importBundleHint(),
         "WhatsApp, Messenger या ईमेल जैसे संचार ऐप्स से: .orvel फ़ाइल पर टैप करें, फिर Open in Orvel चुनें। "
         "ज़रूरत हो तो पहले इसे Files या Downloads में सहेज लें।"},
        {hi.trustCirclesChangeFailed(), "अपडेट नहीं हो सका. कृपया फिर कोशिश करें."},
        {hi.durationSecondsLabel("A"), "A सेकंड"},
        {hi.recordingNumber(3), "रिकॉर्डिंग 3"},
    };
    for (const auto& [actual, expected] : rows) {
        // QString equality compares code units without normalizing them. Devanagari letters with a
        // dot below can be stored as one character or as two, so text that looks identical may
        // still differ here; copy the stored form when editing a row.
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
