#pragma once

#include "models/term_occurrences/term_mark_playback_plan.h"
#include "services/key_terms/term_audio_source.h"
#include "services/playback/playback_owner.h"
#include "utils/task.h"

#include <QSet>

#include <memory>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackServices;
class TermAudioFolders;

/// Plays, for one view, either the audio of a term or the places in takes where a term is marked.
/// It stops when something else plays, and on destruction. A start is ignored while another is
/// still under way.
class TermAudioPlayback final : public QObject {
    Q_OBJECT

public:
    TermAudioPlayback(PlaybackServices& playback, QString ownerId, const TermAudioFolders& folders);
    ~TermAudioPlayback() override;

    [[nodiscard]] bool isPlaying(const QString& path) const { return _playingPath == path; }
    [[nodiscard]] bool isPlayingAll() const { return _playingAll; }
    [[nodiscard]] bool termMarkWindowIsPlaying(const TermMarkSeek& seek) const;

    /// Plays the audio, or stops it when it is the one playing.
    void toggleTermPlayback(const QString& path, TermAudioKind kind = TermAudioKind::recording);
    /// The same for the few seconds around one mark.
    void toggleTermMarkWindow(const TermMarkSeek& seek);
    /// Plays the windows of all the marks, one after the other.
    void playTermSeekQueue(const QList<TermMarkSeek>& seeks);
    void stopTermPlayback();

signals:
    void changed();
    /// A file is not on this device. A queue says so once for each, and goes on with the next.
    void audioMissing();
    void playFailed();

private:
    void startQueue(QList<TermMarkSpan> spans, bool isAll);
    void playSpan(qsizetype index, bool afresh);
    void play(const QString& path, AudioSource source, qint64 fromMs);
    [[nodiscard]] QCoro::Task<> follow(QCoro::Task<> move);
    void onPosition(std::chrono::milliseconds position);
    void onCompleted();
    void fail();

    std::unique_ptr<PlaybackAudioEngine> _engine;
    PlaybackOwner _owner;
    const TermAudioFolders& _folders;

    std::optional<QString> _playingPath;
    QList<TermMarkSpan> _spans;
    qsizetype _currentSpan = -1;
    bool _playingAll = false;
    QSet<QString> _reportedMissing;
    /// The player is opening or seeking, so what it reports may be of the place it is leaving.
    bool _moving = false;
    quint64 _generation = 0;
};

} // namespace orvel
