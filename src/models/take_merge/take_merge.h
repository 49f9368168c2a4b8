#pragma once

#include "models/take_merge/take_authorisation.h"

// The merge of a whole take. `incoming` has already passed `withoutUnauthorizedTakeEdits`.

namespace orvel {

/// What the import of one take did.
enum class RecordingImportResult {
    added,
    /// It matched a take by source id, and that take or another got something new.
    updated,
    unchanged,
    /// It had the id of a stored take.
    merged,
};

/// What a merge needs to know of the two audio files.
struct AudioFileFacts {
    /// Looked at only when `mergeNeedsLocalFileTest` holds.
    bool localFileHoldsIncomingAudio = false;
    bool incomingFileExists = true;
};

struct SourceIdMerge {
    /// The local take itself when nothing changed.
    TranslationRecording take{};
    /// Whether the change is one to tell the user of.
    bool countsAsUpdate = false;
    /// The local audio was replaced by audio that is known not to be older.
    bool displacesLocalAudio = false;
};

/// Whether only the content of the local file can tell if the two takes have the same audio.
[[nodiscard]] bool mergeNeedsLocalFileTest(const TranslationRecording& local,
                                           const TranslationRecording& incoming,
                                           const QString& localFingerprint);

/// Merges two copies of one source recording. Newer audio replaces the local audio, though that of
/// one's own take only when it is one's own too. A deleted take comes back.
[[nodiscard]] SourceIdMerge mergeTakeBySourceId(const TranslationRecording& local,
                                                const TranslationRecording& incoming,
                                                const QString& localFingerprint,
                                                AudioFileFacts files = {});

/// Merges two takes with one id. The audio stays, unless `useIncomingFile` says that it is lost and
/// the incoming file is there; the checksum, size and length then come with it. A deleted take
/// stays deleted.
[[nodiscard]] TranslationRecording mergeTakeById(const TranslationRecording& local,
                                                 const TranslationRecording& incoming,
                                                 const QString& localFingerprint,
                                                 bool useIncomingFile = false);

} // namespace orvel
