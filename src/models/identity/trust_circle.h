#pragma once

#include "utils/json_fwd.h"
#include "utils/timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvel {

/// Carried with a member and stored; nothing here decides by it.
enum class TrustRole { translator, refiner, consultant, admin };

[[nodiscard]] QString codeOf(TrustRole role);
/// The role whose code is exactly `code`, else `translator`.
[[nodiscard]] TrustRole trustRoleFromCode(QStringView code);

/// A peer whose public keys the user received and checked by their fingerprint words. Keys are
/// standard base64. The fingerprint identifies the member: two members are equal when their
/// fingerprints are.
struct TrustMember {
    QString displayName;
    QString publicSigningKey;
    QString publicExchangeKey;
    QString fingerprint;
    TrustRole role = TrustRole::translator;
    /// Local time.
    Timestamp addedAt;

    [[nodiscard]] Json toJson() const;
    /// `now` stands in for a missing or unreadable time. Throws `JsonError` for a wrong type.
    [[nodiscard]] static TrustMember fromJson(const Json& json, Timestamp now);

    /// For logs.
    [[nodiscard]] QString toString() const;

    bool operator==(const TrustMember& other) const { return fingerprint == other.fingerprint; }
};

/// A named group of peers, the audience of an encrypted bundle. Two circles are equal when their
/// ids are.
struct TrustCircle {
    QString id;
    QString name;
    /// Oldest first.
    QList<TrustMember> members;
    /// Local time.
    Timestamp createdAt;

    [[nodiscard]] qsizetype memberCount() const { return members.size(); }
    [[nodiscard]] bool hasMember(const QString& fingerprint) const;
    [[nodiscard]] TrustCircle withMembers(QList<TrustMember> newMembers) const;

    [[nodiscard]] Json toJson() const;
    /// Throws `JsonError` for a wrong type.
    [[nodiscard]] static TrustCircle fromJson(const Json& json, Timestamp now);

    /// For logs.
    [[nodiscard]] QString toString() const;

    bool operator==(const TrustCircle& other) const { return id == other.id; }
};

/// The stored form of a list of circles: a compact JSON array.
[[nodiscard]] QString encodeTrustCircles(const QList<TrustCircle>& circles);
/// None for text that is not such an array, or that holds a value of a wrong type anywhere.
[[nodiscard]] std::optional<QList<TrustCircle>> decodeTrustCircles(const QString& text,
                                                                   Timestamp now);

/// The id of a new circle: the lower-cased name with every code unit other than "a" to "z" and "0"
/// to "9" turned into "_", then "_" and the milliseconds of `now`.
[[nodiscard]] QString trustCircleIdFor(const QString& name, Timestamp now);

/// The circles' names, in their order.
[[nodiscard]] QStringList trustCircleNames(const QList<TrustCircle>& circles);

/// Whether two members hold the same keys.
[[nodiscard]] bool sameTrustKeys(const TrustMember& a, const TrustMember& b);
/// Whether an offered member is a stored one with other keys: under the same fingerprint, or with
/// the same signing key under the words of another language, which name the same person.
[[nodiscard]] bool trustKeysConflict(const TrustMember& stored, const TrustMember& offered);

} // namespace orvel
