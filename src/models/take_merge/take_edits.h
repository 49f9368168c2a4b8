#pragma once

#include "models/take_merge/edit_stamp.h"

#include <QSet>

// The edits of the local user. Each stamps the groups that it changes, so that it holds in merges.

namespace orvel {

/// Who makes an edit, and the local time.
struct Editor {
    QString fingerprint{};
    Timestamp now{};
};

/// The markers that a text editor gives back, and the sections that the user worked in.
struct VerseTextEdit {
    QList<TranslationVerseMarker> markers{};
    bool backTranslationEdited = false;
    bool transcriptionEdited = false;
    /// For text that was written at another time, or by someone else.
    std::optional<Timestamp> at{};
    std::optional<QString> by{};
};

[[nodiscard]] TranslationRecording
withLabel(TranslationRecording take, const std::optional<QString>& label, const Editor& editor);

/// Moving a marker counts as an edit; changing only its texts does not.
[[nodiscard]] TranslationRecording withMarkers(TranslationRecording take,
                                               const QList<TranslationVerseMarker>& markers,
                                               const Editor& editor);

[[nodiscard]] TranslationRecording withVerseText(const TranslationRecording& take,
                                                 const VerseTextEdit& edit, const Editor& editor);

/// Without a stage the take keeps its own.
[[nodiscard]] TranslationRecording withStatus(TranslationRecording take, RecordingStatus status,
                                              std::optional<int> stage, const Editor& editor);

/// Also drops the markers, which belong to the old verses.
[[nodiscard]] TranslationRecording
withReference(TranslationRecording take, const QString& indexReference, const Editor& editor);

/// Puts `adopter` wherever the take names one of `fingerprints` as its author or an editor.
[[nodiscard]] TranslationRecording adoptAuthorship(TranslationRecording take,
                                                   const QSet<QString>& fingerprints,
                                                   const QString& adopter);

} // namespace orvel
