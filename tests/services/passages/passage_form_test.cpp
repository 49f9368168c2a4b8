/*
 * Checks how typed book, chapter, verse and title text becomes a stored passage, and how a stored
 * passage opens in the form again. The tests of saving fill a PassageForm, call toPassage and
 * compare the passage, or the message of the exception that refused it. The entry holds the range
 * being typed and addedRanges those already joined; saving writes both into one index reference of
 * book, chapter and verse digits. The closing tests cover which verse text of takes is copied, and
 * which is lost when a reference is corrected.
 */
#include "services/passages/passage_form.h"

#include "l10n/app_localizations.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/takes/take_store.h"
#include "services/passages/passage_corrections.h"
#include "support/records/builders.h"
#include "support/state/test_install.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const AppLocalizations english;

RangeEntry inBook(const QString& book, const char* chapter, const char* start = "",
                  const char* end = "", const char* endChapter = "") {
    // The braces fill RangeEntry by position, so the order matters. The last value is true only
    // when an end chapter was given: false for 3:16–18, true for 3:16–4:2.
    return {book,
            QString::fromUtf8(chapter),
            QString::fromUtf8(start),
            QString::fromUtf8(end),
            QString::fromUtf8(endChapter),
            *endChapter != '\0'};
}

RangeEntry john(const char* chapter, const char* start = "", const char* end = "",
                const char* endChapter = "") {
    return inBook(u"John"_s, chapter, start, end, endChapter);
}

/// A passage stored under a book name outside the table, whose bounds are therefore unknown.
RangeEntry unlisted(const char* chapter, const char* start = "", const char* end = "",
                    const char* endChapter = "") {
    return inBook(u"Enoch"_s, chapter, start, end, endChapter);
}

// Returns the refusal's message, or an empty string when the step went through, so comparing with
// an expected message also fails if nothing was thrown.
QString refusalOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const PassageFormException& error) {
        return error.message();
    }
    return {};
}

QString saveRefusal(const PassageForm& form) {
    return refusalOf([&] { std::ignore = form.toPassage(english, test::recordTime()); });
}

TEST(PassageForm, MakesARangeOfWhatWasTypedAndReopensOnIt) {
    // The arguments are chapter, start verse, end verse and end chapter. A chapter alone takes all
    // its verses, and a start verse alone takes just that verse. An end chapter without an end
    // verse runs to that chapter's end, stored as verse 999 but shown as 54, the last verse of
    // John 4.
    const std::tuple<RangeEntry, QString, QString> cases[] = {
        {john("3"), u"43003001-43003036"_s, u"3:1–36"_s},
        {john(" 3 ", "16"), u"43003016-43003016"_s, u"3:16"_s},
        {john("3", "16", "18"), u"43003016-43003018"_s, u"3:16–18"_s},
        {john("3", "16", "2", "4"), u"43003016-43004002"_s, u"3:16–4:2"_s},
        {john("3", "16", "", "4"), u"43003016-43004999"_s, u"3:16–4:54"_s},
        // Keyboards of Arabic, Hindi and Lao may write the digits of their own script, and a
        // Chinese input method full-width ones.
        {john("٣", "١٦", "١٨"), u"43003016-43003018"_s, u"3:16–18"_s},
        {john("３", "１６"), u"43003016-43003016"_s, u"3:16"_s},
        {john("३", "१६"), u"43003016-43003016"_s, u"3:16"_s},
        {john("໓"), u"43003001-43003036"_s, u"3:1–36"_s},
    };
    for (const auto& [entry, indexReference, reference] : cases) {
        PassageForm form(PassageFormMode::reference);
        form.entry = entry;
        const CustomPassage passage = form.toPassage(english, test::recordTime());
        EXPECT_EQ(passage.indexReference, indexReference);
        EXPECT_EQ(passage.reference, reference);

        // Saves the stored passage again unedited. isSameReference allows an open end such as
        // 43004999 to come back spelled differently, while the id and creation time must stay
        // those of the first save.
        const CustomPassage again =
            PassageForm(PassageFormMode::reference, passage).toPassage(english, Timestamp());
        EXPECT_TRUE(isSameReference(again.indexReference, indexReference));
        EXPECT_EQ(again.id, passage.id);
        EXPECT_EQ(again.createdAt, passage.createdAt);
    }
}

