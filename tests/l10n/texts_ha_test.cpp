/*
 * Holds a sample of Hausa interface messages to their exact wording. Messages are asked for
 * through one AppLocalizations object for "ha" and kept next to the expected text until the loop
 * compares them. Much of the table deals with number, which in these messages can change the noun,
 * the verb, the pronoun and even the side of the noun on which the digit stands.
 */
#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// In exportTextSummary the count decides the word order as well as the noun: one book is "littafi
// 1", with the digit last, while three are "3 littattafai", with the digit first.
// exportTextConflictCount does the same with "rikici 1" and "2 rikice-rikice", and zero goes with
// the plural there. Other messages, such as exportNRecordings, keep one form for 0, 1 and 2.
TEST(HausaTexts, ComeOutAsWritten) {
    const AppLocalizations ha = l10nForUiLanguage("ha");
    // In avttImportSummary only the second number changes the noun: (0, 1) ends in "sashi 1" and
    // (2, 3) in "sassa 3", while "rakoda" stays as it is. Hooked letters such as ɗ, ɓ and Ƙ are
    // characters of their own, so typing a plain d, b or K makes a row fail. Quote marks differ
    // between messages (straight single, straight double, curly) and count as well. The empty name
    // leaves "An cire " with its trailing space.
    const std::pair<QString, QString> rows[] = {
        {ha.exportNRecordings(0), "Fitar da rikoɗi 0"},
        {ha.exportNRecordings(1), "Fitar da rikoɗi 1"},
        {ha.trustCirclesPeerCount(0), "Babu kowa tukuna"},
        {ha.exportTextSummary(1, 2, 3), "sassa 1 → 2 babi a cikin 3 littattafai"},
        {ha.avttImportSummary(1, 1), "An shigo da rakoda 1 zuwa sashi 1."},
        {ha.avttImportSummary(4, 2), "An shigo da rakoda 4 zuwa sassa 2."},
        {ha.trustCirclesMemberRemoved(""), "An cire "},
        {ha.assistOnboardTitle("Luka"), "Saita Orvel Assist don 'Luka'"},
        {ha.exportNRecordings(2), "Fitar da rikoɗi 2"},
        {ha.assignmentExported(0), "An tura aikin ware! sassa 0"},
        {ha.assignmentExported(1), "An tura aikin ware! sashe 1"},
        {ha.assignmentExported(2), "An tura aikin ware! sassa 2"},
        {ha.importChooseTargetPrompt(0), "An sami rikodi 0. Ina ya kamata su tafi?"},
        {ha.importChooseTargetPrompt(1), "An sami rikodi 1. Ina ya kamata su tafi?"},
        {ha.importChooseTargetPrompt(2), "An sami rikodi 2. Ina ya kamata su tafi?"},
        {ha.exportTextSummary(1, 1, 1), "sassa 1 → babi 1 a cikin littafi 1"},
        {ha.exportTextSummary(2, 3, 11), "2 sassan → 3 babi a cikin 11 littattafai"},
        {ha.exportTextSummary(0, 1, 2), "0 sassan → babi 1 a cikin 2 littattafai"},
        {ha.avttImportSummary(2, 3), "An shigo da rakoda 2 zuwa sassa 3."},
        {ha.avttImportSummary(0, 1), "An shigo da rakoda 0 zuwa sashi 1."},
        {ha.importTextUnreferencedRecordings(0),
         "Rakodi 0 ba su da kewayon aya, don haka ba su karɓi rubutu ba."},
        {ha.importTextUnreferencedRecordings(1),
         "Rakodi 1 ba shi da kewayon aya, don haka bai karɓi rubutu ba."},
        {ha.importTextUnreferencedRecordings(2),
         "Rakodi 2 ba su da kewayon aya, don haka ba su karɓi rubutu ba."},
        {ha.resourcePackExcludedAppOnly(0),
         "Abubuwa 0 sun rage a cikin manhaja. Ba za a iya raba su ba."},
        {ha.resourcePackExcludedAppOnly(1),
         "Abu 1 ya rage a cikin manhaja. Ba za a iya raba shi ba."},
        {ha.resourcePackExcludedAppOnly(2),
         "Abubuwa 2 sun rage a cikin manhaja. Ba za a iya raba su ba."},
        {ha.exportTextConflictCount(0), "0 rikice-rikice"},
        {ha.exportTextConflictCount(1), "rikici 1"},
        {ha.exportTextConflictCount(2), "2 rikice-rikice"},
        {ha.trustCirclesPeerCount(1), "mutum 1"},
        {ha.trustCirclesPeerCount(2), "mutane 2"},
        {ha.projectKeyTermSeedAdd(0), "Ƙara"},
        {ha.projectKeyTermSeedAdd(1), "Ƙara 1"},
        {ha.projectKeyTermSeedAdd(2), "Ƙara 2"},
        {ha.importedRecordings(3), "An shigo da rikoɗi 3"},
        {ha.zipFilesCreated(3), "ZIP a shirye da rikoɗi 3"},
        {ha.trustCirclesMemberRemoved("A"), "An cire A"},
        {ha.recordingNumber(3), "Rikoɗi 3"},
        {ha.importAlreadyOnDeviceInTrash("A"),
         "An riga an shigo da shi cikin wannan na'urar da suna \"A\", a cikin Kwandon Shara."},
        {ha.importTargetExistingProject("A"), "Ƙara zuwa “A”"},
        {ha.importBundleHint(),
         "Daga manhajojin sadarwa kamar WhatsApp, Messenger, ko imel: danna faylin .orvel, sannan "
         "ka Buɗe a Orvel. Idan ya cancanta, da farko ajiye shi a Files ko Downloads."},
        {ha.choosePassageFirstHint(), "Je shafin ZAƁA ka\nzaɓi sashe don fassara"},
        {ha.signatureFailed(), "YA GAZA ✗"},
        {ha.phoneLimits64Bit(), "bit 64"},
        {ha.bookPassagesRecorded(1, 1), "An yi rikoɗin 1 cikin sashe 1"},
        {ha.bookPassagesRecorded(2, 5), "An yi rikoɗin 2 cikin sassa 5"},
    };
    for (const auto& [actual, expected] : rows) {
        // Neither side is trimmed, so a space at the end of a message or a line break inside one
        // has to match too.
        EXPECT_EQ(actual, expected);
    }
}

} // namespace
} // namespace orvel
