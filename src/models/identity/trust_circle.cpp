/*
 * Keeps circles of members as values, stores a list of them as JSON text, and compares members by
 * fingerprint and keys. Keys stay base64 text throughout, so key comparisons are plain text
 * comparisons. Reading is all or nothing: a `JsonError` from one member passes up through its
 * circle, and `decodeTrustCircles` then gives none for the entire text.
 */
#include "models/identity/trust_circle.h"

#include "utils/enum_codes.h"
#include "utils/json.h"
#include "utils/json_record.h"
#include "utils/literals.h"

namespace orvel {
namespace {

// These codes are stored in JSON. If one were renamed, members saved under the old code would read
// back as translator.
constexpr auto roleCodes = enumCodes<TrustRole>(u"translator", u"refiner", u"consultant", u"admin");

// A missing or unreadable time becomes `now`, so a bad date alone does not fail the record.
Timestamp readTime(const JsonReader& reader, JsonReader::Key key, Timestamp now) {
    return reader.timeIfValid(key).value_or(now).toLocal();
}

} // namespace

QString codeOf(TrustRole role) {
    return roleCodes.codeOf(role);
}

TrustRole trustRoleFromCode(QStringView code) {
    // An unknown code takes the translator role instead of failing the read.
    return roleCodes.find(code).value_or(TrustRole::translator);
}

Json TrustMember::toJson() const {
    return JsonWriter()
        .set("displayName", displayName)
        .set("publicSigningKey", publicSigningKey)
        .set("publicExchangeKey", publicExchangeKey)
        .set("fingerprint", fingerprint)
        .set("role", codeOf(role))
        .set("addedAt", addedAt.toLocal())
        .take();
}

TrustMember TrustMember::fromJson(const Json& json, Timestamp now) {
    const JsonReader reader(json);
    return {
        .displayName = reader.get<QString>("displayName"),
        .publicSigningKey = reader.get<QString>("publicSigningKey"),
        .publicExchangeKey = reader.get<QString>("publicExchangeKey"),
        .fingerprint = reader.get<QString>("fingerprint"),
        .role = trustRoleFromCode(reader.get<QString>("role")),
        .addedAt = readTime(reader, "addedAt", now),
    };
}

QString TrustMember::toString() const {
    return u"TrustMember(%1, %2, %3)"_s.arg(displayName, fingerprint, codeOf(role));
}

// Looks at the fingerprint only; whether the keys agree as well is for `trustKeysConflict` to say.
bool TrustCircle::hasMember(const QString& fingerprint) const {
    return std::ranges::any_of(
        members, [&](const TrustMember& member) { return member.fingerprint == fingerprint; });
}

// Gives a new circle with the same id, name and creation time, and leaves this one unchanged.
TrustCircle TrustCircle::withMembers(QList<TrustMember> newMembers) const {
    return {.id = id, .name = name, .members = std::move(newMembers), .createdAt = createdAt};
}

Json TrustCircle::toJson() const {
    return JsonWriter()
        .set("id", id)
        .set("name", name)
        .set("members", members)
        .set("createdAt", createdAt.toLocal())
        .take();
}

TrustCircle TrustCircle::fromJson(const Json& json, Timestamp now) {
    const JsonReader reader(json);
    QList<TrustMember> members;
    for (const Json& member : jsonItems(reader.array("members"))) {
        members.append(TrustMember::fromJson(member, now));
    }
    return {
        .id = reader.get<QString>("id"),
        .name = reader.get<QString>("name"),
        .members = std::move(members),
        .createdAt = readTime(reader, "createdAt", now),
    };
}

QString TrustCircle::toString() const {
    return u"TrustCircle(%1, %2 members)"_s.arg(name).arg(memberCount());
}

// The counterpart of `decodeTrustCircles`; an empty list is written as an array too, so it reads
// back as an empty list and not as none.
QString encodeTrustCircles(const QList<TrustCircle>& circles) {
    return toJsonText(encodeJson(circles));
}

std::optional<QList<TrustCircle>> decodeTrustCircles(const QString& text, Timestamp now) {
    const auto json = tryParseJson(text);
    // None means unreadable text, which callers can tell from "[]", a valid list without circles.
    if (!json || !json->is_array()) {
        return std::nullopt;
    }
    try {
        QList<TrustCircle> circles;
        for (const Json& circle : jsonItems(*json)) {
            circles.append(TrustCircle::fromJson(circle, now));
        }
        return circles;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// "Team A" at 1700000000000 ms becomes "team_a_1700000000000". Lowercasing comes first, as
// capitals would otherwise turn into underscores. A name in another script is reduced to
// underscores, and "a b" and "a-b" come out alike, so the time is what keeps such ids apart; two
// made in the same millisecond would be equal.
QString trustCircleIdFor(const QString& name, Timestamp now) {
    QString id = name.toLower();
    for (QChar& unit : id) {
        const bool letter = unit >= u'a' && unit <= u'z';
        const bool digit = unit >= u'0' && unit <= u'9';
        if (!letter && !digit) {
            unit = u'_';
        }
    }
    return id + u'_' + QString::number(now.millisecondsSinceEpoch());
}

QStringList trustCircleNames(const QList<TrustCircle>& circles) {
    QStringList names;
    names.reserve(circles.size());
    for (const TrustCircle& circle : circles) {
        names.append(circle.name);
    }
    return names;
}

// Both keys must match as text, so one key in two base64 spellings counts as two.
bool sameTrustKeys(const TrustMember& a, const TrustMember& b) {
    return a.publicSigningKey == b.publicSigningKey && a.publicExchangeKey == b.publicExchangeKey;
}

// A conflict is one person with differing keys: the same fingerprint with another signing key, or
// the same signing key with another exchange key. Members who share neither fingerprint nor
// signing key are different people and do not conflict, even if their exchange keys are equal.
bool trustKeysConflict(const TrustMember& stored, const TrustMember& offered) {
    const bool samePerson = stored.fingerprint == offered.fingerprint ||
                            stored.publicSigningKey == offered.publicSigningKey;
    return samePerson && !sameTrustKeys(stored, offered);
}

} // namespace orvel
