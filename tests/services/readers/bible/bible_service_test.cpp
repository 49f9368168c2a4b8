/*
 * Checks how Bible bundles on disk become translations, and what is then given out of them:
 * passages with text, audio segments and verse markers, whole chapters, sections, and the targets
 * of cited references. The fixture unpacks two packed Bibles into a temporary profile; a test may
 * add bundles of its own, loads the service, and queries it by keys such as 41001001 for Mark 1:1.
 * Nothing is answered before the first load. Files written later need another load or scan,
 * whereas accepted terms and a new order of languages take effect without one.
 */
#include "services/readers/bible/bible_service.h"

#include "services/readers/bible/passage_reference_resolver.h"

#include "services/content/end_user_terms.h"
#include "services/resource_root/resource_storage_state.h"
#include "support/content/fixture_content.h"
#include "support/json/zero_list.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvel {
namespace {

using test::makeFile;

// Writes the files of an archive below `folder`. Entries for directories are skipped, as the names
// of the files already carry their folders.
void extractBundle(const QString& zipPath, const QString& folder) {
    ZipReader reader(zipPath);
    for (const ZipEntry& entry : reader.entries()) {
        if (entry.isFile) {
            makeFile(folder + u'/' + entry.name, reader.read(entry, entry.size));
        }
    }
}

// Gives the manifest that goes beside a hand-written `book.json`. The publisher is the id under
// which the service later knows the translation, so bundles that share it belong to one
// translation.
QByteArray manifest(const QString& publisher, const QString& language, int book,
                    const QString& license = u"Public Domain"_s) {
    // `arg` fills the lowest numbers still open, so the calls have to follow the order of the
    // places: the first takes %1, at both its places, and %2, then the book takes %3 and the
    // license %4.
    return uR"({"contentType":"bible_text","publisher":"%1","languageCode":"%2","bookNumber":%3,
               "version":"1.0.0","translationName":"%1 Bible","license":"%4"})"_s
        .arg(publisher, language)
        .arg(book)
        .arg(license)
        .toUtf8();
}

/// The fixture Bible (Mark 1 and 2 with timed audio), the app-only fixture Bible (John 1, text
/// only), both packed from USFM by the application's tool, and small hand-written bundles for
/// what the fixtures do not show.
class InstalledBibles : public testing::Test {
protected:
    // Only puts files in place; the service has read nothing until a test calls `load` or
    // `initialize`, so a test can add bundles first.
    InstalledBibles() {
        extractBundle(test::fixtureBundle(u"ofxbible-eng-41"_s), bundles + u"/ofxbible/eng/41"_s);
        extractBundle(test::fixtureBundle(u"ofxlocked-eng-43"_s), bundles + u"/ofxlocked/eng/43"_s);
        // Expected times are taken from the same book file that the service reads, so they follow
        // the fixture when it is packed anew.
        mark = parseJson(readFile(bundles + u"/ofxbible/eng/41/book.json"_s));
    }

    /// Seconds in the fixture audio of Mark, chapter and verse counted from 1.
    double markSeconds(int chapter, int verse, const char* key) const {
        // Picks the verse by its place in the list, not by its number, so it fits only where no
        // gap or bridge comes earlier in the chapter. The bridge of verses 5 and 6 in chapter 2
        // puts later verses of that chapter out of step.
        return mark["chapters"][chapter - 1]["verses"][verse - 1][key].get<double>();
    }

    // Waits for walks still under way while the profile and the fingerprints exist; the members
    // are destroyed only after this returns.
    void TearDown() override {
        EXPECT_TRUE(test::waitUntil([&] { return fingerprints.walksInFlight() == 0; }));
    }

    void load() { test::await(service.reload()); }

    test::TempProfile profile;
    ResourceStorageState storage;
    ContentBundleFingerprints fingerprints{storage};
    EndUserTermsStore terms{profile.preferences()};
    // Read anew through the lambda below whenever the service asks, so a test can change it
    // between two queries. It is declared before the service, which refers to it.
    QStringList contentLanguages;
    BibleService service{{.preferences = profile.preferences(),
                          .folders = profile.folders(),
                          .storage = storage,
                          .fingerprints = fingerprints,
                          .terms = terms,
                          .contentLanguages = [this] { return contentLanguages; }}};
    const QString bundles = profile.supportPath(u"content_bundles"_s);
    Json mark;
};

