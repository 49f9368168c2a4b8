#pragma once

#include "utils/json_fwd.h"
#include "utils/ordered_map.h"

#include <QObject>

namespace orvel {

class StoreCore;

/// The swatches that tell authors apart. Grey is for work without an author.
enum class AuthorColor { blue, teal, deepPurple, pink, indigo, cyan, deepOrange, brown, grey };

/// Follows from the fingerprint alone, so an author has one colour on every install.
[[nodiscard]] AuthorColor authorColor(const QString& fingerprint);

/// Who this install is, and the names of the authors that it has met.
class IdentityStore : public QObject {
    Q_OBJECT

public:
    using Names = OrderedMap<QString, QString>;

    explicit IdentityStore(StoreCore& core);

    void load();
    void clear();

    /// Empty while the install has no identity.
    [[nodiscard]] const QString& localFingerprint() const { return _localFingerprint; }
    void setLocalFingerprint(const QString& fingerprint);
    /// False for an empty fingerprint, even while the local one is empty too.
    [[nodiscard]] bool isLocal(const QString& fingerprint) const;

    [[nodiscard]] const Names& knownIdentities() const { return _names; }
    void addKnownIdentity(const QString& fingerprint, const QString& name);
    /// Takes names only for the fingerprints that have none yet.
    void mergeKnownIdentities(const Names& identities);

    /// The author's name, or else the start of the fingerprint.
    [[nodiscard]] QString resolveDisplayName(const QString& fingerprint) const;

signals:
    void localFingerprintChanged();

private:
    void saveKnownIdentities();

    StoreCore& _core;
    QString _localFingerprint;
    Names _names;
    /// Stored entries that are not a name, written back as they were.
    UnknownFields _unreadEntries;
    /// The stored names are no JSON object. They are left as they are, and nothing is saved.
    bool _unreadable = false;
};

} // namespace orvel
