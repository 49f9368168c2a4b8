#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(HindiTexts, ComeOutAsWritten) {
    const AppLocalizations hi = l10nForUiLanguage("hi");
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
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
