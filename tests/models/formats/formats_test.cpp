/*
 * Checks the names given to exported files and the short texts for times and audio positions. A
 * name joins its prefix, the slugs and a stamp in UTC with underscores, then is held to a length
 * that file systems accept. Single segments are also cleared of characters that Windows refuses or
 * that change the reading direction.
 */
#include "l10n/app_localizations.h"
#include "models/formats/export_names.h"
#include "models/formats/time_format.h"
#include "support/records/builders.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The time is handed over as local time, so the names have to convert it back to UTC whatever the
// zone of the machine.
Timestamp exportTime() {
    return test::at("2025-03-07T14:05:59Z").toLocal();
}

TEST(ExportNames, JoinSlugsAndTheTimeInUtc) {
    EXPECT_EQ(buildOrvelExportName({u"recordings"_s}, u".zip", exportTime(), u"Mark's Gospel"_s),
              u"orvel_mark-s-gospel_recordings_2025-03-07_1405Z.zip");
    EXPECT_EQ(buildRecordingExportName(exportTime(), u" "_s, u"-JHN 3:16 _-’x."_s, u"???"_s),
              u"orvel_jhn-3-16-x_2025-03-07_1405Z.m4a");
    EXPECT_EQ(buildVerseTextExportStem(exportTime(), u"../../etc"_s, {}, u"100%1"_s),
              u"orvel_..-..-etc_100%1_2025-03-07_1405Z");
}

TEST(ExportNames, AreCutWithoutLeavingASeparator) {
    EXPECT_EQ(buildOrvelExportName({QString(300, u'a')}, {}, exportTime()).size(), 180);
    // The stamp with its underscore takes 17 of 180 characters, which leaves 163. "orvel_", 156
    // letters and "_" fill them exactly, so the cut would end on the underscore, and that goes
    // too.
    EXPECT_EQ(buildOrvelExportName({QString(156, u'a'), u"b"_s}, {}, exportTime()),
              u"orvel_%1_2025-03-07_1405Z"_s.arg(QString(156, u'a')));
}

TEST(ExportNames, FitTheFileSystemInEveryScript) {
    // These letters take 2, 3 and 4 bytes in UTF-8. The last pair shifts the emoji by one unit, so
    // that a careless cut would split a surrogate pair.
    for (const QString& letter : {u"ع"_s, u"ລ"_s, u"😀"_s, u"a😀"_s}) {
        const QString name =
            buildVerseTextExportStem(exportTime(), letter.repeated(200), {}, {}) + u".usfm"_s;
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_TRUE(name.isValidUtf16());
        EXPECT_TRUE(name.contains(letter.repeated(40)));
    }
}

TEST(FileNames, AreSafeOnWindows) {
    EXPECT_EQ(sanitizeFilenameSegment(u" a:?b\\\x01 c. ."_s), u"a b c");
    // Every control character parts the words as a blank would, the lower and upper ones alike.
    for (const char16_t control : {u'\x00', u'\x1F', u'\x7F', u'\x80', u'\x85', u'\x9B', u'\x9F'}) {
        EXPECT_EQ(sanitizeFilenameSegment(u"a"_s + QChar(control) + u"b"_s), u"a b")
            << int(control);
    }
    EXPECT_EQ(sanitizeFilenameSegment(u"caf\u00E9\u00C0"_s), u"caf\u00E9\u00C0");
    // Each mark of direction, which could show "gpj.exe" as "exe.jpg".
    for (const char16_t mark : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066',
                                u'\u2067', u'\u2068', u'\u2069', u'\u200E', u'\u200F', u'\u061C'}) {
        const QString name = u"photo"_s + QChar(mark) + u"gpj.exe"_s;
        EXPECT_EQ(sanitizeFilenameSegment(name), u"photogpj.exe") << int(mark);
    }
    EXPECT_EQ(sanitizeFilenameSegment(u"\u202E\u0645\u0631\u0642\u0633 \u200F."_s),
              u"\u0645\u0631\u0642\u0633");
    EXPECT_EQ(buildOrvelExportName({}, u"zip", exportTime(), u"Mark\u202Epiz.exe"_s),
              u"orvel_markpiz.exe_2025-03-07_1405Z.zip");
    // The name is trimmed before it is compared with the reserved ones; "com10" is free, as only
    // one digit makes a device.
    EXPECT_EQ(guardReservedFilenameStem(u" CON."_s), u"_CON");
    EXPECT_EQ(guardReservedFilenameStem(u"lpt9"_s), u"_lpt9");
    EXPECT_EQ(guardReservedFilenameStem(u"com10"_s), u"com10");
}

TEST(RelativeTimes, StepFromMinutesToTheDate) {
    const AppLocalizations l10n;
    const Timestamp time = test::at("2025-03-07T12:00:00");
    // Ages round down, so 167 hours are 6 days, and at 168 the date takes over. A time in the
    // future counts as just now.
    const std::pair<std::chrono::seconds, QString> cases[] = {
        {-5h, l10n.relativeTimeJustNow()},        {59s, l10n.relativeTimeJustNow()},
        {3599s, l10n.relativeTimeMinutesAgo(59)}, {60min, u"1h ago"_s},
        {167h, l10n.relativeTimeDaysAgo(6)},      {168h, u"3/7/2025"_s},
    };
    for (const auto& [age, text] : cases) {
        EXPECT_EQ(formatRelativeTime(time, time + age, l10n), text);
    }
    EXPECT_EQ(formatProgressLastChecked(time, time + 2h, l10n),
              l10n.progressLastCheckedHoursAgo(2));
    EXPECT_EQ(formatProgressLastChecked(time, time + 168h, l10n),
              l10n.progressLastCheckedOnDate(u"3/7/2025"_s));
}

TEST(AudioPositions, AreWholeMinutesAndSeconds) {
    const AppLocalizations l10n;
    // Minutes run on past 60 without hours: 3,723 seconds are 62:03. A negative start becomes
    // 0:00, and an end without a start gives no label.
    EXPECT_EQ(audioReferenceChipLabel(l10n, 59'999, 3'723'000), u"from 0:59 to 62:03");
    EXPECT_EQ(audioReferenceChipLabel(l10n, -1500, {}), u"at 0:00");
    EXPECT_EQ(audioReferenceChipLabel(l10n, {}, 5), u"");
}

} // namespace
} // namespace orvel
