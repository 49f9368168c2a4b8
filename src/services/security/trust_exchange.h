#pragma once

#include "models/identity/trust_circle.h"
#include "utils/task.h"

#include <QObject>

#include <functional>
#include <optional>

namespace orvel {

class Clock;
class IdentityService;
class TrustCircleService;

/// What the key exchange shows: the own code, the other person's code being entered, that code's
/// name and fingerprint to compare aloud, or the outcome.
enum class ExchangeMode { showQr, enterCode, confirm, done };

/// A person who was added to a circle or whose keys were replaced.
struct ExchangeOutcome {
    /// One circle after an addition; those whose keys changed after a replacement.
    QStringList circleNames;
    TrustMember member;
    bool replacedKeys = false;
};

/// The questions that adding the peer may ask on the way. Each answers none, or false, when it
/// was dismissed.
struct AddPeerQuestions {
    /// Whether to put the peer's keys in place of those by which `conflicting` know the peer.
    std::function<QCoro::Task<bool>(QList<TrustCircle> conflicting)> replaceKeys;
    /// Which of several circles the peer joins.
    std::function<QCoro::Task<std::optional<TrustCircle>>(QList<TrustCircle> circles)> pickCircle;
    /// The name of the circle to make when there is none.
    std::function<QCoro::Task<std::optional<QString>>()> newCircleName;
};

/// How adding the peer ended: the member that was added or whose keys were replaced; none when a
/// question was dismissed or the replacement failed, which the replace error says.
struct AddPeerResult {
    std::optional<TrustMember> member;
    /// The circles could not be read or changed.
    bool circleChangeFailed = false;
};

/// The state of one key exchange between two people, and its changes of the trust circles. The
/// exchange decides which questions come on the way (which circle, which name, whether to replace
/// keys); the view asks them, and the exchange carries out the answers. The own identity is read
/// each time it is needed.
class TrustExchange : public QObject {
    Q_OBJECT

public:
    TrustExchange(IdentityService& identity, TrustCircleService& circles, const Clock& clock);

    [[nodiscard]] ExchangeMode mode() const { return _mode; }
    /// Clears the code error.
    void setMode(ExchangeMode mode);

    [[nodiscard]] const QString& code() const { return _code; }
    /// Clears the code error. A text longer than any code is not kept and sets the error instead.
    void setCode(const QString& code);
    [[nodiscard]] bool canVerify() const { return !_code.trimmed().isEmpty(); }
    [[nodiscard]] bool hasCodeError() const { return _codeError; }
    [[nodiscard]] bool hasReplaceError() const { return _replaceError; }
    [[nodiscard]] const std::optional<TrustMember>& peer() const { return _peer; }
    [[nodiscard]] const std::optional<ExchangeOutcome>& outcome() const { return _outcome; }
    /// Stays set for as long as the exchange lives.
    [[nodiscard]] bool copied() const { return _copied; }
    void markCopied();

    /// The own codes; empty without an identity.
    [[nodiscard]] QString ownTextCode() const;
    [[nodiscard]] QString ownQrPayload() const;
    [[nodiscard]] QString ownFingerprint() const;
    [[nodiscard]] QString ownDisplayName() const;

    /// Reads the code that was entered: the peer and `confirm`, or the code error, also for the
    /// own fingerprint with keys other than the own.
    void verifyCode();
    /// Back to an empty field, keeping the outcome and the copied mark.
    void clearInFlightExchange();
    /// Before the question whether to replace keys is asked again.
    void clearReplaceError();

    /// Reads the stored circles if they were not read yet, so that the questions below are
    /// answered from them. Throws what the store throws.
    [[nodiscard]] QCoro::Task<> readCircles();
    /// The circles that know the peer by other keys; never for the own identity.
    [[nodiscard]] QList<TrustCircle> conflictingCircles() const;
    /// The name under which the conflicting circles know the peer.
    [[nodiscard]] QString storedNameOfPeer(const QList<TrustCircle>& conflicting) const;

    [[nodiscard]] QList<TrustCircle> circles() const;
    /// With the own identity as its first member, when there is one. Throws what the store throws.
    [[nodiscard]] QCoro::Task<TrustCircle> createCircle(QString name);
    /// Adds the peer and moves to `done`. Throws what the store throws, and stays in `confirm`.
    [[nodiscard]] QCoro::Task<ExchangeOutcome> addPeerTo(TrustCircle circle);
    /// Puts the peer's keys in place of the stored ones and moves to `done`. None, with the replace
    /// error set, when that failed or changed nothing.
    [[nodiscard]] QCoro::Task<std::optional<ExchangeOutcome>> replacePeerKeys();
    /// Adds the peer that was verified: replaces its keys where circles know it by others, if
    /// asked to; else adds it to the only circle, to the one picked of several, or to a new one
    /// when there is none.
    [[nodiscard]] QCoro::Task<AddPeerResult> addPeer(AddPeerQuestions questions);

signals:
    void changed();

private:
    [[nodiscard]] QCoro::Task<AddPeerResult> replaceKeysIfAsked(AddPeerQuestions questions,
                                                                QList<TrustCircle> conflicting);
    /// None when a question was dismissed. Throws what the store throws.
    [[nodiscard]] QCoro::Task<std::optional<TrustCircle>> chooseCircle(AddPeerQuestions questions);
    void finish(ExchangeOutcome outcome);

    IdentityService& _identity;
    TrustCircleService& _circles;
    const Clock& _clock;

    ExchangeMode _mode = ExchangeMode::showQr;
    QString _code;
    bool _codeError = false;
    bool _replaceError = false;
    std::optional<TrustMember> _peer;
    std::optional<ExchangeOutcome> _outcome;
    bool _copied = false;
};

} // namespace orvel