// The bundles are on disk from the start, so it is the missing load alone that makes the first
// query come back empty.
TEST_F(InstalledBibles, AnswersNothingBeforeTheFirstLoad) {
    EXPECT_FALSE(service.isLoaded());
    EXPECT_FALSE(service.findPassage(u"41001001-41001008"_s));
    test::await(service.initialize());
    EXPECT_TRUE(service.isLoaded());
    EXPECT_TRUE(service.findPassage(u"41001001-41001008"_s));
}

TEST_F(InstalledBibles, ComposesAPassageWithAudioAndMarkersAtTheVerseTimings) {
    load();
    const std::optional<ScripturePassage> passage = service.findPassage(u"41001001-41001008"_s);
    ASSERT_TRUE(passage);
    EXPECT_EQ(passage->translation, u"ofxbible"_s);
    EXPECT_EQ(passage->reference, u"Mark 1:1–8"_s);
    const QStringList lines = passage->text.split(u'\n');
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.first(), u"1 This is where the good news begins."_s);

    ASSERT_EQ(passage->audioSegments.size(), 1);
    // Both verses lie in one chapter, so one segment is enough. It is cut to the passage: from the
    // start of verse 1 to the end of verse 8, not the whole file.
    const ScriptureAudioSegment& segment = passage->audioSegments.first();
    EXPECT_TRUE(segment.audioUrl.endsWith(u"/MRK_001.m4a"_s)) << segment.audioUrl.toStdString();
    EXPECT_DOUBLE_EQ(segment.startSeconds, markSeconds(1, 1, "start"));
    EXPECT_DOUBLE_EQ(segment.endSeconds, markSeconds(1, 8, "end"));

    ASSERT_EQ(passage->verseMarkers.size(), 8);
    // An offset counts from the start of the segment, not of the file. If the segment began at 2 s
    // and a verse at 5.5 s, its marker would stand at 3500 ms.
    for (int verse = 1; verse <= 8; ++verse) {
        const VerseMarker& marker = passage->verseMarkers[verse - 1];
        EXPECT_EQ(marker.verseNumber, verse);
        EXPECT_EQ(marker.reference, 41001000 + verse);
        EXPECT_EQ(marker.offsetMs,
                  std::llround((markSeconds(1, verse, "start") - segment.startSeconds) * 1000));
    }
    // Eight verses and the heading above them. The heading belongs to no verse and so has the key
    // 0.
    ASSERT_EQ(passage->usfmLines.size(), 9);
    EXPECT_EQ(
        passage->usfmLines.first(),
        (UsfmLineData{.verseKey = 0, .format = u"s"_s, .text = u"The messenger in the desert"_s}));
    EXPECT_EQ(passage->usfmLines[1].verseKey, 41001001);
}

// The passage takes the last two verses of one chapter and the first two of the next, whose audio
// lies in separate files. Markers and total length must still run on one clock.
TEST_F(InstalledBibles, RunsOneTimelineOnAcrossAChapterJoin) {
    load();
    const auto passage = service.findPassage(u"41001007-41002002"_s);
    ASSERT_TRUE(passage);
    ASSERT_EQ(passage->audioSegments.size(), 2);
    EXPECT_TRUE(passage->audioSegments[1].audioUrl.endsWith(u"/MRK_002.m4a"_s));
    // The first segment lasts from the start of 1:7 to the end of 1:8, and the second begins where
    // it ends. If it lasted 10 s and 2:2 began 3 s after 2:1, the markers of 2:1 and 2:2 would
    // stand at 10,000 and 13,000 ms.
    const double firstPart = markSeconds(1, 8, "end") - markSeconds(1, 7, "start");
    const QList<std::pair<int, double>> expected{
        {41001007, 0},
        {41001008, markSeconds(1, 8, "start") - markSeconds(1, 7, "start")},
        {41002001, firstPart},
        {41002002, firstPart + markSeconds(2, 2, "start") - markSeconds(2, 1, "start")}};
    ASSERT_EQ(passage->verseMarkers.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(passage->verseMarkers[index].reference, expected[index].first);
        EXPECT_EQ(passage->verseMarkers[index].offsetMs,
                  std::llround(expected[index].second * 1000))
            << index;
    }
    // The total adds up the parts that are played and leaves out what the second file holds before
    // 2:1.
    EXPECT_EQ(
        passage->totalDuration().count(),
        std::llround((firstPart + markSeconds(2, 2, "end") - markSeconds(2, 1, "start")) * 1000));
    // The heading of chapter 2 comes before its first verse; chapter 1's does not belong here.
    QStringList lineKeys;
    for (const UsfmLineData& line : passage->usfmLines) {
        lineKeys.append(QString::number(line.verseKey));
    }
    EXPECT_EQ(lineKeys,
              (QStringList{u"41001007"_s, u"41001008"_s, u"0"_s, u"41002001"_s, u"41002002"_s}));
    EXPECT_EQ(passage->usfmLines[2].text, u"A man is carried to the house"_s);
}

