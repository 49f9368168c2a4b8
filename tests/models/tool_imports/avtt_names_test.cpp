/*
 * Checks how the names of exported files are turned into a passage reference, a title and a
 * project name, and how timecode lines are cut down to a passage. A file name is first reduced to
 * its stem; deriveAvttPassageRef reads the stem, with the timecodes as a second source, and its
 * index reference is what avttTimecodesInsideIndexReference filters by. Two tests also bound the
 * time that long names and long label tracks may take.
 */
#include "models/tool_imports/avtt_names.h"
#include "utils/literals.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// One input and what it must give. The index holds key ranges joined by semicolons, the display
// form normalizes the same ranges, and the title keeps the wording and order of the name, with
// colons for the dots.
struct RefCase {
    QString stem;
    std::optional<QString> timecodes;
    QString index;
    QString display;
    QString title;
};

TEST(AvttPassageRef, ComesFromTheNameElseFromTheTimecodes) {
    const QString luke = u"Luke 1:1-4"_s;
    // Each usable line is start, end and reference, parted by tabs. The first and last references
    // span the passage, 1:1 to 2:12, past the noise line and the carriage return.
    const QString lukeTimecodes = u"0.0\t1.0\tLUK 1:1\nnoise\n1.0\t2.0\tLUK 2:12\r\n"_s;
    // A bare number takes its meaning from what precedes it: in "Luke 1, 2" the 1 is the whole
    // chapter of 80 verses and the 2 is verse 1:2, and in "1.1-4, 6-8" the 6-8 stays in chapter 1.
    // Ends given backwards, as in 2.3-1.5, are swapped in the index and display but not in the
    // title.
    const RefCase cases[] = {
        {u"Luke 1.1-4"_s, {}, u"42001001-42001004"_s, u"1:1–4"_s, luke},
        {u"MyProject-Luke 1.1-4"_s, {}, u"42001001-42001004"_s, u"1:1–4"_s, luke},
        {u"AVTT-Luke 1.1-4_2024_05_01T10_20_30Z"_s, {}, u"42001001-42001004"_s, u"1:1–4"_s, luke},
        {u"Luke 1.1-4 BT V2"_s, {}, u"42001001-42001004"_s, u"1:1–4"_s, luke},
        {u"Passage 2_ Luke 1.5-25"_s, {}, u"42001005-42001025"_s, u"1:5–25"_s, u"Luke 1:5-25"_s},
        {u"Team-Passage 2_ Luke 1.5-25"_s,
         {},
         u"42001005-42001025"_s,
         u"1:5–25"_s,
         u"Luke 1:5-25"_s},
        {u"Genesis 1"_s, {}, u"01001001-01001031"_s, u"1:1–31"_s, u"Genesis 1"_s},
        {u"Luke 1, 2"_s,
         {},
         u"42001001-42001080;42001002-42001002"_s,
         u"1:1–80; 1:2"_s,
         u"Luke 1, 2"_s},
        {u"Luke 2.3-1.5"_s, {}, u"42001005-42002003"_s, u"1:5–2:3"_s, u"Luke 2:3-1:5"_s},
        {u"Luke 1.1-4, 6-8 and 2.1"_s,
         {},
         u"42001001-42001004;42001006-42001008;42002001-42002001"_s,
         u"1:1–4; 1:6–8; 2:1"_s,
         u"Luke 1:1-4, 6-8 and 2:1"_s},
        {u"Luke 1-2"_s, lukeTimecodes, u"42001001-42002012"_s, u"1:1–2:12"_s, u"Luke 1-2"_s},
        {u"First John 1.9"_s, {}, u"62001009-62001009"_s, u"1:9"_s, u"First John 1:9"_s},
        {u"John's Gospel 3.16"_s, {}, u"43003016-43003016"_s, u"3:16"_s, u"John's Gospel 3:16"_s},
        // The timecodes' book wins over the name's.
        {u"Luke 1.1-4"_s, u"1\t2\tMAT 5:1\n2\t3\tLUK 1:2"_s, u"40001001-40001004"_s, u"1:1–4"_s,
         luke},
    };
    for (const auto& [stem, timecodes, index, display, title] : cases) {
        const auto ref = deriveAvttPassageRef(stem, timecodes);
        ASSERT_TRUE(ref) << stem.toStdString();
        EXPECT_EQ(ref->indexReference, index) << stem.toStdString();
        EXPECT_EQ(ref->displayReference, display) << stem.toStdString();
        EXPECT_EQ(ref->title, title) << stem.toStdString();
    }
    EXPECT_EQ(deriveAvttPassageRef(u"Luke 1.1-4"_s, {})->bookName, u"Luke"_s);
    // The leading 1 belongs to the book's name and must not be read as a chapter.
    EXPECT_EQ(deriveAvttPassageRef(u"1 Kings 2.1"_s, {})->bookName, u"1 Kings"_s);
}

