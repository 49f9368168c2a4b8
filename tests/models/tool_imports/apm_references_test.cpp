/*
 * Checks how an imported passage becomes an index reference and a label, and how its segments and
 * transcription become verse markers. The helper passage() builds most of the inputs. Timings go
 * through apmVerseMarkers, text through apmNormalizeTranscriptionUsfm, and apmMarkersAndText is
 * expected to join the two into one list ordered by position.
 */
#include "models/tool_imports/apm_references.h"
#include "models/tool_imports/exported_text.h"
#include "support/hostile_texts.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The id is fixed at 42, which is where the label "Passage 42" comes from; Luke's book number is
// passed in separately. The title stays empty, so a test that needs one sets it afterwards.
ApmPassage passage(QString book, std::optional<int> number, int c1, int v1, int c2, int v2) {
    return {.id = u"42"_s,
            .book = std::move(book),
            .bookNumber = number,
            .startChapter = c1,
            .startVerse = v1,
            .endChapter = c2,
            .endVerse = v2};
}

TEST(ApmReferences, GiveTheIndexReferenceAndTheLabel) {
    // An index key is the book number, then three digits each for chapter and verse: Luke 1:4 is
    // 42001004. Without a book number, or with chapter 0, the index is empty while the label is
    // still spelled out. A single verse stands at both ends of the index but once in the label.
    const std::tuple<ApmPassage, QString, QString> cases[] = {
        {passage(u"LUK"_s, 42, 1, 1, 1, 4), u"42001001-42001004"_s, u"Luke 1:1–4"_s},
        {passage(u"LUK"_s, 42, 0, 1, 1, 4), u""_s, u"Luke 0:1–1:4"_s},
        {passage(u"XYZ"_s, {}, 2, 1, 2, 3), u""_s, u"XYZ 2:1–3"_s},
        {passage(u"SNG"_s, 22, 2, 5, 2, 5), u"22002005-22002005"_s, u"Song of Solomon 2:5"_s},
        {passage(u""_s, {}, 0, 0, 0, 0), u""_s, u"Passage 42"_s},
    };
    for (const auto& [apm, index, label] : cases) {
        EXPECT_EQ(apmIndexReference(apm), index) << label.toStdString();
        EXPECT_EQ(apmPassageLabel(apm), label);
    }
    ApmPassage titled = passage(u""_s, {}, 0, 0, 0, 0);
    titled.title = u"The sower"_s;
    EXPECT_EQ(apmPassageLabel(titled), u"The sower"_s);
}

