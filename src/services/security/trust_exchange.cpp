/*
 * Leads the exchange of public identity codes from an entered text to a member stored in a trust
 * circle. setCode keeps the text, verifyCode parses it into _peer, and addPeer then either offers
 * to replace conflicting keys or finds a circle and adds the peer. Success passes through finish,
 * which keeps the outcome and clears the rest. Questions to the user come in as the callbacks of
 * AddPeerQuestions, and declining one leaves the circles unchanged. The changed signal is emitted
 * after the fields are set, so listeners can read them at once.
 */
#include "services/security/trust_exchange.h"

#include "models/identity/device_identity.h"
#include "models/identity/public_identity_code.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "utils/async.h"
#include "utils/base64.h"
#include "utils/clock.h"
#include "utils/text.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcExchange, "orvel.trust.exchange")

} // namespace

TrustExchange::TrustExchange(IdentityService& identity, TrustCircleService& circles,
                             const Clock& clock)
    : _identity(identity), _circles(circles), _clock(clock) {}

// Drops the error of the last attempt, but keeps the entered code and the peer.
void TrustExchange::setMode(ExchangeMode mode) {
    _mode = mode;
    _codeError = false;
    emit changed();
}

void TrustExchange::setCode(const QString& code) {
    // A text far longer than any code, as a whole document pasted by mistake, is not kept for a
    // field to lay out: it is a bad code at once.
    const bool tooLong = code.size() > longestPublicIdentityCode;
    // A text of exactly the longest length is still kept; one character more empties the code and
    // raises the error. An accepted text clears an earlier error without being parsed, which is
    // left to verifyCode.
    _code = tooLong ? QString() : code;
    _codeError = tooLong;
    emit changed();
}

void TrustExchange::markCopied() {
    _copied = true;
    emit changed();
}

// Built from the current identity at each call, and empty while there is none.
QString TrustExchange::ownTextCode() const {
    const auto& identity = _identity.identity();
    return identity ? buildPublicIdentityTextCode(*identity) : QString();
}

QString TrustExchange::ownQrPayload() const {
    const auto& identity = _identity.identity();
    return identity ? buildPublicIdentityQrPayload(*identity) : QString();
}

// Empty without an identity, which conflictingCircles takes as a reason to report no conflicts.
QString TrustExchange::ownFingerprint() const {
    const auto& identity = _identity.identity();
    return identity ? identity->fingerprint : QString();
}

QString TrustExchange::ownDisplayName() const {
    const auto& identity = _identity.identity();
    return identity ? identity->displayName : QString();
}

void TrustExchange::verifyCode() {
    auto member = parsePublicIdentityCode(_code, _clock.now());
    // The key conflict check passes over the own fingerprint, so under the own words or the own
    // signing key only the own keys may come back: any others would be stored without a question.
    // Three words are easily matched by a made-up key, and the code may spell the own key's
    // fingerprint in another language's words.
    const auto& own = _identity.identity();
    // The own fingerprint with a foreign signing key is refused, and so is the own signing key
    // with a foreign exchange key. The own fingerprint with both own keys passes. Without an own
    // identity this check refuses nothing.
    const bool posesAsOwnIdentity =
        member && own &&
        (member->fingerprint == own->fingerprint ||
         member->publicSigningKey == encodeBase64(own->publicSigningKey)) &&
        !authorIsLocalIdentity(member->fingerprint, own, member->publicExchangeKey,
                               member->publicSigningKey);
    // On a refusal the mode and the entered code stay, so the text can be corrected.
    if (!member || posesAsOwnIdentity) {
        _codeError = true;
        emit changed();
        return;
    }
    // Peer and mode are both set before the signal, so a listener never sees the confirm mode
    // without its peer.
    _peer = std::move(member);
    _codeError = false;
    _mode = ExchangeMode::confirm;
    emit changed();
}

// Leaves _mode and _outcome alone, which lets finish set those two first and then call this for
// the rest.
void TrustExchange::clearInFlightExchange() {
    _peer.reset();
    _codeError = false;
    _replaceError = false;
    _code.clear();
    emit changed();
}

void TrustExchange::clearReplaceError() {
    _replaceError = false;
    emit changed();
}

QCoro::Task<> TrustExchange::readCircles() {
    co_await guarded(this, _circles.readIfUnread());
}

QList<TrustCircle> TrustExchange::conflictingCircles() const {
    const QString own = ownFingerprint();
    if (!_peer || own.isEmpty()) {
        return {};
    }
    return _circles.circlesWithConflictingKeys(*_peer, own);
}

// Prefers the name under which the peer is already stored: if a circle holds "Work phone" and the
// code says "Phone", the answer is "Work phone". With no conflicting member it is the name from
// the code.
QString TrustExchange::storedNameOfPeer(const QList<TrustCircle>& conflicting) const {
    if (!_peer) {
        return {};
    }
    for (const TrustCircle& circle : conflicting) {
        for (const TrustMember& member : circle.members) {
            if (trustKeysConflict(member, *_peer)) {
                return member.displayName;
            }
        }
    }
    return _peer->displayName;
}

QList<TrustCircle> TrustExchange::circles() const {
    return _circles.circles();
}