TEST(AvttPassageRef, IsMissingWithoutABookOrARange) {
    // "Luke 1-2" gives a range of chapters without verses, which only timecodes can settle, and
    // "1.1-2-3" has one dash too many for a range.
    for (const QString& stem :
         {u"Luke 1-2"_s, u"AVTT_2024_05_01T10_20_30Z"_s, u"Notes"_s, u"Luke 1.1-2-3"_s, u""_s}) {
        EXPECT_FALSE(deriveAvttPassageRef(stem, {})) << stem.toStdString();
    }
    // Taking off the prefix and the export time would leave nothing, so the stem comes back whole.
    EXPECT_EQ(avttPassageNameFromExportStem(u"AVTT_2024_05_01T10_20_30Z"_s),
              u"AVTT_2024_05_01T10_20_30Z"_s);
}

TEST(AvttPassageRef, RefusesChaptersAndVersesThatNoVerseKeyHolds) {
    const QString stem = avttPassageStem(u"Luke 3000000.1-2999999.4-audio.mp3"_s);
    EXPECT_FALSE(deriveAvttPassageRef(stem, {}));
    EXPECT_FALSE(deriveAvttPassageRef(u"Luke 1.1-1000"_s, {}));
    // The limit is the three digits of the key, not the length of the book: chapter 999 passes
    // although Luke has 24.
    EXPECT_EQ(deriveAvttPassageRef(u"Luke 999.1-4"_s, {})->indexReference, u"42999001-42999004"_s);
    // A timecodes line out of range is passed over like any line without a reference.
    const auto ref = deriveAvttPassageRef(u"Luke"_s, u"0\t1\tLUK 1:2\n1\t2\tLUK 2147483647:5\n"_s);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->indexReference, u"42001002-42001002"_s);
    EXPECT_EQ(avttTimecodesInsideIndexReference(u"1\t2\tLUK 9999999:1"_s, u"42001001-42001004"_s),
              u"1\t2\tLUK 9999999:1"_s);
}

TEST(AvttNames, StemsAndProjectNames) {
    // The extension goes first, then the -audio or -timecodes ending, then outer spaces. A leading
    // dot starts a name, not an extension.
    const std::pair<QString, QString> stems[] = {{u"Luke 1.1-4-audio.mp3"_s, u"Luke 1.1-4"_s},
                                                 {u"Luke 1.1-4-timecodes.txt"_s, u"Luke 1.1-4"_s},
                                                 {u".hidden-audio"_s, u".hidden"_s},
                                                 {u" Luke 1.1-4 .wav"_s, u"Luke 1.1-4"_s}};
    for (const auto& [file, stem] : stems) {
        EXPECT_EQ(avttPassageStem(file), stem) << file.toStdString();
    }
    // Prefix, export time and extension are taken off, and dashes become spaces. If only dashes or
    // invisible characters such as U+200B would remain, the file name is returned unchanged.
    const std::pair<QString, QString> projects[] = {
        {u"AVTT-My-Project_2024_05_01T10_20_30.123Z.zip"_s, u"My Project"_s},
        {u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s, u"My Project"_s},
        {u"avtt_Team Export.ZIP"_s, u"Team Export"_s},
        {u"AVTT_2024_05_01T10_20_30Z.zip"_s, u"AVTT_2024_05_01T10_20_30Z.zip"_s},
        {u"AVTT-My\u202E-Project\n.zip"_s, u"My Project"_s},
        {u"AVTT-\u200B\u2060_2024_05_01T10_20_30Z.zip"_s,
         u"AVTT-\u200B\u2060_2024_05_01T10_20_30Z.zip"_s},
        {u"--.zip"_s, u"--.zip"_s},
        {u"AVTT_-\u200B-.zip"_s, u"AVTT_-\u200B-.zip"_s}};
    for (const auto& [file, name] : projects) {
        EXPECT_EQ(avttProjectNameFromZip(file), name) << file.toStdString();
    }
    EXPECT_EQ(avttTitleFromStem(u"Intro\u202E Song\u0007"_s), u"Intro Song"_s);
}