TEST(PassageForm, SaysWhatIsWrongWithARange) {
    // A verse is measured against its own chapter: end verse 55 with end chapter 4 meets the 54
    // verses of John 4, not the 36 of chapter 3. Start and end verse are compared only within one
    // chapter, so 16 to 2 is refused from 3 to 3 but accepted above from 3 to 4. As 2147483647 is
    // the largest 32-bit int, it must be refused before any sum could overflow.
    const std::pair<RangeEntry, QString> cases[] = {
        {john(""), u"Enter a chapter number"_s},
        {john("x"), u"Invalid chapter number"_s},
        {john("22"), u"John has only 21 chapters"_s},
        {john("3000000"), u"John has only 21 chapters"_s},
        {john("٢٢"), u"John has only 21 chapters"_s},
        {john("3", "0"), u"Invalid start verse"_s},
        {john("3", "37"), u"Chapter 3 has only 36 verses"_s},
        {john("3", "1", "", "2"), u"End chapter must be ≥ 3"_s},
        {john("3", "1", "", "22"), u"John has only 21 chapters"_s},
        {john("3", "1", "-1"), u"Invalid end verse"_s},
        {john("3", "1", "55", "4"), u"Chapter 4 has only 54 verses"_s},
        {john("3", "16", "2", "3"), u"End verse must be ≥ 16"_s},
        {john("3", "", "", "4"), u"Enter a start verse for a range"_s},
        {john("3", "", "5"), u"Enter a start verse"_s},
        // An index reference has three digits for a chapter and three for a verse.
        {unlisted("1000"), u"Invalid chapter number"_s},
        {unlisted("3000000", "1"), u"Invalid chapter number"_s},
        {unlisted("3", "1000"), u"Invalid start verse"_s},
        {unlisted("3", "1", "", "2147483647"), u"Invalid chapter number"_s},
        {unlisted("3", "1", "2147483647"), u"Invalid end verse"_s},
    };
    for (const auto& [entry, refusal] : cases) {
        PassageForm form(PassageFormMode::reference);
        form.title = u"A title does not help"_s;
        form.entry = entry;
        EXPECT_EQ(saveRefusal(form), refusal);
    }
}

TEST(PassageForm, JoinsRangesThatDoNotOverlap) {
    PassageForm form(PassageFormMode::reference);
    EXPECT_EQ(refusalOf([&] { form.addRange(english); }), u"Select a book first"_s);
    form.entry = john("3", "17");
    form.addRange(english);
    // 16–18 surrounds the added verse 17 with neither end on it, so checking only whether an end
    // falls inside an added range would miss this overlap.
    form.entry = john("3", "16", "18");
    EXPECT_EQ(saveRefusal(form), u"This range overlaps one you already added"_s);

    // Verse 19 is never passed to addRange: saving takes the pending entry along with the added
    // ranges.
    form.entry = john("3", "19");
    const CustomPassage passage = form.toPassage(english, test::recordTime());
    EXPECT_EQ(passage.indexReference, u"43003017-43003017;43003019-43003019"_s);
    EXPECT_FALSE(passage.hasReference());

    const PassageForm reopened(PassageFormMode::reference, passage);
    // Both ranges return as added ones and the entry is blank. A range left in the entry as well
    // would overlap itself on the next save.
    EXPECT_EQ(reopened.addedRanges.size(), 2);
    EXPECT_EQ(reopened.entry, RangeEntry());
}

TEST(PassageForm, ReopeningKeepsAReferenceStoredWithoutItsBookName) {
    const std::pair<QString, QString> cases[] = {
        {u"43003016-43003018"_s, u"John 3:16–18"_s},
        // A book outside the table is listed as it is stored, rather than as an empty row.
        {u"67001001-67001002"_s, u"67001001-67001002"_s},
    };
    for (const auto& [indexReference, label] : cases) {
        const CustomPassage stored{
            .id = u"custom-1"_s, .title = u"Love"_s, .indexReference = indexReference};
        PassageForm form(PassageFormMode::reference, stored);
        form.title = u"God's love"_s;
        const CustomPassage saved = form.toPassage(english, test::recordTime());
        EXPECT_EQ(saved.indexReference, indexReference);
        EXPECT_EQ(form.addedRanges.value(0).label(u"en"_s), label);
    }
}

