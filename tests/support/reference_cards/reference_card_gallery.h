#pragma once

#include "platform/audio/ffmpeg.h"
#include "services/reference_playback/saved_reference_states.h"
#include "services/system/connectivity_provider.h"
#include "support/reference_cards/fixture_references.h"
#include "views/reference_player/reference_audio_player.h"

#include <QWidget>

namespace orvel {

class Clock;
class NetworkMonitor;
class PlaybackServices;
class TtsService;
struct EndUserTermsContext;

namespace test {

/// Every card of the reference player on fixture content, in both layouts, in one scrolling
/// column: the window in which they are looked at and listened to.
class ReferenceCardGallery : public QWidget {
    Q_OBJECT

public:
    struct Services {
        const EndUserTermsContext& terms;
        const Clock& clock;
        TtsService& tts;
        NetworkMonitor& network;
        /// Where the fixture content is installed.
        QString bundlesFolder;
    };

    ReferenceCardGallery(Services services, const FixtureReferences& references);
    ~ReferenceCardGallery() override;

    /// In the order shown.
    [[nodiscard]] const QList<ReferenceAudioPlayer*>& players() const { return _players; }
    [[nodiscard]] ReferenceAudioPlayer& playerOf(const ReferenceAudio& reference,
                                                 bool stepCardStyle = true) const;

private:
    ConnectivityProvider _connectivity;
    LocalReferenceSources _sources;
    Ffmpeg _ffmpeg = Ffmpeg::locate();
    SavedReferenceStates _saved;
    QWidget* _column = nullptr;
    QList<ReferenceAudioPlayer*> _players;
};

} // namespace test
} // namespace orvel
