#pragma once

#include "models/takes/translation_recording.h"

#include <span>

// Whose a take is, and which stored take an incoming one is a copy of.

namespace orvel {

using TakeCandidates = std::span<const TranslationRecording* const>;

/// False while the fingerprint is unknown.
[[nodiscard]] bool isAuthoredBy(const TranslationRecording& take, const QString& fingerprint);
/// Also true while the take's author, or the local identity, is unknown.
[[nodiscard]] bool isOwnTake(const TranslationRecording& take, const QString& localFingerprint);
/// A take without a project belongs to every project, and every take to the empty id.
[[nodiscard]] bool belongsToProjectId(const TranslationRecording& take, const QString& projectId);
/// A translation take by the local identity in the project, and not in the bin.
[[nodiscard]] bool isLiveOwnTranslation(const TranslationRecording& take, const QString& projectId,
                                        const QString& localFingerprint);
/// A live take that was recorded on this install and never exported or imported.
[[nodiscard]] bool isOrphanCandidate(const TranslationRecording& take);

/// The one made first, then the one with the smallest id; null when there is none.
[[nodiscard]] const TranslationRecording* oldestTake(TakeCandidates takes);

/// Of the stored takes with the incoming take's source id, the one to merge it into, or null.
[[nodiscard]] const TranslationRecording* bestSourceIdMatch(TakeCandidates sameSource,
                                                            const TranslationRecording& incoming,
                                                            const QString& localFingerprint);

/// A stored take and the passage it is filed under.
struct FiledTake {
    const TranslationRecording& take;
    QString passageId;
};

/// Of two stored rows with one take id, both with their audio: whether `a` is the one to keep.
[[nodiscard]] bool isBetterDuplicate(const FiledTake& a, const FiledTake& b);

} // namespace orvel
