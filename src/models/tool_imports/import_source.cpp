/*
 * Builds the id that ties an imported take to its place in an export, and compares or repairs the
 * checksums stored with it. The functions work on their arguments alone.
 */
#include "models/tool_imports/import_source.h"

#include "models/takes/translation_recording.h"
#include "utils/checksum.h"
#include "utils/hash.h"

#include <QStringList>

namespace orvel {

QString toolImportSourceId(const QString& audioChecksum, const QString& fingerprint,
                           const QString& tag, const QString& key) {
    // The audio checksum must stay last: importedChecksumNeedsFile recognizes an unconverted
    // checksum by the id's ending.
    return QStringList{fingerprint, tag, sha256Hex(key), audioChecksum}.join(u'-');
}

bool recordingMatchesImportSource(const TranslationRecording& take, const QString& audioChecksum) {
    // A take without a separate source checksum is compared by its own.
    const QString& source =
        take.sourceFileChecksum.isEmpty() ? take.checksum : take.sourceFileChecksum;
    return !audioChecksum.isEmpty() && source == audioChecksum;
}

bool importedChecksumNeedsFile(const TranslationRecording& take) {
    return take.sourceRecordingId && take.sourceFileChecksum.isEmpty() &&
           isSha256Hex(take.checksum) && take.sourceRecordingId->endsWith(u'-' + take.checksum);
}

std::optional<RepairedChecksums>
repairedStoredChecksum(const QString& storedChecksum, const std::optional<QString>& fileChecksum,
                       const QString& sourceFileChecksum,
                       const std::optional<QString>& sourceRecordingId) {
    const QString file = fileChecksum.value_or(QString());
    // With A stored, no source checksum and a file of B, the result is checksum B and source A.
    // Asked again with those, it gives nothing, since the file then equals the stored checksum.
    const QString& source = sourceFileChecksum.isEmpty() ? storedChecksum : sourceFileChecksum;
    if (sourceRecordingId.value_or(QString()).isEmpty() || file.isEmpty() ||
        file == storedChecksum || file == source || !isSha256Hex(storedChecksum)) {
        return std::nullopt;
    }
    return RepairedChecksums{.checksum = file, .sourceFileChecksum = source};
}

} // namespace orvel