QCoro::Task<TrustCircle> TrustExchange::createCircle(QString name) {
    co_return co_await guarded(this, _circles.createCircle(name, _identity.identity()));
}

QCoro::Task<ExchangeOutcome> TrustExchange::addPeerTo(TrustCircle circle) {
    // Copied, because _peer may change during the wait and finish resets it while the outcome
    // still needs it. value() throws when there is no peer.
    const TrustMember peer = _peer.value();
    // When the circle already knows the peer, this returns without a write, and the exchange
    // finishes in the same way.
    co_await guarded(this, _circles.addMember(circle.id, peer));
    ExchangeOutcome outcome{.circleNames = {circle.name}, .member = peer};
    finish(outcome);
    co_return outcome;
}

QCoro::Task<std::optional<ExchangeOutcome>> TrustExchange::replacePeerKeys() {
    const TrustMember peer = _peer.value();
    clearReplaceError();
    QList<TrustCircle> changedCircles;
    // The exception stops here. A failed write and an offer that matched no member both leave the
    // list empty, and both end in _replaceError.
    try {
        changedCircles = co_await guarded(this, _circles.replaceMemberKeys(peer, ownFingerprint()));
    } catch (const std::exception& error) {
        qCWarning(lcExchange) << "Could not replace a member's keys:" << error.what();
    }
    if (changedCircles.isEmpty()) {
        _replaceError = true;
        emit changed();
        co_return std::nullopt;
    }
    // The member keeps the name and fingerprint under which it was stored.
    const QList<TrustMember>& members = changedCircles.first().members;
    // Looked up by keys, which the replacement has just made equal to the peer's. The first circle
    // is enough, since each changed circle holds at least one such member.
    const auto updated = std::ranges::find_if(
        members, [&peer](const TrustMember& member) { return sameTrustKeys(member, peer); });
    ExchangeOutcome outcome{
        .circleNames = trustCircleNames(changedCircles),
        .member = updated == members.end() ? peer : *updated,
        .replacedKeys = true,
    };
    finish(outcome);
    co_return outcome;
}

QCoro::Task<AddPeerResult> TrustExchange::addPeer(AddPeerQuestions questions) {
    try {
        // Has to come before the search for conflicts, which sees only the list in memory: an
        // unread list would hide a conflict, and the peer would be taken for a new one. So a
        // failed reading ends the attempt.
        co_await guarded(this, readCircles());
    } catch (const std::exception& error) {
        qCWarning(lcExchange) << "Could not read the circles:" << error.what();
        co_return AddPeerResult{.circleChangeFailed = true};
    }
    // A conflict is settled by itself: whatever the answer, the peer is not added to a further
    // circle afterwards.
    if (QList<TrustCircle> conflicting = conflictingCircles(); !conflicting.isEmpty()) {
        co_return co_await guarded(
            this, replaceKeysIfAsked(std::move(questions), std::move(conflicting)));
    }
    try {
        const std::optional<TrustCircle> circle =
            co_await guarded(this, chooseCircle(std::move(questions)));
        // No circle means that the user chose none or gave no usable name. That is reported
        // neither as a member nor as a failed change.
        if (!circle) {
            co_return AddPeerResult{};
        }
        const ExchangeOutcome outcome = co_await guarded(this, addPeerTo(*circle));
        co_return AddPeerResult{.member = outcome.member};
    } catch (const std::exception& error) {
        qCWarning(lcExchange) << "Could not change the circles:" << error.what();
        co_return AddPeerResult{.circleChangeFailed = true};
    }
}

// A refusal and a failed replacement both give a result without a member. What tells them apart is
// _replaceError, cleared here first and set by replacePeerKeys on failure.
QCoro::Task<AddPeerResult> TrustExchange::replaceKeysIfAsked(AddPeerQuestions questions,
                                                             QList<TrustCircle> conflicting) {
    clearReplaceError();
    if (!co_await guarded(this, questions.replaceKeys(std::move(conflicting)))) {
        co_return AddPeerResult{};
    }
    const auto outcome = co_await guarded(this, replacePeerKeys());
    co_return AddPeerResult{.member = outcome ? std::make_optional(outcome->member) : std::nullopt};
}

// A single circle is taken without a question, and several are offered for a choice. With none,
// the user names a new one, which createCircle stores in a write of its own before the peer is
// added.
QCoro::Task<std::optional<TrustCircle>> TrustExchange::chooseCircle(AddPeerQuestions questions) {
    const QList<TrustCircle> all = circles();
    if (all.size() == 1) {
        co_return all.first();
    }
    if (all.size() > 1) {
        co_return co_await guarded(this, questions.pickCircle(all));
    }
    const auto name = co_await guarded(this, questions.newCircleName());
    // A name of marks and spaces alone would list a circle that shows nothing.
    if (!name || !hasVisibleText(*name)) {
        co_return std::nullopt;
    }
    co_return co_await guarded(this, createCircle(*name));
}

// Outcome and mode are set first because clearInFlightExchange emits the signal: listeners then
// see the finished state in one step, with the peer and the code already gone.
void TrustExchange::finish(ExchangeOutcome outcome) {
    _outcome = std::move(outcome);
    _mode = ExchangeMode::done;
    clearInFlightExchange();
}

} // namespace orvel
