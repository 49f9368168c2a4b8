/*
 * Makes the names and the text entries of a recordings archive from plain values, without touching
 * the disk. Stems are held to two limits, one in UTF-16 units and one in UTF-8 bytes, and when
 * they are too long the descriptive parts are cut and the time is kept. The text entries and the
 * index share `archiveLine`, which keeps a name or id from breaking the line layout.
 */
#include "services/bundles/exports/recordings_archive_layout.h"

#include "models/formats/export_names.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QDateTime>
#include <QFileInfo>

namespace orvel {
namespace {

constexpr qsizetype maxStemLength = 180;
/// Leaves room for the ellipsis and the separator before the time.
constexpr qsizetype maxCutStemLength = 176;
constexpr qsizetype maxExtensionLength = 10;
const QString separator = u" - "_s;
/// What a stem may take of the 255 bytes that file systems give a name: the rest is for the
/// longest ending, "_back_translation.txt", and a number that tells twins apart.
constexpr qsizetype maxStemBytes = 255 - 21 - 8;

// `QString::size` counts UTF-16 units, which says little about bytes: "…" is one unit but three
// bytes.
qsizetype utf8Size(const QString& text) {
    return text.toUtf8().size();
}

QString utcStamp(Timestamp time) {
    return time.toUtc().toDateTime().toString(u"yyyy-MM-dd_HHmm'Z'"_s);
}

QString included(bool written) {
    return written ? u"included"_s : u"omitted (empty)"_s;
}

} // namespace

QString fullRecordingStem(const QString& projectName, const QString& passageLabel,
                          const QString& orderLabel, const std::optional<QString>& label,
                          Timestamp createdAt) {
    const QString stamp = utcStamp(createdAt);
    QStringList parts;
    // A blank label, or a part of which sanitizing leaves nothing, is dropped, so that no two
    // separators meet.
    for (const QString& part :
         {projectName, passageLabel, orderLabel, label && !isBlank(*label) ? *label : QString()}) {
        if (QString safe = sanitizeFilenameSegment(part); !safe.isEmpty()) {
            parts.append(std::move(safe));
        }
    }
    if (parts.isEmpty()) {
        return stamp;
    }
    const QString joined = parts.join(separator);
    // Either limit can be the one that fails: 100 Devanagari letters are well under 180 units but
    // take 300 bytes, over the 226 allowed.
    if (const QString whole = joined + separator + stamp;
        whole.size() <= maxStemLength && utf8Size(whole) <= maxStemBytes) {
        return whole;
    }
    // Keeps the length left for the parts above zero.
    if (stamp.size() < maxCutStemLength) {
        // Cut between whole characters: half of one outside the basic plane would be written
        // into the entry's name as a "?".
        const QString ending = u'…' + separator + stamp;
        // With a stamp of 16 characters the parts are cut to 176 - 16 = 160, and the ending adds 1
        // + 3 + 16, which makes 180. That ending takes 22 bytes, so the parts may fill 226 - 22 =
        // 204. Trimming comes last, since either cut can leave a space before the ellipsis.
        return trimEnd(truncateUtf8(truncateText(joined, maxCutStemLength - stamp.size()),
                                    maxStemBytes - utf8Size(ending))) +
               ending;
    }
    return stamp;
}

// Only bytes count here, not the 180 characters. Long segments that differ only after the cut come
// out the same, so telling them apart is left to the caller.
QString fittedNameSegment(const QString& segment) {
    if (utf8Size(segment) <= maxStemBytes) {
        return segment;
    }
    return trimEnd(truncateUtf8(segment, maxStemBytes - utf8Size(u"…"_s))) + u'…';
}

QString archiveAudioExtension(const QString& filePath) {
    // The folders go first, so that a dot in one of them is not taken for the start of the
    // extension.
    const QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot).trimmed().toLower();
    // The length includes the dot: at most nine characters may follow it. "take.WAV" gives ".wav",
    // and a name without a dot gives ".m4a".
    return extension.isEmpty() || extension.size() > maxExtensionLength ? u".m4a"_s : extension;
}

QString sectionTimestamp(qint64 positionMs) {
    // A take stored before positions were kept within it may still hold one before its start: the
    // sign goes in front, and every part is of the distance from the start.
    const QString sign = positionMs < 0 ? u"-"_s : QString();
    // Subtracted as unsigned, because negating the lowest `qint64` would overflow.
    const quint64 distance = positionMs < 0 ? 0 - quint64(positionMs) : quint64(positionMs);
    const quint64 seconds = distance / 1000;
    // 83456 ms is 83 s and 456 ms, so "1:23.456"; -1500 gives "-0:01.500". Minutes do not roll
    // over into hours: a full hour is "60:00.000".
    return sign + QString::number(seconds / 60) + u':' + zeroPadded(qint64(seconds % 60), 2) +
           u'.' + zeroPadded(qint64(distance % 1000), 3);
}

QString archiveLine(QStringView text) {
    return collapseWhitespace(printableLine(text));
}

QString recordingTextFile(const QString& type, const QString& projectName,
                          const QString& passageLabel, const QString& stem,
                          const QString& audioFileName, const QString& header,
                          const QStringList& lines) {
    // The type, stem, audio name, header and lines go in as given, so each must already be a
    // single line.
    QStringList file{u"Type: "_s + type,
                     u"Project: "_s + archiveLine(projectName),
                     u"Passage: "_s + archiveLine(withoutDirectionalFormatting(passageLabel)),
                     u"Recording: "_s + stem,
                     u"Audio File: "_s + audioFileName,
                     QString(),
                     header};
    file += lines;
    return file.join(u'\n') + u'\n';
}

QString recordingsArchiveIndex(const QString& archiveName, Timestamp exportedAt,
                               const QList<RecordingArchiveSummary>& exported,
                               const QStringList& skippedIds) {
    // Local time, unlike the UTC stamp in the stems, so the two can differ in hour and even in
    // date.
    const QDateTime local = exportedAt.toLocal().toDateTime();
    QStringList lines{u"Type: Recordings ZIP"_s, u"Project: "_s + archiveLine(archiveName),
                      u"Exported: "_s + QString::number(local.date().year()) +
                          local.toString(u"-MM-dd_HH-mm"_s),
                      u"Recordings Included: "_s + QString::number(exported.size())};
    if (!skippedIds.isEmpty()) {
        lines.append(u"Recordings Skipped (missing audio): "_s +
                     QString::number(skippedIds.size()));
    }
    lines.append(QString());
    for (const auto& take : exported) {
        lines += {take.stem,
                  u"  Audio: "_s + take.audioEntryName,
                  u"  Transcription: "_s + included(take.hasTranscription),
                  u"  Back Translation: "_s + included(take.hasBackTranslation),
                  u"  Section Timing: "_s + included(take.hasSectionTiming),
                  QString()};
    }
    if (!skippedIds.isEmpty()) {
        lines.append(u"Skipped Recordings"_s);
        for (const auto& id : skippedIds) {
            lines.append(u"  "_s + archiveLine(id));
        }
        lines.append(QString());
    }
    // The last element is an empty string with or without takes and skipped ids, so the index ends
    // in a blank line.
    return lines.join(u'\n') + u'\n';
}

} // namespace orvel
