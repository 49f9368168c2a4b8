#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SimplifiedChineseTexts, ComeOutAsWritten) {
    const AppLocalizations zh = l10nForUiLanguage("zh");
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
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

TEST(TraditionalChineseTexts, ComeOutAsWritten) {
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
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
