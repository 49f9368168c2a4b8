#pragma once

#include "models/references/verse_window.h"
#include "services/playback/take_player.h"

namespace orvel {

struct TranslationRecording;

/// Plays one stored take: the playhead, the speed, moving between verses, and a selected range
/// that plays by itself. Verses are counted in order of position.
class TakePlayback : public QObject {
    Q_OBJECT

public:
    struct Selection {
        VerseWindow window;
        /// The last verse of a range of verses, whose first is the window's; none for a time range.
        std::optional<int> lastVerse{};
        /// A further long press extends the range from here.
        bool isAnchor = false;
    };

    TakePlayback(PlaybackServices& services, const QString& ownerId);
    ~TakePlayback() override;

    /// Other audio starts everything afresh. Any other change leaves playback as it is.
    void setTake(const TranslationRecording& take);

    [[nodiscard]] bool isPlaying() const { return _player.isPlaying(); }
    [[nodiscard]] bool isStopped() const { return _player.isStopped(); }
    [[nodiscard]] qint64 positionMs() const { return _player.positionMs(); }
    [[nodiscard]] double rate() const { return _player.rate(); }
    [[nodiscard]] const std::optional<Selection>& selection() const { return _selection; }

    void togglePlayback();
    /// Also lets go of a start that is under way.
    void pause();
    void cycleSpeed();

    // Each of these ends the selection.
    void seekTo(qint64 positionMs);
    void seekRelative(int seconds);
    void seekToAdjacentVerse(int direction);
    /// Inside the selected verses it does nothing else.
    void navigateToVerse(int index);

    /// The first selects one verse, the second the verses up to another, the third starts afresh.
    void holdVerse(int index);
    /// A range too short to hear changes nothing.
    void selectTimeRange(qint64 startMs, qint64 endMs);
    void clearSelection();

signals:
    /// The state, the speed or the selection.
    void changed();
    void positionChanged();
    void failed(orvel::TakeAudioOpenFailure failure);

private:
    void jumpToVerse(const std::optional<VerseWindow>& window);
    void select(Selection selection);

    TakePlayer _player;
    std::optional<Selection> _selection;
};

/// The marker whose verse is heard at a position; the first one also before it begins.
[[nodiscard]] std::optional<qsizetype> activeVerseIndex(const TranslationRecording& take,
                                                        qint64 positionMs);

} // namespace orvel
