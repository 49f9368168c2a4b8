/*
 * Holds this install's fingerprint and the names of authors by fingerprint. The names are stored
 * together as one JSON object, which `load` reads and an accepted addition writes anew, while the
 * local fingerprint is set from outside and kept in memory. Entries that are not names ride along
 * from `load` into the next save, and a stored value that is no object at all stops saving until
 * `clear`.
 */
#include "providers/identities/identity_store.h"

#include "models/identity/device_identity.h"
#include "providers/store/store_core.h"
#include "providers/store/stored_value.h"
#include "utils/json.h"
#include "utils/json_codec.h"
#include "utils/literals.h"
#include "utils/text.h"

#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(identityLog, "orvel.state")

const auto knownIdentitiesKey = u"known_identities"_s;
constexpr qsizetype shownFingerprintLength = 12;

/// A name is learnt from other installs, which choose it as this one does: one longer than any of
/// them could choose is damaged, and would be stored, sent on and laid out wherever it is shown.
QString learntName(const QString& name) {
    return truncateText(name, longestDisplayName);
}

} // namespace

AuthorColor authorColor(const QString& fingerprint) {
    if (fingerprint.isEmpty()) {
        return AuthorColor::grey;
    }
    // The remainder by grey's own value, 8, is 0 to 7, so an author never gets grey: a checksum of
    // 20 gives 4, indigo. Moving or adding a swatch before grey would recolour authors.
    return static_cast<AuthorColor>(qChecksum(fingerprint.toUtf8()) %
                                    static_cast<int>(AuthorColor::grey));
}

IdentityStore::IdentityStore(StoreCore& core) : _core(core) {}

void IdentityStore::load() {
    const auto text = storedValue<QString>(_core, knownIdentitiesKey);
    if (!text) {
        return;
    }
    const auto stored = tryParseJson(QStringView(*text));
    if (!stored || !stored->is_object()) {
        qCWarning(identityLog) << "Keeping the unreadable names of known identities";
        // From here on names are learnt in memory only, as `saveKnownIdentities` skips the write
        // and the stored text stays as it is.
        _unreadable = true;
        return;
    }
    Json unread = Json::object();
    for (const auto& [fingerprint, name] : jsonMembers(*stored)) {
        if (name.is_string()) {
            _names.insert(QString::fromStdString(fingerprint), decodeJson<QString>(name));
        } else {
            unread[fingerprint] = name;
        }
    }
    _unreadEntries = UnknownFields(std::move(unread));
}

void IdentityStore::clear() {
    _localFingerprint.clear();
    _names.clear();
    _unreadEntries = {};
    _unreadable = false;
}

void IdentityStore::setLocalFingerprint(const QString& fingerprint) {
    if (fingerprint != _localFingerprint) {
        _localFingerprint = fingerprint;
        _core.notify(Topic::identities);
        emit localFingerprintChanged();
    }
}

bool IdentityStore::isLocal(const QString& fingerprint) const {
    return !fingerprint.isEmpty() && fingerprint == _localFingerprint;
}

void IdentityStore::addKnownIdentity(const QString& fingerprint, const QString& name) {
    const QString learnt = learntName(name);
    // Compared after shortening, so the same overlong name arriving again causes no second save. A
    // new name replaces the old one here, unlike in `mergeKnownIdentities`.
    if (!fingerprint.isEmpty() && !learnt.isEmpty() && _names.value(fingerprint) != learnt) {
        _names.insert(fingerprint, learnt);
        saveKnownIdentities();
    }
}

void IdentityStore::mergeKnownIdentities(const Names& identities) {
    bool added = false;
    for (const auto& [fingerprint, name] : identities) {
        if (!fingerprint.isEmpty() && !name.isEmpty() && _names.value(fingerprint).isEmpty()) {
            _names.insert(fingerprint, learntName(name));
            added = true;
        }
    }
    // One save covers the whole batch.
    if (added) {
        saveKnownIdentities();
    }
}

QString IdentityStore::resolveDisplayName(const QString& fingerprint) const {
    if (fingerprint.isEmpty()) {
        return {};
    }
    return _names.value(fingerprint, truncateText(fingerprint, shownFingerprintLength));
}

void IdentityStore::saveKnownIdentities() {
    if (!_unreadable) {
        Json stored = encodeJson(_names);
        for (const auto& [fingerprint, entry] : jsonMembers(_unreadEntries.json())) {
            // A name learnt since for the same fingerprint wins over the unread entry, which is
            // then left out of what is stored.
            if (!_names.contains(QString::fromStdString(fingerprint))) {
                stored[fingerprint] = entry;
            }
        }
        saveJson(_core, knownIdentitiesKey, stored);
    }
    // Sent even when nothing was written, as the names in memory have changed.
    _core.notify(Topic::identities);
}

} // namespace orvel
