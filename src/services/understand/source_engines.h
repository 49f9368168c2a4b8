#pragma once

#include <QObject>
#include <QSet>

#include <map>
#include <memory>
#include <optional>

namespace orvel {

class PlaybackAudioEngine;
class PlaybackServices;

/// One engine for each source take's card, so that every source keeps its own playback. An engine
/// whose card left the list goes only after the frame, and only when the newest list still lacks
/// it, so a card that leaves and comes back at once keeps what it was playing.
class SourceEngines final : public QObject {
    Q_OBJECT

public:
    explicit SourceEngines(PlaybackServices& playback, QObject* parent = nullptr);
    ~SourceEngines() override;

    /// Made on first use; never shared between takes.
    [[nodiscard]] PlaybackAudioEngine& engineFor(const QString& takeId);
    [[nodiscard]] bool hasEngine(const QString& takeId) const;

    /// Keeps the engines of `liveIds` and of the focused source, and lets the others go after
    /// this turn of the event loop.
    void prune(QSet<QString> liveIds, const std::optional<QString>& focusedId);

private:
    void dropDead();

    PlaybackServices& _playback;
    std::map<QString, std::unique_ptr<PlaybackAudioEngine>> _engines;
    QSet<QString> _liveIds;
    bool _dropScheduled = false;
};

} // namespace orvel
