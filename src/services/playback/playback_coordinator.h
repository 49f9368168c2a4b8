#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace orvel {

/// Holds the id of the one owner that may play audio or speech. It only arbitrates: an owner that
/// sees the id move away silences itself.
class PlaybackCoordinator final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] const std::optional<QString>& activeOwnerId() const { return _activeOwnerId; }
    [[nodiscard]] bool isOwner(const QString& ownerId) const { return _activeOwnerId == ownerId; }
    /// Another owner than `ownerId` plays now.
    [[nodiscard]] bool isHeldByAnother(const QString& ownerId) const {
        return _activeOwnerId && *_activeOwnerId != ownerId;
    }

    void activate(const QString& ownerId);
    /// Does nothing unless `ownerId` is the active owner.
    void release(const QString& ownerId);
    void interruptActiveOwner();
    /// A start that claims only once it knows it can play: one announced later, an activation or an
    /// interruption overtakes it, as `claims` then shows.
    [[nodiscard]] quint64 announceClaim() { return ++_claims; }
    /// Counts the announcements, activations and interruptions; releases do not count.
    [[nodiscard]] quint64 claims() const { return _claims; }

signals:
    /// Sent inside the call, so the former owner has paused before the new one starts.
    void changed();

private:
    void setOwner(std::optional<QString> ownerId);

    std::optional<QString> _activeOwnerId;
    quint64 _claims = 0;
};

} // namespace orvel
