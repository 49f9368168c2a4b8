#pragma once

#include "models/identity/recovery_payload.h"
#include "models/identity/trust_circle.h"
#include "services/backup/records/recovery_package_project_entry.h"
#include "services/bundles/bundle_import_result.h"
#include "utils/ordered_map.h"

#include <stdexcept>

// The records of a recovery package: what its "index.json" says, what reading it gives, and the
// people that travel with it.

namespace orvel {

/// Work on a recovery package failed. Its text is the message and, when one is wrapped, " (" and
/// the wrapped error's text ")".
class RecoveryPackageException : public std::runtime_error {
public:
    explicit RecoveryPackageException(const QString& message, const QString& cause = {});

    [[nodiscard]] const QString& message() const { return _message; }
    /// Empty when nothing is wrapped.
    [[nodiscard]] const QString& cause() const { return _cause; }

private:
    QString _message;
    QString _cause;
};

/// Who exported a package.
struct RecoveryPackageIdentityInfo {
    QString displayName;
    /// The three fingerprint words.
    QString fingerprint;
    QString fingerprintLanguage = QStringLiteral("en");

    [[nodiscard]] Json toJson() const;
    /// Missing texts read as empty, a missing language as "en". Throws `JsonError` for a wrong
    /// type.
    [[nodiscard]] static RecoveryPackageIdentityInfo fromJson(const Json& json);

    bool operator==(const RecoveryPackageIdentityInfo&) const = default;
};

/// "index.json": what a package holds, in export order.
struct RecoveryPackageIndex {
    qint64 version = 1;
    /// Local time, written without a zone.
    Timestamp createdAt;
    RecoveryPackageIdentityInfo identity;
    QList<RecoveryPackageProjectEntry> projects;

    [[nodiscard]] Json toJson() const;
    /// `now` stands in for a missing or unreadable creation time. Throws `JsonError` when a
    /// project is not an object or a value has a wrong type.
    [[nodiscard]] static RecoveryPackageIndex fromJson(const Json& json, Timestamp now);

    bool operator==(const RecoveryPackageIndex&) const = default;
};

/// The trust circles and the names of known identities, as a package carries them.
struct RecoveryCollaborators {
    QList<TrustCircle> circles;
    /// Fingerprint to display name.
    OrderedMap<QString, QString> knownIdentities;

    [[nodiscard]] Json toJson() const;
    /// Circles that are not objects are skipped, and names that are not non-empty texts dropped.
    /// None for a value that is not an object or a circle that cannot be read.
    [[nodiscard]] static std::optional<RecoveryCollaborators> tryParse(const Json& json,
                                                                       Timestamp now);

    bool operator==(const RecoveryCollaborators&) const = default;
};

/// What inspecting a package gives. The payload is secret.
struct RecoveryPackageContents {
    RecoveryPayload payload;
    RecoveryPackageIndex index;
};

/// One project of a package, decrypted and extracted into a folder of its own.
struct RecoveredImportExtract {
    BundleImportResult result;
    QString directory;
    /// The folder held no file before this import, so a failure may delete it.
    bool createdByImport = false;
};

struct RecoveryPackageImportResult {
    RecoveryPackageContents contents;
    /// In index order.
    QList<RecoveredImportExtract> extracts;
};

/// The file name of a package of `projectCount` projects exported at `now`, such as
/// "orvel_backup_2-projects_2026-03-07_1405Z.orvel-backup".
[[nodiscard]] QString recoveryPackageFileName(qsizetype projectCount, Timestamp now);

} // namespace orvel