TEST_F(InstalledBibles, GivesWholeChaptersTheirBooksAndSections) {
    load();
    EXPECT_EQ(service.chaptersInBook(u"ofxbible"_s, 41), (QList<int>{1, 2}));
    // The id of a translation is matched without regard to case. An unknown book or translation
    // gives an empty list, not a failure.
    EXPECT_EQ(service.chaptersInBook(u"OFXBIBLE"_s, 41), (QList<int>{1, 2}));
    EXPECT_TRUE(service.chaptersInBook(u"ofxbible"_s, 42).isEmpty());
    EXPECT_TRUE(service.chaptersInBook(u"missing"_s, 41).isEmpty());

    const auto chapter = service.getChapter(u"ofxbible"_s, 41, 2);
    ASSERT_TRUE(chapter);
    const QStringList lines = chapter->text.split(u'\n');
    // A bridge is a single line that carries both numbers, so the eight verses of the chapter make
    // seven lines.
    ASSERT_EQ(lines.size(), 7) << "verses 5 and 6 are one bridge";
    EXPECT_TRUE(lines[4].startsWith(u"5-6 He saw their trust"_s));
    EXPECT_FALSE(service.getChapter(u"ofxbible"_s, 41, 3));
    EXPECT_FALSE(service.getChapter(u"missing"_s, 41, 1));

    // A section runs from the verse after its heading to the last verse before the next heading or
    // the end of the chapter. Its id is built from that range, and without the prefix it is the
    // index reference.
    QStringList sections;
    for (const Pericope& section : service.bsbPericopes()) {
        sections.append(section.id + u' ' + section.book + u' ' + section.title);
    }
    EXPECT_EQ(sections,
              (QStringList{u"bsb-41001001-41001008 Mark The messenger in the desert"_s,
                           u"bsb-41002001-41002008 Mark A man is carried to the house"_s}))
        << "the app-only translation gives none";
    EXPECT_EQ(service.bsbPericopes().first().indexReference, u"41001001-41001008"_s);
}