// Every tail of a name's dashed parts, and every tail of its words, is read as a passage: a name of
// some hundred words, each joined again for every run of words looked up as a book, held the import
// and the window for minutes.
TEST(AvttNames, ALongNameIsReadInAMoment) {
    QString noise;
    // Eighty words of three characters make 240; with "-Luke 1.1-4" the name has 251, just short
    // of the 255 at which titles are cut.
    for (int word = 0; noise.size() < 240; ++word) {
        noise += word % 3 == 0 ? u"qq-"_s : u"zz "_s;
    }
    QString huge;
    while (huge.size() < 5000) {
        huge += u"qq-zz\u200F zz "_s;
    }
    QElapsedTimer timer;
    timer.start();
    const auto found = deriveAvttPassageRef(noise + u"-Luke 1.1-4"_s, {});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->indexReference, u"42001001-42001004"_s);
    EXPECT_EQ(avttTitleFromStem(noise + u"-Luke 1.1-4"_s), u"Luke 1:1-4"_s);
    // Past the length of a file's name, a name names no passage, and is shown cut short.
    for (const QString& stem : {noise + u"1"_s, huge + u"Luke 1.1-4"_s}) {
        // A refused name must still give a title, so that there is something to show.
        EXPECT_FALSE(deriveAvttPassageRef(stem, {}));
        EXPECT_FALSE(avttTitleFromStem(stem).isEmpty());
    }
    EXPECT_EQ(avttTitleFromStem(huge + u"Luke 1.1-4"_s).size(), 255);
    EXPECT_LT(timer.elapsed(), 2'000);
}

TEST(AvttTimecodes, KeepOnlyTheLinesInsideThePassage) {
    const QString text = u"0\t1\tLUK 1:1\r\n1\t2\tLUK 1:5\nheader\n2\t3\tXYZ 9:9\n3\t4\tLUK 1:4"_s;
    // Only LUK 1:5 is dropped. Lines whose reference can't be read, such as the header and the
    // unknown book XYZ, stay, and so do the original line ends.
    EXPECT_EQ(avttTimecodesInsideIndexReference(text, u"42001001-42001004"_s),
              u"0\t1\tLUK 1:1\r\nheader\n2\t3\tXYZ 9:9\n3\t4\tLUK 1:4"_s);
    EXPECT_EQ(avttTimecodesInsideIndexReference(text, u"42001001-42001005"_s), text);
    // Without an index reference there is nothing to filter by, so the text comes back as it was.
    EXPECT_EQ(avttTimecodesInsideIndexReference(text, {}), text);
    EXPECT_EQ(avttTimecodesInsideIndexReference(text, u"42001001-42001001;42001004-42001005"_s),
              u"0\t1\tLUK 1:1\r\n1\t2\tLUK 1:5\nheader\n2\t3\tXYZ 9:9\n3\t4\tLUK 1:4"_s);
}

// The index reference was split and read again for every line: a label track of many lines held the
// import for as long as their number times that of the passage's ranges.
TEST(AvttTimecodes, AreKeptInsideAPassageOfManyRangesInAMoment) {
    QString name = u"Luke "_s;
    // Lists the odd verses from 1.1 to 1.83, which brings the name to 252 characters.
    for (int verse = 1; name.size() < 250; verse += 2) {
        name += u"1.%1, "_s.arg(verse);
    }
    QString timecodes;
    for (int line = 0; line < 100'000; ++line) {
        // Verses run from 1 to 80 over and over, so each round of 80 lines has 40 odd verses to
        // keep: 50,000 of the 100,000 lines.
        timecodes += u"%1\t%2\tLUK 1:%3\n"_s.arg(line).arg(line + 1).arg(line % 80 + 1);
    }
    const auto ref = deriveAvttPassageRef(name, {});
    ASSERT_TRUE(ref);
    // Started after the name is read, so the limit covers the filtering and the split alone.
    QElapsedTimer timer;
    timer.start();
    const QStringList kept =
        avttTimecodesInsideIndexReference(timecodes, ref->indexReference).split(u'\n');
    EXPECT_LT(timer.elapsed(), 5'000);
    // The odd verses named, one line in two, and the last line's end.
    EXPECT_EQ(kept.size(), 50'001);
    EXPECT_EQ(kept.first(), u"0\t1\tLUK 1:1"_s);
}

} // namespace
} // namespace orvel
