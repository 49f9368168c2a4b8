#pragma once

#include "services/playback/playback_coordinator.h"

#include <QPointer>

namespace orvel {

/// A member of whatever plays audio or speech: claims playback under an id, tells when that was
/// taken away, and releases it on destruction.
class PlaybackOwner final : public QObject {
    Q_OBJECT

public:
    PlaybackOwner(PlaybackCoordinator& coordinator, QString playbackOwnerId);
    ~PlaybackOwner() override;

    [[nodiscard]] const QString& playbackOwnerId() const { return _playbackOwnerId; }
    /// Takes another id, and releases the former one if it is active.
    void setPlaybackOwnerId(QString playbackOwnerId);

    /// Call before starting or resuming.
    void claimPlayback();
    /// For a start that may yet fail: it claims later, with `claimHeldPlayback`, and is
    /// interrupted meanwhile by any other claim.
    void holdPlaybackClaim();
    /// False, claiming nothing, where another claim, a later hold or an interruption came since
    /// the hold.
    [[nodiscard]] bool claimHeldPlayback();
    [[nodiscard]] bool ownsPlayback() const;
    /// Also lets go of a claim that is held.
    void releasePlaybackIfOwner();
    void releaseStalePlayback(const QString& formerOwnerId);

    /// Leaves the coordinator early. Without `release` the id stays active, for a twin to carry on.
    void disposePlaybackOwner(bool release = true);

signals:
    /// The id was lost other than by this owner's own release: pause or stop.
    void playbackInterrupted();

private:
    void onCoordinatorChanged();

    QPointer<PlaybackCoordinator> _coordinator;
    QString _playbackOwnerId;
    bool _playbackOwned = false;
    /// The coordinator's count of claims when a claim began to be held.
    std::optional<quint64> _heldSince;
};

} // namespace orvel
