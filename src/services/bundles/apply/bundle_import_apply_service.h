#pragma once

#include "models/identity/device_identity.h"
#include "models/passages/custom_passage.h"
#include "platform/audio/ffmpeg.h"
#include "services/bundles/bundle_import_result.h"
#include "utils/turn_queue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

namespace orvel {

class OrvelAppState;
class PreferenceStore;

/// What applying a bundle did, as the Share screen reports it.
struct BundleImportApplyResult {
    /// Also takes that merged into a local take with their id.
    int added = 0;
    int updated = 0;
    int unchanged = 0;
    /// Comments that were new here.
    int commentsImported = 0;
    /// Comments whose take is not in the project.
    int commentsSkipped = 0;
    /// The length of the stored take that each bundle take, by its id, was imported into.
    QHash<QString, qint64> storedDurationsMs;

    bool operator==(const BundleImportApplyResult&) const = default;
};

/// Whether a signer is a member of a trust circle, by fingerprint, signing key and exchange key.
/// None when it cannot tell.
using SignerTrustTest = std::function<std::optional<bool>(
    const QString& fingerprint, const QString& signingKey, const QString& exchangeKey)>;

/// Gives the window a turn after every few milliseconds of records that an apply puts: a project
/// of a whole Bible brings tens of thousands. The apply must hold back only its own writes, so that
/// what the user saves in those turns is saved at once.
class RecordPacer {
public:
    explicit RecordPacer(const OrvelAppState& state) : _state(state) {}

    /// Awaited before each record that goes into the project. Throws `BundleException` once the
    /// user has deleted the project in a turn.
    [[nodiscard]] QCoro::Task<> next(QString projectId);
    /// Awaited before each step of other work that the window waits for, as many such steps
    /// are.
    [[nodiscard]] QCoro::Task<> nextStep();
    /// A turn now, as the one before the batch ends, which must write all of it in one.
    [[nodiscard]] QCoro::Task<> turn(QString projectId);
    void throwIfProjectGone(const QString& projectId) const;

private:
    const OrvelAppState& _state;
    QElapsedTimer _sinceTurn;
};

/// Takes a bundle that was read, checked and extracted into the app state: the project, the
/// sender's name, the takes under the author that the signature proves, their comments and images,
/// passages, and key terms with their audio. What nothing adopted is deleted at the end. Applies
/// run one at a time, on the interface thread; conversions of audio run in FFmpeg.
class BundleImportApplyService : public QObject {
public:
    BundleImportApplyService(OrvelAppState& state, PreferenceStore& preferences, Ffmpeg ffmpeg);

    /// Changes made before a failure stay; the unadopted files are swept either way.
    [[nodiscard]] QCoro::Task<BundleImportApplyResult>
    applyImportResult(BundleImportResult result, std::optional<DeviceIdentity> identity,
                      SignerTrustTest signerIsTrustedMember = {});

    /// Adds the received passages to the project's, or puts them in the place of those with their
    /// ids, and counts their takes towards progress as they say.
    static void storeCustomPassages(OrvelAppState& state, PreferenceStore& preferences,
                                    const QString& projectId, const QList<CustomPassage>& passages);

    /// Deletes every file of the sets that no record references, then the folders that it left
    /// empty, and their parents once. Failures are ignored.
    [[nodiscard]] static QCoro::Task<> sweepExtractedImportFiles(OrvelAppState& state,
                                                                 QSet<QString> audioPaths,
                                                                 QSet<QString> imagePaths);

private:
    class Apply;

    OrvelAppState& _state;
    PreferenceStore& _preferences;
    Ffmpeg _ffmpeg;
    TurnQueue _applies;
};

} // namespace orvel