TEST(PassageForm, KeepsAPastedTitleOnOneLineWithoutControlCharacters) {
    PassageForm form(PassageFormMode::sections);
    // The line break and the tab each become a space, the control character is dropped and the
    // ends are trimmed.
    form.title = u" The\ngarden\tof Eden\x07 "_s;
    EXPECT_EQ(form.toPassage(english, test::recordTime()).title, u"The garden of Eden"_s);
    form.title = u"\n\t\x07"_s;
    EXPECT_THROW(std::ignore = form.toPassage(english, test::recordTime()), PassageFormException);
    // Marks that show nothing are no title either, with or without a reference.
    const QString unseen = u" \u200F\u200B\u2066 "_s;
    form.title = unseen;
    EXPECT_EQ(saveRefusal(form), u"Enter a title"_s);
    PassageForm referenced(PassageFormMode::reference);
    referenced.title = unseen;
    EXPECT_EQ(saveRefusal(referenced), u"Enter a title or select a book"_s);
    referenced.entry = {.book = u"Ruth"_s, .chapter = u"1"_s};
    // With a reference the title is optional, so the unseen marks are accepted but stored as an
    // empty title.
    EXPECT_EQ(referenced.toPassage(english, test::recordTime()).title, QString());
}

TEST(PassageForm, OpensOnANumberOfSectionsThatItsCounterCanShow) {
    const std::pair<std::optional<int>, int> cases[] = {
        {std::nullopt, 0}, {12, 12}, {1'000'000'000, PassageForm::maxPartCount}, {-3, 0}};
    for (const auto& [stored, shown] : cases) {
        // The number is already bounded once the form is constructed: a missing or negative one
        // opens as 0, and one that is too large as maxPartCount.
        const PassageForm form(PassageFormMode::sections,
                               CustomPassage{.title = u"Story"_s, .partCount = stored});
        EXPECT_EQ(form.partCount, shown) << stored.value_or(-1);
    }
}

TEST(PassageForm, EachModeAsksForWhatItNeeds) {
    EXPECT_EQ(saveRefusal(PassageForm(PassageFormMode::sections)), u"Enter a title"_s);
    EXPECT_EQ(saveRefusal(PassageForm(PassageFormMode::reference)),
              u"Enter a title or select a book"_s);
    EXPECT_EQ(saveRefusal(
                  PassageForm(PassageFormMode::referenceOnly, CustomPassage{.title = u"Story"_s})),
              u"Select a book first"_s);
    // Names are matched in the given language but returned in English: jua finds John through
    // Spanish.
    EXPECT_EQ(bookOptions(u"jua"_s, u"es"_s).value(0), u"John"_s);
    // A book's number may be typed in the digits of the user's script.
    EXPECT_EQ(bookOptions(u"໑ ຊາ"_s, u"lo"_s), QStringList{u"1 Samuel"_s});
    EXPECT_EQ(bookOptions(u"٢ sam"_s, u"ar"_s), QStringList{u"2 Samuel"_s});
}

TEST(PassageCorrections, CopiesOnlyTheVersesThatHaveText) {
    TranslationRecording take = test::makeTake();
    take.verseMarkers = {
        {.verseStart = 16, .backTranslation = u" Loved "_s},
        {.verseStart = 17, .transcription = u" "_s},
        {.verseStart = 18, .verseEnd = 19, .backTranslation = u"a"_s, .transcription = u"b"_s}};
    // Verse 17 holds only a space and is left out. Other text is trimmed, and a marker with an end
    // verse is headed by its range.
    EXPECT_EQ(verseTextForClipboard({take, test::makeTake()}, english),
              u"16\nBack Translation: Loved\n\n18–19\nBack Translation: a\nTranscription: b"_s);
}

TEST(PassageCorrections, LosesOnlyTheTextOfTakesRecordedUnderThatVeryReference) {
    test::TestInstall install;
    install->projects().createProject(test::makeProject());
    const Pericope pericope = test::makePericope(u"passage-1"_s, u"43003016-43003018"_s);
    TranslationRecording same = test::makeTake(u"same"_s);
    same.verseMarkers = {{.verseStart = 16, .backTranslation = u"Loved"_s}};
    // Filed under the passage before its reference was last corrected.
    TranslationRecording older = test::makeTake(u"older"_s);
    older.indexReference = u"43003016-43003017"_s;
    older.verseMarkers = {{.verseStart = 17, .backTranslation = u"Sent"_s}};
    install.addTake(same);
    install.addTake(older);
    // Both takes must be found under the passage first. Otherwise the older one could be absent
    // below merely because it was not filed there, not because its reference ends at verse 17.
    ASSERT_EQ(install->takes().recordingsForPericope(pericope).size(), 2);

    EXPECT_EQ(verseTextLostByCorrection(install->takes(), pericope, english),
              u"16\nBack Translation: Loved"_s);
}

} // namespace
} // namespace orvel
