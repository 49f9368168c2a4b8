/*
 * Checks how verse texts are written to and read from plain text and USFM, and how audio label
 * tracks are read. Verses carry short or full numbers, and the passage supplies what a short one
 * leaves out. Writers sort the verses and clean their text; importers keep what fits the passage
 * and count much of the rest as skipped. Limits on verses and markers bound the work a file can
 * cause, and exceeding one empties the whole import.
 */
#include "scripture/label_track.h"
#include "scripture/plain_text.h"
#include "scripture/usfm_reader.h"
#include "scripture/usfm_writer.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {

// GoogleTest finds this through argument-dependent lookup, which does not look into the unnamed
// namespace below, so it must stay outside it for failed comparisons to print readable verses.
void PrintTo(const VerseText& verse, std::ostream* out) {
    *out << verseNumbersText(verse.verseStart, verse.verseEnd).toStdString() << " '"
         << verse.text.toStdString() << "'";
}

namespace {

using Verses = QList<VerseText>;

TEST(VerseText, IsWrittenInVerseOrderOnOneLineEach) {
    // With this passage 36 means 3:36, so it sorts before 4001, and the blank 3035 is dropped. The
    // backslash stays in plain text but leaves the USFM, where it would open a marker.
    const Verses verses = {
        {4001, 4002, u" two\r\n\tlines  here "_s}, {3035, {}, u" "_s}, {36, 4001, u"a\\b"_s}};
    const auto passage = u"43003035-43004006";
    EXPECT_EQ(serializePlainText(passage, verses),
              u"JHN 3:36-4:1\ta\\b\nJHN 4:1-2\ttwo lines here"_s);
    // A verse that runs into the next chapter cannot be told by its \v number alone, so \vp
    // carries the full 36-4:1 beside it.
    EXPECT_EQ(
        serializeUsfm(passage, verses),
        u"\\id JHN\n\\c 3\n\\p\n\\v 36 \\vp 36-4:1\\vp* ab\n\\c 4\n\\p\n\\v 1-2 two lines here"_s);
    EXPECT_EQ(serializePlainText(u"", {{2, 3, u"b"_s}, {1, {}, u"a"_s}}), u"1\ta\n2-3\tb"_s);
    // When no verse has text the result is empty, without a lone \id header.
    EXPECT_EQ(serializeUsfm(passage, {{3035, {}, {}}}), QString());
}

TEST(VerseText, ReadsBackWhatWasWritten) {
    // The texts imitate syntax that reading or writing could take for its own: a leading dash and
    // digit, a pipe, the %1 of QString::arg and an opening reference. They must return unchanged,
    // as must verse 1, which lies outside its passage.
    const std::pair<QString, Verses> cases[] = {
        {u"43003016-43003018"_s,
         {{1, {}, u"outside the range"_s},
          {16, {}, u"- 5 loaves | 2 fish"_s},
          {17, 18, u"100%1"_s}}},
        {u"43003035-43004006"_s, {{3035, {}, u"a"_s}, {3036, 4002, u"b"_s}, {4003, {}, u"c"_s}}},
        {u"62001001-62001004;32001001-32001002"_s,
         {{32001001, 32001002, u"a"_s}, {62001001, {}, u"b"_s}}},
        {u"70001001-70001004"_s, {{2, {}, u"a book outside the canon"_s}}},
        {QString(), {{1, {}, u"John 3:16 says"_s}, {2, 4, u"b"_s}}},
    };
    for (const auto& [passage, verses] : cases) {
        EXPECT_EQ(parsePlainText(serializePlainText(passage, verses), passage).verses, verses);
        EXPECT_EQ(parseUsfm(serializeUsfm(passage, verses), passage).verses, verses);
    }
}

TEST(PlainText, TakesTypedReferencesAndCountsTheRest) {
    // After 3:36 the bare 1 can only be 4:1 in this passage. The title, John 5:1, Luke 4:4 and
    // verse 0 make the four skipped lines; the empty line is not counted.
    const auto result = parsePlainText(
        u"\uFEFFA title\r\n\r\nJuan 3:35 a\n36. b\n1 c\n4:2–3 d\nJHN 5:1\tx\nLUK 4:4\tx\n4:0 x",
        u"43003035-43004006");
    EXPECT_EQ(
        result.verses,
        (Verses{{3035, {}, u"a"_s}, {3036, {}, u"b"_s}, {4001, {}, u"c"_s}, {4002, 4003, u"d"_s}}));
    EXPECT_EQ(result.skipped, 4);
}

TEST(VerseText, AnImportOfMoreVersesThanABibleGivesNone) {
    // As a compressed file holds them by the million, each the same empty verse or nearly.
    using Parse = VerseTextImportResult (*)(QStringView, QStringView);
    const std::tuple<Parse, QString, QString> forms[] = {
        {parsePlainText, QString(), u"1\ta\n\n"_s},
        {parseUsfm, u"\\id JHN\n\\c 3\n"_s, u"\\v 1 a\n\\p\n"_s},
    };
    for (const auto& [parse, start, verse] : forms) {
        // The limit itself still passes in full, while one verse more gives an empty result rather
        // than the first part.
        for (const qsizetype count : {mostImportedVerses, mostImportedVerses + 1}) {
            const QString text = start + verse.repeated(count);
            EXPECT_EQ(parse(text, u"43003001-43003005").verses.size(),
                      count <= mostImportedVerses ? count : 0)
                << verse.toStdString() << count;
        }
    }
}

TEST(Usfm, ReadingStopsAtTheMostMarkersAndAnImportThenGivesNone) {
    // A compressed file holds markers by the hundred million, each a pass of the reader.
    const QString usfm = u"\\id JHN\n\\c 3\n\\v 1 a\n"_s + u"\\p "_s.repeated(6);
    // The text has nine markers: \id, \c, \v and six \p. A limit of 8 cuts the reading but keeps
    // the verse, and a limit of 2 stops before \v, so no verse is found.
    const std::tuple<qsizetype, bool, qsizetype> cases[] = {
        {9, false, 9}, {8, true, 8}, {2, true, 2}};
    for (const auto& [mostMarkers, isCut, markers] : cases) {
        const UsfmVerses found = readUsfmVerses(usfm, {.mostMarkers = mostMarkers});
        EXPECT_EQ(found.isCut, isCut) << mostMarkers;
        EXPECT_EQ(found.markers, markers) << mostMarkers;
        EXPECT_EQ(found.verses.size(), mostMarkers > 2 ? 1 : 0) << mostMarkers;
    }
    // The three opening markers put this text over the limit, and the import then drops even the
    // verse read before the cut.
    const QString overlong = u"\\id JHN\n\\c 3\n\\v 1 a"_s + u"\\p"_s.repeated(mostReadUsfmMarkers);
    EXPECT_TRUE(parseUsfm(overlong, u"43003001-43003005").verses.isEmpty());
}

TEST(Usfm, AWholeBibleWithEveryVerseInPartsIsReadWithinTheMostVerses) {
    // As many chapters and verses as a Bible, each verse told in four parts: more markers than the
    // most verses, which each verse counts once.
    constexpr int chaptersInEach = 119;
    // Ten books of 119 chapters with 27 verses make 32,130 verses, slightly more than the 31,102
    // of the English Bible.
    constexpr int versesInEach = 27;
    const QStringList books{u"GEN"_s, u"EXO"_s, u"LEV"_s, u"NUM"_s, u"DEU"_s,
                            u"JOS"_s, u"JDG"_s, u"RUT"_s, u"1SA"_s, u"2SA"_s};
    QString usfm;
    for (const QString& book : books) {
        usfm += u"\\id %1\n"_s.arg(book);
        for (int chapter = 1; chapter <= chaptersInEach; ++chapter) {
            usfm += u"\\c %1\n"_s.arg(chapter);
            for (int verse = 1; verse <= versesInEach; ++verse) {
                usfm += u"\\v %1a one \\v %1b two\n\\q1 \\v %1c three \\v %1d four\n"_s.arg(verse);
            }
        }
    }
    const UsfmVerses found = readUsfmVerses(usfm);
    EXPECT_FALSE(found.isCut);
    // The count is asserted because back() below needs a verse to be there.
    ASSERT_EQ(found.verses.size(), books.size() * chaptersInEach * versesInEach);
    EXPECT_EQ(found.verses.back().cited.verse, versesInEach);
    EXPECT_EQ(found.verses.back().text, u"one two three four"_s);
}

TEST(Usfm, KeepsTheWordsAndDropsTheApparatus) {
    // Notes, headings, titles, sidebars and word attributes go, while words inside character
    // styles stay, even when a style splits a word as in "two". A footnote that never closes ends
    // at the next paragraph marker.
    const std::pair<QStringView, QStringView> cases[] = {
        {u"one\r\ntwo\r\n\\q1 three\r\n\\b\r\n\\q2 four", u"one two three four"},
        {u"one\n\\s1 A \\nd heading\\nd*\n\\r (Mark 1)\n\\p two\n\\d A title", u"one two"},
        {u"one\\f + \\fr 1:1 \\ft a \\+bk note\\+bk*\\f*, two\\x - \\xo 1:1 \\xt Gen 1\\x* three",
         u"one, two three"},
        {u"\\wj \\+w one|strong=\"G1\"\\+w* t\\add w\\add*o\\wj*.", u"one two."},
        {u"\\zaln-s |x-a=\"1\"\\*\\w one|x-b=\"2\"\\w*\\zaln-e\\*,\n\\ts\\*\n\\w two\\w*",
         u"one, two"},
        {u"\\va 2\\va* one \\fig a|src=\"b.png\"\\fig* two \\rq Isa 1\\rq*", u"one two"},
        {u"one\\f + never closed\n\\q1 two", u"one two"},
        {u"one\n\\esb\n\\ms Aside\n\\p aside\n\\esbe\n\\p two", u"one two"},
    };
    for (const auto& [body, words] : cases) {
        // Verse 2 follows each body, so a note or sidebar that swallowed too much would also lose
        // "next".
        const auto usfm =
            u"\uFEFF\\id JHN Test\n\\h John\n\\c 1\n\\s Heading\n\\v 1 %1\n\\v 2 next"_s.arg(body);
        EXPECT_EQ(parseUsfm(usfm, u"43001001-43001005").verses,
                  (Verses{{1, {}, words.toString()}, {2, {}, u"next"_s}}));
    }
}

TEST(Usfm, NeverPutsAnotherChaptersVerseInThePassage) {
    // Parts 16a and 16b join into one verse, and the direction mark inside 17-18 is ignored. The
    // four skipped are 2:16, the verse without a number, 4:16 and the one in Tobit.
    const auto result =
        parseUsfm(u"\\id JHN\n\\c 2\n\\v 16 x\n\\c 3\n\\v 16a a \\v 16b b\n\\v 17\u200F-18 c\n\\v "
                  u"? x\n\\c 4\n\\v 16 x\n\\id TOB\n\\c 3\n\\v 16 x",
                  u"43003016-43003018");
    EXPECT_EQ(result.verses, (Verses{{16, {}, u"a b"_s}, {17, 18, u"c"_s}}));
    EXPECT_EQ(result.skipped, 4);
}

TEST(Usfm, IsKnownByNameOrFirstCharacter) {
    EXPECT_TRUE(looksLikeUsfm(u"\uFEFF \n\\v 1 a"));
    EXPECT_TRUE(looksLikeUsfm(u"a", u"JOHN.USFM"));
    EXPECT_FALSE(looksLikeUsfm(u"1 \\v", u"john.txt"));
}

TEST(Usfm, WholeChaptersListEveryVerse) {
    // Psalm 117 has two verses, so both are listed although neither has text. The range 2-4 takes
    // the place of its single verses, and a chapter that does not exist lists just what was given.
    const auto lines =
        serializeUsfmBookChapterLines(19, {{200, {{2, {}, u"e"_s}}},
                                           {134, {{5, {}, u"d"_s}, {2, 4, u"a\\\nb"_s}}},
                                           {117, {{1, {}, {}}}}});
    EXPECT_EQ(lines.join(u'|'),
              uR"(\c 117|\p|\v 1|\v 2|\c 134|\p|\v 1|\v 2-4 a b|\v 5 d|\c 200|\p|\v 2 e)"_s);
}

TEST(LabelTrack, NamesVersesByLabelOrRunningNumber) {
    // Times are seconds rounded to milliseconds, so 1.2346 gives 1235. A label without a usable
    // verse takes its place among the accepted ones: "3 4" is the third and "0:3" the fifth. The
    // end in 4:2–1 lies before its start and is dropped, and outsized times give no label.
    const auto track = u"0.0004\t1\tJHN 3:35-36\r\nnot a label\n1.2346 2 verse 7\n3 4\n5 6 "
                       u"4:2–1\n7 8 0:3\n1e9 2\n99999999999 1 9";
    EXPECT_EQ(parseLabelTrack(track, u"43003035-43004006"),
              (QList<VerseLabelTime>{
                  {0, 3035, 3036}, {1235, 7, {}}, {3000, 3, {}}, {5000, 4002, {}}, {7000, 5, {}}}));
    // The passage stays in one chapter, so the verse is the bare 35 and not 3035.
    EXPECT_EQ(parseLabelTrack(u"1 2 3:35", u"43003035-43003036"),
              (QList<VerseLabelTime>{{1000, 35, {}}}));
}

} // namespace
} // namespace orvel