TEST_F(InstalledBibles, ServesAppOnlyTextOnlyOnceTheTermsAreAccepted) {
    load();
    // The app-only Bible is loaded like the other, yet a query for it comes back as if it were not
    // there. `withholdsAppOnlyPassage` is what tells text that waits for the terms from text that
    // no bundle has; for Mark and for an empty reference it says no.
    const QString john = u"43001001-43001003"_s;
    EXPECT_FALSE(service.findPassage(john));
    EXPECT_TRUE(service.withholdsAppOnlyPassage(john));
    EXPECT_FALSE(service.withholdsAppOnlyPassage(u"41001001-41001003"_s));
    EXPECT_FALSE(service.withholdsAppOnlyPassage(QString()));
    EXPECT_FALSE(service.verseTextForLanguage(john, u"eng"_s));
    EXPECT_EQ(service.presentableTranslations(), QStringList{u"ofxbible"_s});

    // No load follows: the terms are looked at when a query is made, not when the bundles are
    // read.
    test::await(terms.accept());
    const auto passage = service.findPassage(john);
    ASSERT_TRUE(passage);
    EXPECT_EQ(passage->translation, u"ofxlocked"_s);
    EXPECT_FALSE(passage->hasAudio()) << "a chapter without audio gives text only";
    EXPECT_TRUE(passage->verseMarkers.isEmpty());
    EXPECT_FALSE(service.withholdsAppOnlyPassage(john));
    // The text keeps its verse number in front, as in a passage. John is held in English only, so
    // asking for Spanish gives nothing instead of another language.
    EXPECT_EQ(service.verseTextForLanguage(u"43001002-43001002"_s, u"eng"_s),
              u"2 Through it everything came to be."_s);
    EXPECT_FALSE(service.verseTextForLanguage(john, u"spa"_s));
    EXPECT_EQ(service.presentableTranslations(), (QStringList{u"ofxbible"_s, u"ofxlocked"_s}));
    QStringList sections;
    for (const Pericope& section : service.bsbPericopes()) {
        sections.append(section.id);
    }
    EXPECT_EQ(sections, (QStringList{u"bsb-41001001-41001008"_s, u"bsb-41002001-41002008"_s,
                                     u"bsb-43001001-43001003"_s}))
        << "its headings are offered with its text";

    // Only openly licensed text may leave the device.
    EXPECT_TRUE(service.translationInfo(u"ofxbible"_s)->allBooksOpenlyLicensed);
    // Accepting the terms opens the text for display but does not change its license, so the open
    // text of John stays empty even though the passage itself is now found.
    EXPECT_FALSE(service.translationInfo(u"ofxlocked"_s)->allBooksOpenlyLicensed);
    EXPECT_TRUE(service.openLicensedPassageText(service.findAllPassages(john)).isEmpty());
    EXPECT_EQ(service.openLicensedPassageText(service.findAllPassages(u"41001001-41001001"_s)),
              u"1 This is where the good news begins."_s);
}

TEST_F(InstalledBibles, OrdersTranslationsByContentLanguageThenId) {
    // The id "abcspa" sorts before "ofxbible", so the order by id and the order by language can be
    // told apart.
    const QString folder = bundles + u"/abcspa/spa/41"_s;
    makeFile(folder + u"/manifest.json"_s, manifest(u"abcspa"_s, u"spa"_s, 41));
    makeFile(folder + u"/book.json"_s, R"({"book_number": 41, "book_name": "Marcos",
        "chapters": [{"number": 1, "verses": [{"number": 1, "text": "Principio."}]}]})");
    const QString reference = u"41001001-41001001"_s;
    load();
    // With no content languages the id alone decides. With English first, "ofxbible" leads
    // although its id sorts later. With Spanish before English the Spanish text leads again, this
    // time for its language.
    const struct {
        QStringList languages;
        QStringList order;
    } cases[] = {{{}, {u"abcspa"_s, u"ofxbible"_s}},
                 {{u"eng"_s}, {u"ofxbible"_s, u"abcspa"_s}},
                 {{u"spa"_s, u"eng"_s}, {u"abcspa"_s, u"ofxbible"_s}}};
    for (const auto& [languages, order] : cases) {
        // A new order of the content languages holds at once, without a reload.
        contentLanguages = languages;
        QStringList found;
        for (const ScripturePassage& passage : service.findAllPassages(reference)) {
            found.append(passage.translation);
        }
        EXPECT_EQ(found, order) << languages.join(u',').toStdString();
        EXPECT_EQ(service.findPassage(reference)->translation, order.first());
    }
    EXPECT_EQ(service.verseTextForLanguage(reference, u"spa"_s), u"1 Principio."_s);
    // The languages of the last row still hold here, so the Spanish translation comes first and
    // its own name for the book is used.
    EXPECT_EQ(service.findAllPassages(reference).first().reference, u"Marcos 1:1"_s)
        << "the translation names its books";
}