TEST(ApmReferences, APassageKnownOnlyByItsIdIsLabelledOnOneShortLine) {
    for (const test::HostileText& text : test::hostileTexts()) {
        ApmPassage unnamed = passage(u""_s, {}, 0, 0, 0, 0);
        unnamed.id = text.sent + u"x"_s.repeated(100'000);
        const QString label = apmPassageLabel(unnamed);
        EXPECT_TRUE(label.startsWith(u"Passage "_s)) << text.what;
        EXPECT_LE(label.size(), u"Passage "_s.size() + longestExportedName) << text.what;
        // A direction mark left in the label would reorder the text shown after it, and a line
        // break would split the line.
        for (const char16_t mark : {u'\n', u'\r', u'\u202E', u'\u2067', u'\u2069'}) {
            EXPECT_FALSE(label.contains(QChar(mark))) << text.what;
        }
    }
}

TEST(ApmReferences, VerseMarkersComeFromTheVerseLayerOnly) {
    // Layer names are matched by case, so 1:9 from the first layer must not turn up below. In the
    // second, x:3 is dropped for want of a chapter number.
    const QList<ApmSegmentLayer> layers{
        {u"verse"_s, {{0, 1, u"1:9"_s}}},
        {u"Verse"_s,
         {{3.4567, 4, u"1:2"_s}, {0, 1, u"1:1"_s}, {5, 6, u"x:3"_s}, {7, 8, u"3:1"_s}}}};
    const auto verses = [](const QList<TranslationVerseMarker>& markers) {
        QList<std::pair<int, qint64>> result;
        for (const auto& marker : markers) {
            result.append({marker.verseStart, marker.positionMs});
        }
        return result;
    };
    // Seconds become rounded milliseconds: 3.4567 gives 3457. Within one chapter a marker holds
    // the bare verse, so 3:1 becomes 1; the passage's range does not filter it out.
    EXPECT_EQ(verses(apmVerseMarkers(layers, u"42001001-42001004"_s)),
              (QList<std::pair<int, qint64>>{{1, 0}, {2, 3457}, {1, 7000}}));
    // Across chapters a marker holds chapter * 1000 + verse, which keeps 1:1 and 3:1 apart as 1001
    // and 3001.
    EXPECT_EQ(verses(apmVerseMarkers(layers, u"42002001-42003004"_s)),
              (QList<std::pair<int, qint64>>{{1001, 0}, {1002, 3457}, {3001, 7000}}));
    EXPECT_TRUE(apmVerseMarkers(layers.first(1), u"42001001-42001004"_s).isEmpty());

    // Numbers that no passage has, and times that no recording lasts, make no marker.
    const QList<ApmSegmentLayer> outsized{{u"Verse"_s,
                                           {{1, 2, u"2147482:2000000000"_s},
                                            {1, 2, u"2:2147483647"_s},
                                            {1e300, 2e300, u"2:1"_s},
                                            {9, 10, u"3:2"_s}}}};
    // 2147482 * 1000 + 2000000000 is 4147482000, more than a 32-bit int holds, and 1e300 seconds
    // fit no qint64 of milliseconds.
    EXPECT_EQ(verses(apmVerseMarkers(outsized, u"42002001-42003004"_s)),
              (QList<std::pair<int, qint64>>{{3002, 9000}}));
}

TEST(ApmReferences, ATakeKeepsNoMoreVersesThanABookHas) {
    // A passage that claims five chapters of 999 verses, each transcribed.
    ApmPassage passage{.id = u"1"_s,
                       .book = u"PSA"_s,
                       .bookNumber = 19,
                       .startChapter = 1,
                       .startVerse = 1,
                       .endChapter = 5,
                       .endVerse = 999};
    QString transcription;
    for (int chapter = 1; chapter <= 5; ++chapter) {
        for (int verse = 1; verse <= 999; ++verse) {
            transcription += u"\\v %1 said "_s.arg(verse);
        }
    }
    ApmMedia media{.id = u"2"_s, .transcription = transcription};
    media.segments = {{u"Verse"_s, {{0.5, 1, u"1:1"_s}}}};
    const QList<TranslationVerseMarker> markers = apmMarkersAndText(passage, media);
    // Of 4995 verses 2500 stay. Only 1:1 has a time, 0.5 s, so it sorts behind the untimed ones at
    // 0 and must survive the cut.
    ASSERT_EQ(markers.size(), 2500);
    EXPECT_EQ(markers.last().verseStart, 1001);
    EXPECT_EQ(markers.last().positionMs, 500);
    EXPECT_EQ(markers.last().transcription, u"said"_s);
}

TEST(ApmReferences, TranscriptionsBecomeChapterAndVerseLines) {
    const QString text = u"intro \\v 1 In the  beginning \\v 2 God \\v 1 Next"_s;
    // Verse 1 after verse 2 opens chapter 2 here; with 1 as the second argument, as in the next
    // call, it stays in chapter 1.
    EXPECT_EQ(apmNormalizeTranscriptionUsfm(text, 2, 1),
              u"\\c 1\n\\v 1 In the beginning\n\\v 2 God\n\\c 2\n\\v 1 Next"_s);
    EXPECT_EQ(apmNormalizeTranscriptionUsfm(text, 1, 1),
              u"\\c 1\n\\v 1 In the beginning\n\\v 2 God\n\\v 1 Next"_s);
    // Verse 1000 does not fit three digits and goes together with its text, while verse 6 stays
    // although it has none.
    EXPECT_EQ(apmNormalizeTranscriptionUsfm(u"\\v 3–5 text \\v 1000 gone \\v 6"_s, 1, 1),
              u"\\c 1\n\\v 3-5 text\n\\v 6"_s);
    EXPECT_EQ(apmNormalizeTranscriptionUsfm(u"\\c 4 dropped \\v 2 two"_s, 1, 0),
              u"\\c 4\n\\v 2 two"_s);
    EXPECT_EQ(apmNormalizeTranscriptionUsfm(u"no markers"_s, 1, 1), QString());
}

TEST(ApmReferences, TheTranscriptionFillsTheMarkers) {
    ApmPassage apm = passage(u"LUK"_s, 42, 1, 1, 1, 3);
    const ApmMedia media{.transcription = u"\\v 1 one \\v 3 three"_s,
                         .segments = {{u"Verse"_s, {{0, 1, u"1:1"_s}, {2, 3, u"1:2"_s}}}}};
    const auto markers = apmMarkersAndText(apm, media);
    ASSERT_EQ(markers.size(), 3);
    // Verse 3 has no marker of its own, so it gets one at the start.
    EXPECT_EQ(std::tuple(markers[0].verseStart, markers[0].positionMs, markers[0].transcription),
              std::tuple(1, 0, u"one"_s));
    EXPECT_EQ(std::tuple(markers[1].verseStart, markers[1].positionMs, markers[1].transcription),
              std::tuple(3, 0, u"three"_s));
    // Verse 2 has a time but no text, so it is kept with an empty transcription.
    EXPECT_EQ(std::tuple(markers[2].verseStart, markers[2].positionMs, markers[2].transcription),
              std::tuple(2, 2000, u""_s));

    apm.startChapter = 0;
    EXPECT_TRUE(apmMarkersAndText(apm, media).isEmpty());
    apm.startChapter = 1;
    // Text without verse markers adds nothing, which leaves the two timed markers.
    EXPECT_EQ(
        apmMarkersAndText(apm, {.transcription = u"plain"_s, .segments = media.segments}).size(),
        2);
}

} // namespace
} // namespace orvel
