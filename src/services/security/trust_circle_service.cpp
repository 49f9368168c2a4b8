/*
 * Keeps the list of trust circles in memory and mirrors it as one encoded entry of the secure
 * store. A change takes a turn, copies the list, edits it and hands the copy to persist, which
 * puts it back if the write throws. Lookups are synchronous and take no turn: they answer from the
 * list as it stands, so they find nothing while it has not been filled. The query for conflicting
 * keys and the replacement of keys share the same helpers, so both pick the same members.
 */
#include "services/security/trust_circle_service.h"

#include "models/identity/trust_recipients.h"
#include "platform/secrets/secure_store.h"
#include "services/security/secure_store_keys.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcTrust, "orvel.trust")

bool isReplaceable(const TrustMember& offered, const QString& ownFingerprint) {
    // An empty own fingerprint, as when there is no identity, rules out no more than an empty
    // offered one.
    return !offered.fingerprint.isEmpty() && offered.fingerprint != ownFingerprint;
}

/// The own identity's entries never change this way.
bool conflicts(const TrustMember& stored, const TrustMember& offered,
               const QString& ownFingerprint) {
    // isReplaceable looks at the offered fingerprint and this line at the stored one, so the own
    // entry can be on neither side of a replacement.
    return stored.fingerprint != ownFingerprint && trustKeysConflict(stored, offered);
}

bool hasConflict(const TrustCircle& circle, const TrustMember& offered,
                 const QString& ownFingerprint) {
    return std::ranges::any_of(circle.members, [&](const TrustMember& member) {
        return conflicts(member, offered, ownFingerprint);
    });
}

/// A fingerprint spelt in the words of another language names the same person, whose signing key
/// tells them apart.
bool isKnownIn(const TrustCircle& circle, const TrustMember& offered) {
    // Without the check for an empty key, an offer that has no signing key would match a stored
    // member that has none either, and addMember would drop it silently.
    return circle.hasMember(offered.fingerprint) ||
           (!offered.publicSigningKey.isEmpty() &&
            std::ranges::any_of(circle.members, [&](const TrustMember& member) {
                return member.publicSigningKey == offered.publicSigningKey;
            }));
}

} // namespace

TrustCircleService::TrustCircleService(SecureStore& store, const Clock& clock)
    : _store(store), _clock(clock) {}

QCoro::Task<> TrustCircleService::initialize() {
    // The turn is a local of the coroutine, so it lasts until the end of the function, across the
    // wait for the store.
    const auto turn = co_await guarded(this, _changes.next());
    co_await load();
}

QCoro::Task<> TrustCircleService::load() {
    // Cleared before the read, so that a throw from the store leaves the list marked as unread and
    // the next change tries again. It is set before decoding, so text that cannot be decoded still
    // counts as read.
    _read = false;
    const auto stored = co_await guarded(this, _store.read(secure_keys::trustCircles));
    _read = true;
    if (!stored) {
        co_return;
    }
    auto circles = decodeTrustCircles(*stored, _clock.now());
    if (!circles) {
        qCWarning(lcTrust) << "The stored trust circles cannot be read";
    }
    _circles = circles.value_or(QList<TrustCircle>());
}

QCoro::Task<> TrustCircleService::readIfUnread() {
    const auto turn = co_await guarded(this, _changes.next());
    // The flag is checked once the turn has come, since an earlier turn may have done the reading
    // meanwhile.
    co_await loadIfUnread();
}

// Call it while holding a turn. It takes none itself, because its callers already hold one and
// would wait for themselves.
QCoro::Task<> TrustCircleService::loadIfUnread() {
    if (!_read) {
        co_await load();
    }
}

std::optional<TrustCircle> TrustCircleService::getCircle(const QString& id) const {
    const qsizetype index = indexOf(id);
    return index < 0 ? std::nullopt : std::make_optional(_circles.at(index));
}

QCoro::Task<TrustCircle> TrustCircleService::createCircle(QString name,
                                                          std::optional<DeviceIdentity> identity) {
    const auto turn = co_await guarded(this, _changes.next());
    co_await loadIfUnread();
    // One reading of the clock serves the id, the creation time and the own member, so the three
    // agree.
    const Timestamp now = _clock.now();
    TrustCircle circle{
        .id = trustCircleIdFor(name, now),
        .name = name,
        .members = {},
        .createdAt = now,
    };
    if (identity) {
        circle.members.append(selfRecipient(*identity, now));
    }
    // Taken before the edit, since persist can undo a change only with a copy from before it.
    // QList shares its data until one side is written to, so the copy is cheap.
    auto previous = _circles;
    _circles.append(circle);
    co_await persist(std::move(previous));
    co_return circle;
}

QCoro::Task<> TrustCircleService::addMember(QString circleId, TrustMember member) {
    const auto turn = co_await guarded(this, _changes.next());
    co_await loadIfUnread();
    const qsizetype index = indexOf(circleId);
    if (index < 0) {
        throw TrustCircleNotFound("Trust circle not found: " + circleId.toStdString());
    }
    const TrustCircle& circle = _circles.at(index);
    // An offer with a stored signing key under other fingerprint words ends here too, without an
    // error, and the stored entry stays as it is.
    if (isKnownIn(circle, member)) {
        co_return;
    }
    auto previous = _circles;
    auto members = circle.members;
    members.append(std::move(member));
    _circles[index] = circle.withMembers(std::move(members));
    co_await persist(std::move(previous));
}

