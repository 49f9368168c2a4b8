#pragma once

#include "models/recording/pending_take.h"
#include "models/takes/translation_recording.h"
#include "services/recording/recording_services.h"
#include "services/recording/session_folders.h"
#include "services/translate/take_destination.h"

#include <QObject>

namespace orvel {

struct ImportedAudio;
struct SentTake;

/// Turns finished audio into stored takes. Each flow ends once the record is durable, and only
/// then removes the audio that is no longer needed. It throws `SaveException` when the record is
/// not: the take then stays in memory, saving is retried, and no file has been touched.
class TakeFiling : public QObject {
public:
    TakeFiling(OrvelAppState& state, RecordingServices services);

    /// "rec_" and the time, or the first later time that no take has.
    [[nodiscard]] QString newTakeId() const;
    /// None for a take that is gone or in the bin.
    [[nodiscard]] std::optional<TranslationRecording> liveTake(const QString& id) const;
    /// Whether an audio file, or audio within a folder, may still be needed.
    [[nodiscard]] ReferenceTest keepsAudio() const;

    /// A second attempt with the same `id` replaces the first.
    [[nodiscard]] QCoro::Task<> storeNew(QString id, TakeDestination destination, SentTake sent);
    /// `opened` is the take as the editor got it.
    [[nodiscard]] QCoro::Task<> storeEdit(TranslationRecording opened, SentTake sent);
    /// False for a new take that names no passage.
    [[nodiscard]] QCoro::Task<bool> storeRecovered(RecoveredTake recovered);
    [[nodiscard]] QCoro::Task<> storeImported(QString id, TakeDestination destination,
                                              ImportedAudio audio, QString label);

private:
    struct Envelope {
        Waveform samples;
        bool isKnown = false;
    };

    /// The take that the session stored before it was recorded on, or else the one that it edits.
    [[nodiscard]] std::optional<TranslationRecording>
    takeReplacedBy(const RecoveredTake& recovered) const;
    [[nodiscard]] QCoro::Task<Envelope> envelopeOf(SentTake sent) const;
    [[nodiscard]] QCoro::Task<Envelope> measuredEnvelopeOf(SentTake sent) const;
    [[nodiscard]] TranslationRecording newTake(const QString& id, TakeDestination destination,
                                               const SentTake& sent,
                                               const Envelope& envelope) const;
    [[nodiscard]] TranslationRecording editedTake(TranslationRecording take, const SentTake& sent,
                                                  const Envelope& envelope) const;
    [[nodiscard]] QCoro::Task<> commit(TranslationRecording take, QString supersededPath = {});
    [[nodiscard]] QCoro::Task<> releaseCommittedSession(QString savedPath, QString supersededPath);

    OrvelAppState& _state;
    RecordingServices _services;
};

} // namespace orvel
