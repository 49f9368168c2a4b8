#pragma once

#include "models/identity/device_identity.h"
#include "models/identity/trust_circle.h"
#include "utils/task.h"
#include "utils/turn_queue.h"

#include <QObject>

#include <stdexcept>

namespace orvel {

class Clock;
class SecureStore;

/// An operation named a circle that the list does not hold.
class TrustCircleNotFound : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Loads, changes and stores the trust circles. Each holder makes its own service; instances share
/// only the stored entry, and the last write wins. A change shows in the list at once; when its
/// write fails, the list is put back as it was and the `SecureStoreException` passes on, so that
/// what is shown is always what is stored. Changes take turns: a later one waits for the write of
/// an earlier one, which could otherwise store a change that is then taken back.
class TrustCircleService : public QObject {
public:
    TrustCircleService(SecureStore& store, const Clock& clock);

    /// Stored text that cannot be read leaves the list empty, and stays as it is until the next
    /// write. A failure of the store itself passes on, and the list then counts as unread: each
    /// change reads the stored circles first, so that it never writes them over with an empty
    /// list, and fails while they cannot be read.
    [[nodiscard]] QCoro::Task<> initialize();

    /// Reads the stored circles when the list does not hold them yet, as before a question that
    /// the list answers. A failure of the store passes on.
    [[nodiscard]] QCoro::Task<> readIfUnread();

    /// Whether the list holds what the store held at its last reading: false before the first
    /// reading, and while the store could not be read.
    [[nodiscard]] bool hasRead() const { return _read; }

    /// A copy, in the order of creation.
    [[nodiscard]] QList<TrustCircle> circles() const { return _circles; }
    [[nodiscard]] std::optional<TrustCircle> getCircle(const QString& id) const;

    /// With an identity, the own identity is the circle's first member. Any name is taken.
    [[nodiscard]] QCoro::Task<TrustCircle> createCircle(QString name,
                                                        std::optional<DeviceIdentity> identity);
    /// Writes nothing when the circle already holds the fingerprint.
    [[nodiscard]] QCoro::Task<> addMember(QString circleId, TrustMember member);
    [[nodiscard]] QCoro::Task<> removeMember(QString circleId, QString fingerprint);
    /// Removes every circle with the id.
    [[nodiscard]] QCoro::Task<> deleteCircle(QString circleId);
    /// Takes the list as it is, as a restored backup gives it.
    [[nodiscard]] QCoro::Task<> replaceCircles(QList<TrustCircle> circles);

    /// Gives every stored member with the offered fingerprint the offered keys, and the changed
    /// circles. The own fingerprint and an empty one are never replaced.
    [[nodiscard]] QCoro::Task<QList<TrustCircle>> replaceMemberKeys(TrustMember offered,
                                                                    QString ownFingerprint);
    /// The circles that hold the offered fingerprint with other keys.
    [[nodiscard]] QList<TrustCircle>
    circlesWithConflictingKeys(const TrustMember& offered, const QString& ownFingerprint) const;

    /// Whether some member holds exactly these three texts. False when any is empty.
    [[nodiscard]] bool isTrustedIdentity(const QString& fingerprint, const QString& exchangeKey,
                                         const QString& signingKey) const;

private:
    /// Reads the stored circles, in the turn of the caller.
    QCoro::Task<> load();
    QCoro::Task<> loadIfUnread();
    /// Writes the list, and puts `previous` back when that fails.
    QCoro::Task<> persist(QList<TrustCircle> previous);
    [[nodiscard]] qsizetype indexOf(const QString& circleId) const;

    SecureStore& _store;
    const Clock& _clock;
    QList<TrustCircle> _circles;
    /// Whether the list holds what the store held at its last reading.
    bool _read = false;
    TurnQueue _changes;
};

/// Whether a bundle's author is this install or a member of some circle, by fingerprint and keys.
[[nodiscard]] bool isTrustedAuthor(const QString& fingerprint, const QString& exchangeKey,
                                   const QString& signingKey,
                                   const std::optional<DeviceIdentity>& identity,
                                   const TrustCircleService& circles);

} // namespace orvel
