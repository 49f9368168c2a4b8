#include "services/understand/source_engines.h"

#include "services/playback/playback_services.h"

#include <QTimer>

namespace orvel {

SourceEngines::SourceEngines(PlaybackServices& playback, QObject* parent)
    : QObject(parent), _playback(playback) {}

// The view deletes the cards before this.
SourceEngines::~SourceEngines() = default;

PlaybackAudioEngine& SourceEngines::engineFor(const QString& takeId) {
    auto found = _engines.find(takeId);
    if (found == _engines.end()) {
        found = _engines.emplace(takeId, _playback.createEngine()).first;
    }
    return *found->second;
}

bool SourceEngines::hasEngine(const QString& takeId) const {
    return _engines.contains(takeId);
}

void SourceEngines::prune(QSet<QString> liveIds, const std::optional<QString>& focusedId) {
    if (focusedId) {
        liveIds.insert(*focusedId);
    }
    _liveIds = std::move(liveIds);
    const bool anyDead = std::any_of(_engines.begin(), _engines.end(), [this](const auto& entry) {
        return !_liveIds.contains(entry.first);
    });
    if (anyDead && !_dropScheduled) {
        _dropScheduled = true;
        QTimer::singleShot(0, this, &SourceEngines::dropDead);
    }
}

void SourceEngines::dropDead() {
    _dropScheduled = false;
    for (auto entry = _engines.begin(); entry != _engines.end();) {
        if (_liveIds.contains(entry->first)) {
            ++entry;
            continue;
        }
        // Its card went with `deleteLater`, earlier in this turn: deleted the same way, the
        // engine goes after the card that plays through it.
        entry->second.release()->deleteLater();
        entry = _engines.erase(entry);
    }
}

} // namespace orvel
