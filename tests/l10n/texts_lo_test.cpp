/*
 * Holds a sample of Lao interface messages to their exact wording. The strings come from one
 * AppLocalizations object for "lo" and are compared row by row with the expected text. Most
 * counted messages differ only in the digit, so the table also records the few places where a
 * count changes the words.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// recordingCount has the same noun at 0 and at 1000000, and the million is printed without
// separators. importedCommentsSkipped does react to the count: 1 uses "ຂອງມັນ", while 0 and 2 use
// the plural "ຂອງພວກມັນ". Zero replaces the whole text in trustCirclesPeerCount and drops the
// digit in projectKeyTermSeedAdd.
TEST(LaoTexts, ComeOutAsWritten) {
    const AppLocalizations lo = l10nForUiLanguage("lo");
    // Where the digit stands is a matter of the message: recordingCount puts it before the noun,
    // importChooseTargetPrompt after it, and briefCompleteHeader(80) puts "80%" last. The app's
    // name is in Lao script in welcomeSetupTitle and appUpdateBannerMessage but in Latin letters
    // in "Orvel Assist", so a search for one spelling misses the other.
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
        {lo.trustCirclesPeerCount(1), "1 ຄົນ"},
        {lo.projectKeyTermSeedAdd(0), "ເພີ່ມ"},
        {lo.projectKeyTermSeedAdd(1), "ເພີ່ມ 1"},
        {lo.projectKeyTermSeedAdd(2), "ເພີ່ມ 2"},
        {lo.importedCommentsSkipped(0), "ບໍ່ສາມາດເພີ່ມ 0 ຄຳເຫັນ — ການບັນທຶກຂອງພວກມັນຍັງບໍ່ມີຢູ່ໃນອຸປະກອນນີ້"},
        {lo.importedCommentsSkipped(1), "ບໍ່ສາມາດເພີ່ມ 1 ຄຳເຫັນ — ການບັນທຶກຂອງມັນຍັງບໍ່ມີຢູ່ໃນອຸປະກອນນີ້"},
        {lo.importedCommentsSkipped(2), "ບໍ່ສາມາດເພີ່ມ 2 ຄຳເຫັນ — ການບັນທຶກຂອງພວກມັນຍັງບໍ່ມີຢູ່ໃນອຸປະກອນນີ້"},
        {lo.relativeTimeDaysAgo(0), "0 ມື້ກ່ອນ"},
        {lo.relativeTimeDaysAgo(2), "2 ມື້ກ່ອນ"},
        {lo.exportNPassages(0), "ສົ່ງ 0 ບົດ"},
        {lo.exportNPassages(1), "ສົ່ງ 1 ບົດ"},
        {lo.exportNPassages(2), "ສົ່ງ 2 ບົດ"},
        {lo.welcomeDownloadNBooks(0), "ດາວໂຫຼດ 0 ປຶ້ມ"},
        {lo.welcomeDownloadNBooks(1), "ດາວໂຫຼດ 1 ປຶ້ມ"},
        {lo.welcomeDownloadNBooks(2), "ດາວໂຫຼດ 2 ປຶ້ມ"},
        {lo.welcomeImportProgress(3, 0), "ກຳລັງນຳເຂົ້າ 3 ຈາກ 0 ການບັນທຶກ…"},
        {lo.welcomeImportProgress(3, 1), "ກຳລັງນຳເຂົ້າ 3 ຈາກ 1 ການບັນທຶກ…"},
        {lo.welcomeImportProgress(3, 2), "ກຳລັງນຳເຂົ້າ 3 ຈາກ 2 ການບັນທຶກ…"},
        {lo.exportTextSummary(1, 1, 1), "1 ຂໍ້ຄວາມ → 1 ບົດ ໃນ 1 ປື້ມ"},
        {lo.exportTextSummary(2, 3, 11), "2 ຂໍ້ຄວາມ → 3 ບົດ ໃນ 11 ປື້ມ"},
        {lo.exportTextSummary(0, 1, 2), "0 ຂໍ້ຄວາມ → 1 ບົດ ໃນ 2 ປື້ມ"},
        {lo.importChooseTargetPrompt(0), "ພົບການບັນທຶກ 0 ອັນ. ຄວນເກັບໄວ້ບ່ອນໃດ?"},
        {lo.importChooseTargetPrompt(1), "ພົບການບັນທຶກ 1 ອັນ. ຄວນເກັບໄວ້ບ່ອນໃດ?"},
        {lo.importChooseTargetPrompt(2), "ພົບການບັນທຶກ 2 ອັນ. ຄວນເກັບໄວ້ບ່ອນໃດ?"},
        {lo.briefCompleteHeader(3), "ສຳເລັດ 3%"},
        {lo.timestampOtherYear("A", 3, 5, "B"), "3 A 5 ເວລາ B"},
        {lo.durationSecondsLabel("A"), "A ວິນາທີ"},
        {lo.appUpdateBannerMessage(), "ມີ ອໍເວລ ເວີຊັນໃໝ່ແລ້ວ."},
        {lo.assistOnboardTitle("A"), "ຕັ້ງຄ່າ Orvel Assist ສຳລັບ ‘A’"},
        {lo.importAlreadyOnDevice("A"), "ນຳເຂົ້າໃສ່ອຸປະກອນນີ້ແລ້ວເປັນ \"A\"."},
        {lo.trustCirclesRemoveMemberTitle("A"), "ລຶບ A ອອກບໍ?"},
        {lo.bttContainerUseZip(),
         "ນີ້ແມ່ນໄຟລ໌ .tr ຂອງ BTT Recorder. ໃນ BTT Recorder, ສົ່ງອອກໂຄງການເປັນ ZIP ແລ້ວນຳເຂົ້າໄຟລ໌ນັ້ນ."},
        {lo.downloadSelectionEstimate(3, 5), "~3 MB · 5 ໄຟລ໌"},
        {lo.welcomeRecoverFailed(), "ການກູ້ຄືນລົ້ມເຫຼວ"},
    };
    for (const auto& [actual, expected] : rows) {
        // Lao vowel and tone signs are characters of their own, and their order is compared as
        // stored, even where two orders would look alike on screen.
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