QCoro::Task<> TrustCircleService::removeMember(QString circleId, QString fingerprint) {
    const auto turn = co_await guarded(this, _changes.next());
    co_await loadIfUnread();
    const qsizetype index = indexOf(circleId);
    if (index < 0) {
        throw TrustCircleNotFound("Trust circle not found: " + circleId.toStdString());
    }
    auto previous = _circles;
    auto members = _circles.at(index).members;
    // Goes by the fingerprint text alone, unlike isKnownIn. When no member matches, the unchanged
    // list is written again and nothing is thrown.
    members.removeIf([&](const TrustMember& member) { return member.fingerprint == fingerprint; });
    _circles[index] = _circles.at(index).withMembers(std::move(members));
    co_await persist(std::move(previous));
}

QCoro::Task<> TrustCircleService::deleteCircle(QString circleId) {
    const auto turn = co_await guarded(this, _changes.next());
    co_await loadIfUnread();
    auto previous = _circles;
    // An unknown id is no error here, unlike in addMember and removeMember: the list is written
    // again as it is.
    _circles.removeIf([&](const TrustCircle& circle) { return circle.id == circleId; });
    co_await persist(std::move(previous));
}

// Skips the reading that other changes do first, because nothing of the stored list is to survive.
// The flag is set only after the write has succeeded: when it fails, the old list is back and
// keeps the flag it had.
QCoro::Task<> TrustCircleService::replaceCircles(QList<TrustCircle> circles) {
    const auto turn = co_await guarded(this, _changes.next());
    auto previous = std::exchange(_circles, std::move(circles));
    co_await persist(std::move(previous));
    _read = true;
}

QCoro::Task<QList<TrustCircle>> TrustCircleService::replaceMemberKeys(TrustMember offered,
                                                                      QString ownFingerprint) {
    QList<TrustCircle> changed;
    // Decided before a turn is taken, so an offer that may change nothing neither waits nor
    // touches the store.
    if (!isReplaceable(offered, ownFingerprint)) {
        co_return changed;
    }
    const auto turn = co_await guarded(this, _changes.next());
    co_await loadIfUnread();
    auto previous = _circles;
    // One person can be in several circles, so the whole list is walked. If circles 1 and 3 of
    // three hold old keys, those two are rewritten and returned, and a single write stores both.
    for (TrustCircle& circle : _circles) {
        if (!hasConflict(circle, offered, ownFingerprint)) {
            continue;
        }
        auto members = circle.members;
        for (TrustMember& member : members) {
            if (conflicts(member, offered, ownFingerprint)) {
                member.publicSigningKey = offered.publicSigningKey;
                member.publicExchangeKey = offered.publicExchangeKey;
            }
        }
        circle = circle.withMembers(std::move(members));
        changed.append(circle);
    }
    // An empty result means that no member conflicted, and nothing is written. A failed write
    // throws instead.
    if (changed.isEmpty()) {
        co_return changed;
    }
    co_await persist(std::move(previous));
    co_return changed;
}

QList<TrustCircle>
TrustCircleService::circlesWithConflictingKeys(const TrustMember& offered,
                                               const QString& ownFingerprint) const {
    QList<TrustCircle> found;
    if (!isReplaceable(offered, ownFingerprint)) {
        return found;
    }
    for (const TrustCircle& circle : _circles) {
        // A circle is listed once, however many of its members conflict.
        if (hasConflict(circle, offered, ownFingerprint)) {
            found.append(circle);
        }
    }
    return found;
}

bool TrustCircleService::isTrustedIdentity(const QString& fingerprint, const QString& exchangeKey,
                                           const QString& signingKey) const {
    if (fingerprint.isEmpty() || exchangeKey.isEmpty() || signingKey.isEmpty()) {
        return false;
    }
    // The three texts must match within one member: the fingerprint of one member with the keys of
    // another is not trusted.
    return std::ranges::any_of(_circles, [&](const TrustCircle& circle) {
        return std::ranges::any_of(circle.members, [&](const TrustMember& member) {
            return member.fingerprint == fingerprint && member.publicSigningKey == signingKey &&
                   member.publicExchangeKey == exchangeKey;
        });
    });
}

// Encodes the list that the caller has already edited, so it belongs after the edit and in the
// same turn. The exception is thrown on after the list is put back, so whatever follows the wait
// in a caller runs only when the write succeeded.
QCoro::Task<> TrustCircleService::persist(QList<TrustCircle> previous) {
    try {
        co_await guarded(this,
                         _store.write(secure_keys::trustCircles, encodeTrustCircles(_circles)));
    } catch (const std::exception&) {
        _circles = std::move(previous);
        throw;
    }
}

// Gives the first match, or -1. If two circles shared an id, addMember and removeMember would
// change the first, while deleteCircle removes both.
qsizetype TrustCircleService::indexOf(const QString& circleId) const {
    const auto found = std::ranges::find(_circles, circleId, &TrustCircle::id);
    return found == _circles.end() ? -1 : std::distance(_circles.begin(), found);
}

// The local identity is tried first, so the install's own bundles need no circle. Otherwise the
// answer comes from the list in memory, which should have been read by then.
bool isTrustedAuthor(const QString& fingerprint, const QString& exchangeKey,
                     const QString& signingKey, const std::optional<DeviceIdentity>& identity,
                     const TrustCircleService& circles) {
    return authorIsLocalIdentity(fingerprint, identity, exchangeKey, signingKey) ||
           circles.isTrustedIdentity(fingerprint, exchangeKey, signingKey);
}

} // namespace orvel
