/*
 * Holds a sample of Indonesian interface messages to their exact wording. One AppLocalizations
 * object for "id" produces the strings, and the loop compares each with its expected text. Nouns
 * keep one form whatever the count, so the rows for 0, 1 and 2 mostly guard against a plural or a
 * special case slipping in.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The counted noun does not change: "0 rekaman", "1 rekaman", "2 rekaman". Zero still has its own
// text in two messages, "Belum ada orang" for trustCirclesPeerCount and a bare "Tambah" for
// projectKeyTermSeedAdd, and both return to the number from 1 on.
TEST(IndonesianTexts, ComeOutAsWritten) {
    const AppLocalizations id = l10nForUiLanguage("id");
    // scopePickerCountSemantics takes its count as text, so "1.200" appears with the dot it was
    // given, and "B" works just as well. Long messages are split into adjacent literals that the
    // compiler joins with nothing between them, so the space at the end of a piece is part of the
    // message. The \n in freeUpSpaceBody is a real line break in the message.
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
        {id.recordingCount(2), "2 rekaman"},
        {id.assignmentExported(3), "Tugas terkirim! 3 perikop"},
        {id.relativeTimeDaysAgo(3), "3 hari lalu"},
        {id.progressLastCheckedDaysAgo(3), "Terakhir diperiksa 3 hari lalu"},
        {id.trustCirclesPeerCount(1), "1 orang"},
        {id.trustCirclesPeerCount(2), "2 orang"},
        {id.projectKeyTermSeedAdd(1), "Tambah 1"},
        {id.projectKeyTermSeedAdd(2), "Tambah 2"},
        {id.welcomeDownloadNBooks(0), "Unduh 0 kitab"},
        {id.welcomeDownloadNBooks(1), "Unduh 1 kitab"},
        {id.welcomeDownloadNBooks(2), "Unduh 2 kitab"},
        {id.exportTextSummary(1, 1, 1), "1 bagian → 1 pasal dalam 1 kitab"},
        {id.exportTextSummary(2, 3, 11), "2 bagian → 3 pasal dalam 11 kitab"},
        {id.exportTextSummary(0, 1, 2), "0 bagian → 1 pasal dalam 2 kitab"},
        {id.importChooseTargetPrompt(0), "Ditemukan 0 rekaman. Ke mana harus ditaruh?"},
        {id.importChooseTargetPrompt(1), "Ditemukan 1 rekaman. Ke mana harus ditaruh?"},
        {id.verseTextImported(3, 5, 7), "Diimpor: 3 terisi, 5 ditambahkan, 7 dilewati"},
        {id.briefCompleteHeader(3), "3% selesai"},
        {id.importTargetExistingProject("A"), "Tambahkan ke “A”"},
        {id.scopePickerCountSemantics("A", "B", "C"), "A, B sumber daya untuk C"},
        {id.catalogBatchFailed("A", 3, 5, "B"), "A — 3 dari 5 sumber gagal diunduh. B"},
        {id.downloadLinksTitle(), "Orvel — Konten offline"},
        {id.downloadLinksIntro(),
         "Unduh berkas-berkas ini ke flash drive USB, lalu di perangkat Orvel mana pun buka "
         "Bagikan → Impor. Tidak perlu akun. Berfungsi sepenuhnya secara offline."},
        {id.importFromFileHint(),
         "Kartu memori, flash disk USB, atau file yang dikirim kepada Anda"},
        {id.importBundleHint(),
         "Dari aplikasi komunikasi seperti WhatsApp, Messenger, atau email: ketuk file .orvel, "
         "lalu pilih Buka di Orvel. Jika perlu, simpan dulu ke File atau Unduhan."},
        {id.freeUpSpaceBody("A"),
         "Audio, video, dan gambar yang tersimpan saat Anda daring.\nSemua sumber daya yang Anda "
         "unduh tetap ada di perangkat ini.\nIni akan mengosongkan A."},
        {id.exportFailed(), "Ekspor gagal"},
        {id.bookPassagesRecorded(2, 5), "2 dari 5 perikop direkam"},
    };
    for (const auto& [actual, expected] : rows) {
        // Both sides are already QString, the literals having been decoded from UTF-8 when the
        // pairs were built, so this compares text and not pointers.
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
