/*
 * Holds samples of Chinese interface messages to their exact wording, once in simplified and once
 * in traditional script. Each test fetches its own AppLocalizations object and has its own table,
 * so the two share nothing and can fail separately. Many messages appear in both tables with the
 * same arguments; a change to one script usually calls for a look at its twin.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Nouns do not change with the count, so the rows for 0, 1 and 2 fix the measure word and the
// spacing, which differ by message: "1条评论" has no space and "1 个项目" has two. Zero is special in
// projectKeyTermSeedAdd, which drops number and measure word together, and in
// trustCirclesPeerCount.
TEST(SimplifiedChineseTexts, ComeOutAsWritten) {
    const AppLocalizations zh = l10nForUiLanguage("zh");
    // Several messages print their arguments in another order. downloadPartialFailed(2, 10) names
    // the 10 files before the 2 failures, and timestampOtherYear moves the year from third place
    // to the front. The month must bring its own 月: "3月" with day 5 gives "3月5日", while "A" with
    // day 3 gives "A3日".
    const std::pair<QString, QString> rows[] = {
        {zh.projectKeyTermSeedAdd(0), "添加"},
        {zh.projectKeyTermSeedAdd(2), "添加 2 个"},
        {zh.trustCirclesPeerCount(0), "还没有人"},
        {zh.commentCount(1), "1条评论"},
        {zh.welcomeDownloadNBooks(2), "下载2卷书"},
        {zh.downloadPartialFailed(2, 10), "10个文件中有2个失败"},
        {zh.backupRecoveryCloudPartialSetup(3, 5), "已为5个项目中的3个设置云备份"},
        {zh.timestampOtherYear("3月", 5, 2024, "14:07"), "2024年3月5日, 14:07"},
        {zh.passageTitleLabel(), "段落标题"},
        {zh.collectionMemberCount(0), "0 个项目"},
        {zh.collectionMemberCount(1), "1 个项目"},
        {zh.collectionMemberCount(2), "2 个项目"},
        {zh.commentCount(0), "0条评论"},
        {zh.commentCount(2), "2条评论"},
        {zh.projectKeyTermSeedAdd(1), "添加 1 个"},
        {zh.trustCirclesPeerCount(1), "1 人"},
        {zh.trustCirclesPeerCount(2), "2 人"},
        {zh.welcomeDownloadNBooks(3), "下载3卷书"},
        {zh.downloadPartialFailed(3, 5), "5个文件中有3个失败"},
        {zh.noResourcesForBookInLanguage("A", "B"), "没有B的A资源"},
        {zh.timestampOtherYear("A", 3, 5, "B"), "5年A3日, B"},
        {zh.errorMaxVerses(3, 5), "第3章只有5节"},
        {zh.versePrefix("A"), "第 A 节"},
        {zh.durationSecondsLabel("A"), "A秒"},
        {zh.seekBackSecondsTooltip(3), "后退 3 秒"},
        {zh.assistOnboardTitle("A"), "为 ‘A’ 设置 Orvel Assist"},
        {zh.importAlreadyOnDevice("A"), "已作为 \"A\" 导入到此设备。"},
        {zh.noContentAvailable("A"), "「A」暂无内容"},
        {zh.briefQuickStartAudienceLabel(), "这份翻译面向谁?"},
        {zh.phoneLimitsSlowTts(), "此电脑运行较旧的 32 位系统，因此应用会更慢。"},
        {zh.listSeparator(), "、"},
        {zh.maximizeStep(), "全屏"},
    };
    for (const auto& [actual, expected] : rows) {
        // Full-width and half-width punctuation are different characters, so the commas and
        // question marks have to be of the same kind as in the message.
        EXPECT_EQ(actual, expected);
    }
}

// The traditional texts are more than the simplified ones in other glyphs: "添加" becomes "新增", "文件"
// becomes "檔案" and "设备" becomes "裝置". Converting characters alone would not give these rows. A
// few, such as maximizeStep and listSeparator, are the same in both.
TEST(TraditionalChineseTexts, ComeOutAsWritten) {
    // The script subtag is what separates this object from the one for plain "zh".
    const AppLocalizations zhHant = l10nForUiLanguage("zh-Hant");
    const std::pair<QString, QString> rows[] = {
        {zhHant.projectKeyTermSeedAdd(0), "新增"},
        {zhHant.projectKeyTermSeedAdd(1), "新增 1 個"},
        {zhHant.trustCirclesPeerCount(0), "還沒有人"},
        {zhHant.downloadPartialFailed(2, 10), "10個檔案中有2個失敗"},
        {zhHant.timestampOtherYear("3月", 5, 2024, "14:07"), "2024年3月5日, 14:07"},
        {zhHant.passageTitleLabel(), "段落標題"},
        {zhHant.undoAction(), "復原"},
        {zhHant.maximizeStep(), "全屏"},
        {zhHant.listSeparator(), "、"},
        {zhHant.collectionMemberCount(0), "0 個項目"},
        {zhHant.collectionMemberCount(1), "1 個項目"},
        {zhHant.collectionMemberCount(2), "2 個項目"},
        {zhHant.commentCount(0), "0條評論"},
        {zhHant.commentCount(1), "1條評論"},
        {zhHant.commentCount(2), "2條評論"},
        {zhHant.projectKeyTermSeedAdd(2), "新增 2 個"},
        {zhHant.trustCirclesPeerCount(1), "1 人"},
        {zhHant.trustCirclesPeerCount(2), "2 人"},
        {zhHant.welcomeDownloadNBooks(3), "下載3卷書"},
        {zhHant.downloadPartialFailed(3, 5), "5個檔案中有3個失敗"},
        {zhHant.backupRecoveryCloudPartialSetup(3, 5), "已為5個項目中的3個設定雲備份"},
        {zhHant.noResourcesForBookInLanguage("A", "B"), "沒有B的A資源"},
        {zhHant.timestampOtherYear("A", 3, 5, "B"), "5年A3日, B"},
        {zhHant.errorMaxVerses(3, 5), "第3章只有5節"},
        {zhHant.versePrefix("A"), "第 A 節"},
        {zhHant.durationSecondsLabel("A"), "A秒"},
        {zhHant.seekBackSecondsTooltip(3), "後退 3 秒"},
        {zhHant.assistOnboardTitle("A"), "為 ‘A’ 設定 Orvel Assist"},
        {zhHant.importAlreadyOnDevice("A"), "已作為 \"A\" 匯入到此裝置。"},
        {zhHant.noContentAvailable("A"), "「A」暫無內容"},
        {zhHant.briefQuickStartAudienceLabel(), "這份翻譯面向誰?"},
        {zhHant.phoneLimitsSlowTts(), "此電腦執行較舊的 32 位元系統，因此應用程式會更慢。"},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