TEST_F(InstalledBibles, PlaysUntimedChaptersWholeAndSkipsUnreadableBooks) {
    const QString plain = bundles + u"/plain/eng"_s;
    // In chapter 1 verse 1 has no times, so the chapter counts as untimed although verse 2 has
    // them. Chapter 2 is timed, but it also lists a verse, and the book a chapter, whose number is
    // far beyond the three digits that each has in a verse key.
    makeFile(plain + u"/42/manifest.json"_s, manifest(u"plain"_s, u"eng"_s, 42));
    makeFile(plain + u"/42/book.json"_s, R"({"book_number": 42,
        "chapters": [{"number": 1, "audio_url": "https://media.test/LUK_001.mp3",
                      "verses": [{"number": 1, "text": "One."}, {"number": 2, "text": "Two.",
                                  "start": 1.5, "end": 3}],
                      "lines": [{"r": 0, "f": "d", "t": "A title"},
                                {"r": 42001001, "f": "p", "t": "One."}]},
                     {"number": 2, "audio_url": "https://media.test/LUK_002.mp3",
                      "verses": [{"number": 1, "text": "Again.", "start": 0.5, "end": 2},
                                 {"number": 2147483647, "text": "Far out."}],
                      "lines": [{"r": 42002000, "f": "s1", "t": "Once more"},
                                {"r": 42002001, "f": "p", "t": "Again."}]},
                     {"number": 2147483647, "verses": [{"number": 1, "text": "Nowhere."}]}]})");
    // Three books that must be left out without harm to the rest: 44 breaks off in the middle of
    // its JSON, 45 holds a book that calls itself 80, and 47 has one zero more in its list than
    // the number of values allowed.
    makeFile(plain + u"/44/manifest.json"_s, manifest(u"plain"_s, u"eng"_s, 44));
    makeFile(plain + u"/44/book.json"_s, R"({"book_number": 44, "chapters": [)");
    makeFile(plain + u"/45/manifest.json"_s, manifest(u"plain"_s, u"eng"_s, 45));
    makeFile(plain + u"/45/book.json"_s, R"({"book_number": 80, "chapters": []})");
    makeFile(plain + u"/47/manifest.json"_s, manifest(u"plain"_s, u"eng"_s, 47));
    makeFile(plain + u"/47/book.json"_s, "{\"padding\": [" +
                                             test::zeroList(mostOutsideJsonValues + 1) +
                                             R"(], "book_number": 47,
        "chapters": [{"number": 1, "verses": [{"number": 1, "text": "Padded."}]}]})");
    // Each chapter has times that cannot be used: a start at -5, an end at 1e300, and in chapter 3
    // a third verse heard from 4 to 8, before the second, which runs from 8 to 12.
    makeFile(plain + u"/46/manifest.json"_s, manifest(u"plain"_s, u"eng"_s, 46));
    makeFile(plain + u"/46/book.json"_s, R"({"book_number": 46,
        "chapters": [{"number": 1, "audio_url": "https://media.test/1CO_001.mp3",
                      "verses": [{"number": 1, "text": "Before.", "start": -5, "end": 2}]},
                     {"number": 2, "audio_url": "https://media.test/1CO_002.mp3",
                      "verses": [{"number": 1, "text": "Ages.", "start": 0, "end": 1e300}]},
                     {"number": 3, "audio_url": "https://media.test/1CO_003.mp3",
                      "verses": [{"number": 1, "text": "First.", "start": 0, "end": 4},
                                 {"number": 2, "text": "Second.", "start": 8, "end": 12},
                                 {"number": 3, "text": "Third.", "start": 4, "end": 8}]}]})");
    // The other books of "plain" are English, so this Spanish one does not fit the translation.
    const QString otherLanguage = bundles + u"/plain/spa/43"_s;
    makeFile(otherLanguage + u"/manifest.json"_s, manifest(u"plain"_s, u"spa"_s, 43));
    makeFile(otherLanguage + u"/book.json"_s, R"({"book_number": 43,
        "chapters": [{"number": 1, "verses": [{"number": 1, "text": "Principio."}]}]})");
    load();

    const auto passage = service.findPassage(u"42001001-42002001"_s);
    ASSERT_TRUE(passage);
    EXPECT_EQ(passage->reference, u"Unknown 1:1–2:1"_s) << "the book has no name here";
    EXPECT_EQ(service.findAllPassages(u"42001001-42001001"_s, u"es"_s).first().reference,
              u"Desconocido 1:1"_s);
    ASSERT_EQ(passage->audioSegments.size(), 2);
    // A segment without start and end plays the whole file. As its length is not known here,
    // nothing says when the second segment begins, and so even the timed chapter 2 gets no markers
    // in this passage.
    EXPECT_EQ(passage->audioSegments[0],
              (ScriptureAudioSegment{.audioUrl = u"https://media.test/LUK_001.mp3"_s}));
    EXPECT_TRUE(passage->verseMarkers.isEmpty())
        << "after audio of unknown length no offset can be known";
    // Times before the file's start, beyond any recording's length or heard in another order
    // than the verses are read are none at all.
    for (const int chapter : {1, 2, 3}) {
        // Chapter 2 gives 46002001, for instance, and the range runs on to 46002003. Only chapter
        // 3 has all three verses; the others give what they have.
        const int firstVerse = 46000001 + chapter * 1000;
        const auto untimed = service.findPassage(QString::number(firstVerse) + u'-' +
                                                 QString::number(firstVerse + 2));
        ASSERT_TRUE(untimed);
        ASSERT_EQ(untimed->audioSegments.size(), 1);
        EXPECT_EQ(untimed->audioSegments[0].endSeconds, 0) << "chapter " << chapter;
        EXPECT_TRUE(untimed->verseMarkers.isEmpty()) << "chapter " << chapter;
    }
    // Asked for by itself, the same chapter 2 does have its marker. The verse starts at 0.5 s, and
    // so does the segment, which makes the offset 0.
    const auto timed = service.findPassage(u"42002001-42002001"_s);
    ASSERT_TRUE(timed);
    ASSERT_EQ(timed->verseMarkers.size(), 1);
    EXPECT_EQ(timed->verseMarkers.first().offsetMs, 0);
    // A heading may also be keyed by its chapter, with verse 0.
    EXPECT_EQ(timed->usfmLines.first(),
              (UsfmLineData{.verseKey = 0, .format = u"s1"_s, .text = u"Once more"_s}));
    // A section heading opens a section; a title over the verses does not.
    ASSERT_FALSE(service.bsbPericopes().isEmpty());
    EXPECT_EQ(service.bsbPericopes().last().id, u"bsb-42002001-42002001"_s);
    // The line with the format "d" in chapter 1 must not have opened a section, unlike the "s1"
    // line of chapter 2.
    EXPECT_TRUE(std::ranges::none_of(service.bsbPericopes(), [](const Pericope& section) {
        return section.id.startsWith(u"bsb-42001"_s);
    }));

    EXPECT_TRUE(service.chaptersInBook(u"plain"_s, 44).isEmpty());
    EXPECT_TRUE(service.chaptersInBook(u"plain"_s, 45).isEmpty());
    EXPECT_TRUE(service.chaptersInBook(u"plain"_s, 47).isEmpty())
        << "a book that asks for more values than any downloaded file is read with";
    EXPECT_EQ(service.chaptersInBook(u"plain"_s, 42), (QList<int>{1, 2}))
        << "numbers that no verse key can hold are left out";
    EXPECT_TRUE(service.findPassage(u"41001001-41001001"_s)) << "the other bundles still load";
    EXPECT_TRUE(service.chaptersInBook(u"plain"_s, 43).isEmpty())
        << "a book in another language than its translation's is left out";
    EXPECT_EQ(service.translationInfo(u"plain"_s)->language, u"eng"_s);
    // A passage partly covered gives what is there.
    EXPECT_EQ(service.findPassage(u"42002001-42002009"_s)->text, u"1 Again."_s);
}

