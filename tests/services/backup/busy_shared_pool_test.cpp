// Painting hands large fills to the shared pool and waits for them: what a backup and a recovery
// package do with every file of a large project is done beside that pool.

#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/backup/payload_store.h"
#include "services/backup/project_backup.h"
#include "services/backup/recovery_package_export.h"
#include "services/backup/recovery_package_service.h"
#include "services/security/identity_service.h"
#include "support/busy_pool.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/state/recovery_sources.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

// Takes one project with one recording through the whole way: snapshot, export to a package,
// inspection and import. Each await would hang or time out if its step needed a thread of the
// shared pool.
TEST(BusySharedPool, HoldsUpNeitherABackupNorARecoveryPackage) {
    test::TestInstall install;
    test::ScriptedSecureStore secrets;
    IdentityService identity{secrets, install.clock()};
    const DeviceIdentity self = await(identity.createIdentity(u"Amina"_s, u"en"_s));
    Project project = test::makeProject(u"p1"_s);
    project.creatorFingerprint = self.fingerprint;
    install->projects().createProject(project);
    TranslationRecording take = test::makeTake(u"rec_1"_s, u"passage-1"_s, project.id);
    take.filePath = test::makeFile(install.supportPath(u"files/rec_1.m4a"_s), "audio of p1");
    install.addTake(take);
    RecoveryPackageService packages{install.folders(), install.clock()};
    const RecoveryExportSources sources = test::recoverySourcesOf(install, identity, secrets);

    // Made after the setup and kept to the end of the test, so that every step below runs while
    // the pool is occupied. Moved into a narrower scope, it would leave the later steps untested.
    const test::BusyPool busy;
    const auto snapshot = await(collectProjectSnapshot(
        project, cloudBackupAccessorsOf(install.state(), install.preferences())));
    EXPECT_EQ(snapshot.recordingFiles.value(take.id), take.filePath);
    const auto package = await(exportRecoveryPackageOfAllProjects(packages, sources, {}));
    ASSERT_TRUE(package);
    const RecoveryPackageContents contents = await(packages.inspectPackage(package->path));
    ASSERT_EQ(contents.index.projects.size(), 1);
    // The package is opened with the keys of the identity that made it, so export and import can
    // be checked on one install.
    const auto keys = await(identity.getExchangeKeyPair());
    const RecoveryPackageImportResult recovered =
        await(packages.importSelectedProjects(package->path, {project.id}, keys, self));
    ASSERT_EQ(recovered.extracts.size(), 1);
    // Comparing the bytes, not just the presence of a file, shows that the audio came through both
    // packing and unpacking whole.
    EXPECT_EQ(readFile(recovered.extracts[0].result.audioFiles.value(take.id)), "audio of p1");
}

// Covers saving, checking and loading, the three payload steps around an upload, with the pool
// occupied throughout.
TEST(BusySharedPool, HoldsUpNoPayloadOfAnUpload) {
    test::TempProfile profile;
    ManagedCloudBackupPayloadFileStore payloads(profile.supportPath());
    const QByteArray bytes(1 << 20, 'p');
    // Hash and size are taken from the same bytes that are saved, 1048576 of them, so
    // verifyPayload has a true entry to hold the file against.
    const CloudBackupUploadQueueEntry entry{
        .id = u"entry"_s, .objectSha256 = sha256Hex(bytes), .objectSizeBytes = bytes.size()};

    const test::BusyPool busy;
    await(payloads.savePayload(bytes, entry));
    await(payloads.verifyPayload(entry));
    EXPECT_EQ(await(payloads.loadPayload(entry)), bytes);
}

} // namespace
} // namespace orvel
