#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(IndonesianTexts, ComeOutAsWritten) {
    const AppLocalizations id = l10nForUiLanguage("id");
    const std::pair<QString, QString> rows[] = {
        {id.recordingCount(0), "0 rekaman"},
        {id.recordingCount(1), "1 rekaman"},
        {id.assignmentExported(1), "Tugas terkirim! 1 perikop"},
        {id.trustCirclesPeerCount(0), "Belum ada orang"},
        {id.projectKeyTermSeedAdd(0), "Tambah"},
        {id.exportTextSummary(1, 2, 3), "1 bagian → 2 pasal dalam 3 kitab"},
        {id.importChooseTargetPrompt(2), "Ditemukan 2 rekaman. Ke mana harus ditaruh?"},
        {id.scopePickerCountSemantics("A", "1.200", "B"), "A, 1.200 sumber daya untuk B"},
        {id.durationSecondsLabel("12"), "12 dtk"},
    };
    for (const auto& [actual, expected] : rows) {
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
