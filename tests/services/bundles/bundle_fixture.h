#pragma once

#include "services/bundles/bundle_service.h"
#include "support/manual_clock.h"
#include "support/platform/folder_snapshot.h"
#include "support/platform/temp_profile.h"

#include <QTemporaryDir>

namespace orvel::test {

/// An install with an identity and a project whose takes have audio files.
struct Sender {
    explicit Sender(const QString& name);

    [[nodiscard]] BundleRecipient asRecipient() const;

    DeviceIdentity identity;
    SigningKeyPair signing;
    ExchangeKeyPair exchange;
};

/// A profile, a clock and a bundle service, with a folder for the test's own files.
class BundleFixture {
public:
    BundleFixture();

    [[nodiscard]] QString path(const QString& relative) const { return _files.filePath(relative); }
    /// A take of the project with an audio file of `bytes`.
    TranslationRecording addTake(const QString& id, const QByteArray& bytes);
    [[nodiscard]] BundleExportRequest request(BundleType type, SecurityLevel level) const;
    [[nodiscard]] BundleExportOptions signedBy(const Sender& sender) const;
    /// Signed by `sender` and sealed for `recipient` alone.
    [[nodiscard]] BundleExportOptions sealed(const Sender& sender, const Sender& recipient) const;

    [[nodiscard]] QString exportBundle(BundleExportRequest request, BundleExportOptions options);
    [[nodiscard]] BundleImportResult importBundle(const QString& bundle, const QString& folder);

    /// A new folder below the support folder, as the import road chooses.
    [[nodiscard]] QString freshImportFolder();

    TempProfile profile;
    ManualClock clock;
    BundleService service{profile.folders(), clock};
    Project project;
    QList<TranslationRecording> takes;
    QHash<QString, QString> files;

private:
    QTemporaryDir _files;
    int _imports = 0;
};

/// A refine bundle of the project "Mark" with the takes "take_0", "take_1", ... whose audio lies at
/// `paths`, for tests whose takes lie where another process finds them too.
[[nodiscard]] BundleExportRequest requestForTakeFiles(const QStringList& paths,
                                                      SecurityLevel level);

/// The entries of an archive, in order.
[[nodiscard]] QList<std::pair<QString, QByteArray>> readArchive(const QString& path);
/// Writes the entries as a stored archive.
void writeArchive(const QString& path, const QList<std::pair<QString, QByteArray>>& entries);

} // namespace orvel::test
