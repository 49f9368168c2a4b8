#pragma once

#include "platform/audio/audio_source.h"
#include "utils/promise.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

struct mpv_event;
struct mpv_handle;

namespace orvel {

/// One libmpv core with one source open. A fresh core for each source means that no event can be
/// mistaken for one of another source, and that closing gives everything back to the system.
class MpvSession final : public QObject {
    Q_OBJECT

public:
    struct Options {
        std::chrono::milliseconds start{};
        double rate = 1;
        bool paused = false;
    };

    /// Starts to open the source. Throws `PlaybackException` for a source that cannot be opened at
    /// all; a file is looked at on a worker, and one that is missing or not audio ends in `failed`.
    MpvSession(const AudioSource& source, const Options& options, QObject* parent);
    ~MpvSession() override;

    void setPaused(bool paused);
    void setRate(double rate);
    void seek(std::chrono::milliseconds position);
    /// Answered by `positionRead`, unless a seek comes first. Not asked while a seek is under way.
    void requestPosition();

    /// No signal follows. Settled when the file and the sound device are free.
    Promise<> close();

signals:
    void opened(std::optional<std::chrono::milliseconds> duration);
    void positionRead(std::chrono::milliseconds position);
    /// The length known once the file has opened changed, as more of the file was read.
    void durationChanged(std::chrono::milliseconds duration);
    void ended();
    void failed(const QString& reason);

private:
    /// Finds the file or clips on a worker, since a slow or hung disk would hold the window.
    [[nodiscard]] QCoro::Task<> loadFromDisk(AudioSource source);
    void drainEvents();
    void handle(const mpv_event& event);
    void handleRestart();
    [[nodiscard]] std::optional<std::chrono::milliseconds> duration() const;
    void command(std::initializer_list<QByteArray> words, quint64 tag = 0);

    mpv_handle* _mpv = nullptr;
    /// What a source of bytes plays from.
    std::shared_ptr<QByteArray> _bytes;
    Promise<> _closed;
    std::chrono::milliseconds _start;
    bool _startsAtEnd = false;
    bool _opened = false;
    /// A seek that was asked for before there was anything to seek in.
    std::optional<std::chrono::milliseconds> _earlySeek;
    quint64 _seekCount = 0;
    /// The last seek that mpv has carried out. Until then its clock still tells the old place.
    quint64 _landedSeekCount = 0;
};

} // namespace orvel