TEST_F(InstalledBibles, ReadsAVerseOnceThatTheBookListsForEachOfItsPartsOrOverAndOver) {
    // As a book is packed from "\v 2a two first \v 2b two second": each part with the whole
    // verse. The second chapter repeats one verse, and may hold a book's bytes of it.
    QByteArray repeated = R"({"number": 1, "text": "Again.", "start": 0, "end": 1})";
    repeated +=
        QByteArray(R"(, {"number": 1, "text": "Again.", "start": 0, "end": 1})").repeated(100'000);
    const QString folder = bundles + u"/parts/eng/42"_s;
    makeFile(folder + u"/manifest.json"_s, manifest(u"parts"_s, u"eng"_s, 42));
    // Verse 2 is listed twice with the same text and is read once. Verse 3 is listed twice with
    // different texts, and these are joined in the order they are listed.
    makeFile(folder + u"/book.json"_s, R"({"book_number": 42,
        "chapters": [{"number": 1, "audio_url": "https://media.test/LUK_001.mp3",
                      "verses": [{"number": 1, "text": "One.", "start": 0, "end": 1},
                                 {"number": 2, "text": "Two first two second.", "start": 1, "end": 3},
                                 {"number": 2, "text": "Two first two second.", "start": 1, "end": 3},
                                 {"number": 3, "text": "Three.", "start": 3, "end": 4},
                                 {"number": 3, "text": "Also three.", "start": 3, "end": 5}]},
                     {"number": 2, "audio_url": "https://media.test/LUK_002.mp3",
                      "verses": [)" + repeated +
                                           "]}]}");
    load();

    const auto parts = service.findPassage(u"42001001-42001003"_s);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->text, u"1 One.\n2 Two first two second.\n3 Three. Also three."_s);
    QList<int> marked;
    // Each verse has one marker, however often the book lists it; a second marker for verse 2
    // would show here as 1, 2, 2, 3.
    for (const VerseMarker& marker : parts->verseMarkers) {
        marked.append(marker.verseNumber);
    }
    EXPECT_EQ(marked, (QList<int>{1, 2, 3}));
    const auto padded = service.findPassage(u"42002001-42002003"_s);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->text, u"1 Again."_s);
}

TEST_F(InstalledBibles, ReadsAgainOnlyTheBundlesWhoseFilesChanged) {
    // Nothing is handed in from an earlier scan, so both fixture bundles are read.
    const BibleScan first = scanBibleBundles(bundles);
    EXPECT_EQ(first.parsedFolders.size(), 2);
    // Each scan is given the bundles of the one before. `parsedFolders` names those whose files
    // were really read, while the translations are complete either way.
    const BibleScan unchanged = scanBibleBundles(bundles, first.bundles);
    EXPECT_TRUE(unchanged.parsedFolders.isEmpty());
    EXPECT_EQ(unchanged.translations, first.translations);

    const QString luke = bundles + u"/ofxbible/eng/42"_s;
    makeFile(luke + u"/manifest.json"_s, manifest(u"ofxbible"_s, u"eng"_s, 42, u"CC BY 4.0"_s));
    makeFile(luke + u"/book.json"_s, R"({"book_number": 42, "chapters": [
        {"number": 1, "verses": [{"number": 1, "text": "Luke."}]}]})");
    // The new book joins the translation that already has Mark, so what was kept and what was just
    // read must come together under one id.
    const BibleScan added = scanBibleBundles(bundles, unchanged.bundles);
    EXPECT_EQ(added.parsedFolders, QStringList{luke});
    EXPECT_EQ(added.translations[u"ofxbible"_s].books.keys(), (QList<int>{41, 42}));

    // Only the text of the book changes and its manifest stays, so a change in one file of a
    // bundle has to be enough to read it again.
    makeFile(luke + u"/book.json"_s, R"({"book_number": 42, "chapters": [
        {"number": 1, "verses": [{"number": 1, "text": "Luke, again."}]}]})");
    const BibleScan changed = scanBibleBundles(bundles, added.bundles);
    EXPECT_EQ(changed.parsedFolders, QStringList{luke});
    EXPECT_EQ(changed.translations[u"ofxbible"_s].books[42].chapters[1].verses.first().text,
              u"Luke, again."_s);
    // A scan without earlier bundles reads everything and serves as the measure for the scans that
    // reused some.
    EXPECT_EQ(scanBibleBundles(bundles).translations, changed.translations)
        << "what is kept gives the same result as reading everything";
}

