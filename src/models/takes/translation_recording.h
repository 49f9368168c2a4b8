#pragma once

#include "models/key_terms/edit_count.h"
#include "models/key_terms/take_term_mark.h"
#include "models/takes/recording_status.h"
#include "models/takes/verse_marker_list.h"
#include "models/takes/waveform.h"
#include "utils/clock.h"
#include "utils/clock_label.h"

namespace orvel {

class TextPool;

/// Stages count from 1 up to this.
constexpr int maxStageCount = 9;

/// One take: a recorded audio file of a passage and all that the team attaches to it.
///
/// Fields that several installs may edit come in groups, each with the editor and time of its last
/// edit and an edit count, by which merges decide. A count that the stored form lacked is absent,
/// which differs from 0.
struct TranslationRecording {
    QString id;
    /// Empty when the take belongs to no project.
    QString projectId;
    QString pericopeId;
    QString filePath;
    qint64 durationMs = 0;
    /// 0 when unknown.
    qint64 fileSizeBytes = 0;
    Timestamp createdAt = SystemClock().now();
    std::optional<QString> label;
    /// Its place among the passage's takes when it was made.
    int orderIndex = 0;
    QString indexReference;
    Waveform waveformSamples;
    /// The samples were measured from the audio file.
    bool waveformEnvelopeKnown = false;
    VerseMarkerList verseMarkers;
    /// Set while the take is in the bin.
    std::optional<Timestamp> deletedAt;
    QString checksum;
    /// Of the file that the take was imported from. Once known it is never emptied.
    QString sourceFileChecksum;
    /// The id on the install where it was first recorded; absent for a take recorded here.
    std::optional<QString> sourceRecordingId;
    QString authorFingerprint;
    RecordingPurpose purpose = RecordingPurpose::translation;

    RecordingStatus status = RecordingStatus::draft;
    /// The status group also covers `stage`.
    QString statusChangedBy;
    std::optional<Timestamp> statusChangedAt;
    int statusEditCount = 0;

    /// The back translations of all markers.
    QString btUpdatedBy;
    std::optional<Timestamp> btUpdatedAt;
    int btEditCount = 0;

    /// The transcriptions of all markers.
    QString txUpdatedBy;
    std::optional<Timestamp> txUpdatedAt;
    int txEditCount = 0;

    std::optional<Timestamp> labelUpdatedAt;
    QString labelUpdatedBy;
    int labelEditCount = 0;

    QString referenceUpdatedBy;
    std::optional<Timestamp> referenceUpdatedAt;
    int referenceEditCount = 0;

    /// The verses and positions of the markers, without their texts.
    std::optional<Timestamp> verseMarkersUpdatedAt;
    QString verseMarkersUpdatedBy;
    int verseMarkersEditCount = 0;

    /// Replacements of the audio at its source.
    std::optional<Timestamp> sourceExportedAt;
    QString sourceExportedBy;
    int sourceExportedEditCount = 0;

    std::optional<int> stage;
    bool countsTowardProgress = true;

    QList<TakeTermMark> termMarks;
    QList<TakeTermDenial> termDenials;
    std::optional<Timestamp> termMarksUpdatedAt;
    int termMarksEditCount = 0;

    [[nodiscard]] bool isDeleted() const { return deletedAt.has_value(); }
    [[nodiscard]] bool isSource() const { return purpose == RecordingPurpose::source; }

    /// The length as players and the recorder take it. A stored length longer than any take's,
    /// from a damaged or hostile record, is held at the longest shown, so that no time on the way
    /// overflows.
    [[nodiscard]] std::chrono::milliseconds duration() const {
        return std::min(std::chrono::milliseconds(durationMs), longestAudioLength);
    }
    [[nodiscard]] QString durationFormatted() const;
    /// Its place when made counted from 1, as a person counts: 1 for a place below the first, and
    /// held at the last for one that no count can pass.
    [[nodiscard]] int numberWhenMade() const;

    /// White space alone is no text.
    [[nodiscard]] bool hasBackTranslation() const;
    [[nodiscard]] bool hasTranscription() const;

    /// Other samples than those held are not known to be the audio's envelope. Null keeps all.
    void replaceWaveform(Waveform samples);

    /// Loads the waveform.
    [[nodiscard]] Json toJson() const;
    /// The same without "waveformSamples", which is left unread.
    [[nodiscard]] Json toJsonWithoutWaveform() const;
    /// Unknown keys are dropped.
    [[nodiscard]] static TranslationRecording fromJson(const Json& json);
    /// The same for a take read from `stored`, its JSON form, which throws `JsonError` for the same
    /// texts: the markers are checked, but built from `stored` only when first read. The texts
    /// that many takes repeat (project, reference, authors) are held once in `texts`, if given.
    [[nodiscard]] static TranslationRecording fromStored(QByteArray stored,
                                                         TextPool* texts = nullptr);

    /// Absent for null, and 0 for anything but a valid count.
    [[nodiscard]] static int editCountFromJson(const Json& json);
    /// Nothing for an absent count, whose key is left out.
    [[nodiscard]] static std::optional<int> editCountForJson(int count);

    bool operator==(const TranslationRecording&) const = default;
};

/// The name that the take was given, none for a blank one, which would show nothing.
[[nodiscard]] std::optional<QString> ownTakeName(const TranslationRecording& take);
/// The most UTF-16 units of a take's name that a view draws, several times what its two lines hold.
inline constexpr qsizetype longestShownTakeName = 200;
/// The take's own name as a view draws it, on one line and without control characters or the
/// overrides by which "gnp.exe" would draw as "exe.png", since a take from another install may be
/// named anything, and cut to `longestShownTakeName`; none when nothing of it would show.
[[nodiscard]] std::optional<QString> shownTakeName(const TranslationRecording& take);
/// The same of a take's `label`.
[[nodiscard]] std::optional<QString> shownTakeName(const std::optional<QString>& label);

} // namespace orvel
