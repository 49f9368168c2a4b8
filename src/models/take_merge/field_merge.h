#pragma once

#include "models/take_merge/edit_stamp.h"

// How two copies of a take are merged, group by group. The higher edit count wins; equal counts, or
// an incoming copy without one, leave it to the times. Each function merges one group of `incoming`
// into `take` and leaves every other field alone.

namespace orvel {

/// Whether the incoming audio replaces the local audio, and with it the positions on that audio.
enum class MergeMode { keep, replace };

void mergeStatus(TranslationRecording& take, const TranslationRecording& incoming, MergeMode mode);
void mergeLabel(TranslationRecording& take, const TranslationRecording& incoming);
void mergeReference(TranslationRecording& take, const TranslationRecording& incoming);

/// The markers with their texts, and the stamps of the markers and of both kinds of text.
void mergeVerseText(TranslationRecording& take, const TranslationRecording& incoming,
                    MergeMode mode);

void mergeTermMarks(TranslationRecording& take, const TranslationRecording& incoming,
                    MergeMode mode);

/// The stamp of the audio's last export from its source.
void mergeExport(TranslationRecording& take, const TranslationRecording& incoming);

/// Whether the incoming audio was exported before the local audio was.
[[nodiscard]] bool incomingAudioIsStale(const TranslationRecording& local,
                                        const TranslationRecording& incoming);

/// The incoming stamp, with the local time and editor where it has none.
[[nodiscard]] EditStamp creditedStamp(const EditStamp& local, const EditStamp& incoming);

/// Credits the markers of one's own take to oneself once others have worked on them, so that other
/// installs accept that work when the take is sent on.
[[nodiscard]] TranslationRecording withAuthorAdoptedMarkers(TranslationRecording take,
                                                            const QString& localFingerprint);

} // namespace orvel