TEST_F(InstalledBibles, ResolvesCitedPassagesThatABibleOrATakeHolds) {
    load();
    const QString ownJohn = u"43003016-43003016"_s;
    // The resolver asks the service what the Bibles hold and the function what the takes hold; the
    // last argument is the host whose links it accepts. The flag in a result is true where a take
    // holds the passage.
    const PassageReferenceResolver resolver(
        service, [&](const QString& reference) { return reference == ownJohn; },
        u"links.example"_s);
    using Resolved = ResolvedPassageReference;
    EXPECT_EQ(resolver.resolve(u"https://links.example/Mark1:1-Mark1:8"_s),
              (Resolved{u"41001001-41001008"_s, false}));
    // The chapter and verse fill three digits each, so 1:40 in book 41 becomes 41001040. A single
    // verse or key is turned into a range that starts and ends with it.
    EXPECT_EQ(resolver.resolve(u"Mark 1:40–2:3"_s), (Resolved{u"41001040-41002003"_s, false}));
    EXPECT_EQ(resolver.resolve(u"41002001"_s), (Resolved{u"41002001-41002001"_s, false}));
    // The app-only Bible has John 1 alone and its terms are not accepted yet, so this comes from
    // the take.
    EXPECT_EQ(resolver.resolve(u"John 3:16"_s), (Resolved{ownJohn, true}));
    EXPECT_FALSE(resolver.resolve(u"Luke 1:1"_s)) << "neither a Bible nor a take holds it";
    // Mark 1:1 is in the Bible, so only the other host can be the reason for finding nothing.
    EXPECT_FALSE(resolver.resolve(u"https://other.example/Mark1:1"_s));
    EXPECT_FALSE(resolver.resolve(u"this verse"_s));

    // App-only text counts only once the terms are accepted.
    EXPECT_FALSE(resolver.resolve(u"John 1:1"_s));
    test::await(terms.accept());
    // The same resolver now finds the verse, since it asks the service at each call and keeps no
    // earlier answer.
    EXPECT_EQ(resolver.resolve(u"John 1:1"_s), (Resolved{u"43001001-43001001"_s, false}));
}

TEST_F(InstalledBibles, GivesALinkTheLocalHitOrWhatThePassageResolverFound) {
    load();
    // The take covers Mark 1:1–4, so a link to verse 2 lies inside it while Mark 2 lies outside.
    const TranslationRecording take{.id = u"take"_s, .indexReference = u"41001001-41001004"_s};
    const LocalReferenceResolver local(
        [&](const QString& reference) { return service.findPassage(reference).has_value(); },
        {take});
    // This resolver asks `local` about takes and refers to it, so `local` has to live as long as
    // it does.
    const PassageReferenceResolver passages(
        service,
        [&](const QString& reference) {
            return local.resolve(reference).kind == LocalReferenceKind::ownRecording;
        },
        u"links.example"_s);

    const auto own = hitFromPassageSpec(local, passages, u"https://links.example/Mark1:2"_s);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->kind, LocalReferenceKind::ownRecording);
    // The hit names the verse that was cited, not the whole range of the take that holds it.
    EXPECT_EQ(own->indexReference, u"41001002-41001002"_s);
    EXPECT_EQ(own->recording->id, u"take"_s);
    // No take covers Mark 2, so the hit falls to the Bible and carries no recording.
    const auto edition = hitFromPassageSpec(local, passages, u"Mark 2:1-3"_s);
    ASSERT_TRUE(edition);
    EXPECT_EQ(edition->kind, LocalReferenceKind::referenceEdition);
    EXPECT_FALSE(edition->recording);
    EXPECT_FALSE(hitFromPassageSpec(local, passages, u"Luke 1:1"_s));
    // The name of a book without a chapter is no passage, even though the book is there.
    EXPECT_FALSE(hitFromPassageSpec(local, passages, u"Mark"_s));

    // A local resolver that knows neither still gives what the passage resolver found.
    const LocalReferenceResolver blind({}, {});
    // Every reference in book 42 counts as held by a take here. Luke 1:1 therefore comes back as
    // an own recording and Mark 1:1, which only the Bible holds, as an edition.
    const PassageReferenceResolver ownLuke(
        service, [](const QString& reference) { return reference.startsWith(u"42"); },
        u"links.example"_s);
    EXPECT_EQ(hitFromPassageSpec(blind, ownLuke, u"Luke 1:1"_s)->kind,
              LocalReferenceKind::ownRecording);
    EXPECT_EQ(hitFromPassageSpec(blind, ownLuke, u"Mark 1:1"_s)->kind,
              LocalReferenceKind::referenceEdition);
}

} // namespace
} // namespace orvel
