/*
 * Exports real packages to a temporary profile and checks their contents, names and permissions,
 * what is refused, and what stays on disk after a failure or a kill. Later tests need no package:
 * they hand made-up import results to the functions that apply extracts and restore cloud backup
 * states. The file also replaces the system's fsync for the whole test program, recording each
 * synced path in a shared list, which is how one test learns where an export writes before the
 * package has its final name. Time comes from a manual clock while files carry real modification
 * times, so tests about age must first line up the two.
 */
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_limits.h"

#include "models/identity/trust_recipients.h"
#include "providers/orvel_app_state.h"
#include "services/backup/backup_state_service.h"
#include "services/bundles/bundle_exception.h"
#include "services/bundles/bundle_service.h"
#include "services/file_delivery/export_cleanup.h"
#include "services/security/identity_service.h"
#include "support/content/lying_zip.h"
#include "support/json/zero_list.h"
#include "support/manual_clock.h"
#include "support/platform/scripted_secure_store.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/security/keyed_install.h"
#include "support/thread_clock.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <gtest/gtest.h>

#include <mutex>
#include <sys/syscall.h>
#include <unistd.h>

#include "services/backup/recovery_package_fixture.h"

namespace {

// Guards the list below, since a sync may come from a thread other than the test's.
std::mutex syncedLock;
/// The files made durable, as the system names their handles: where the export wrote them.
QStringList synced;

} // namespace

// Stands in for the system's call, to learn where the export writes what a kill would leave.
extern "C" int fsync(int handle) {
    // Resolved at the moment of the sync, so it gives the name the file has then, not one it is
    // renamed to later.
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(handle));
    {
        // Held only for the append, so the slow disk sync does not make other threads wait.
        const std::scoped_lock lock(syncedLock);
        synced.append(path);
    }
    // Goes to the kernel directly, because calling fsync here would call this function again. The
    // sync still happens, and its result reaches the caller.
    return static_cast<int>(::syscall(SYS_fsync, handle));
}

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::Entries;
using test::readEntries;

// Three projects cover the cases of the index: "a" has no creator, "b" is owned and enrolled, and
// "c" has no audio and a blank organisation. The package is then read three ways: as raw entries,
// through inspection and by import.
TEST(RecoveryPackage, HoldsTheIdentityAndSealedProjectsInItsOrder) {
    test::PackageInstall install;
    CloudBackupState enrolled{.projectId = u"backup-b"_s,
                              .orgId = u"org"_s,
                              .creatorFingerprint = install.identity.fingerprint,
                              .enabled = true,
                              .pendingUploadCount = 3,
                              .lastError = u"Managed backup upload failed"_s};
    RecoveryPackageProjectExport a = install.project(u"a"_s);
    // With no creator recorded, the project must not count as owned by this identity, as checked
    // in the index below.
    a.project.creatorFingerprint.clear();
    RecoveryPackageProjectExport b = install.project(u"b"_s);
    b.cloudBackupState = enrolled;
    RecoveryPackageProjectExport c = install.project(u"c"_s, false);
    c.cloudBackupState = enrolled.copyWith({});
    // An organisation of spaces only must count as none, so the state is left out of the index.
    c.cloudBackupState->orgId = u"   "_s;

    // Must come before the export, which takes a copy of the collaborators.
    install.collaborators.knownIdentities.insert(u"peer-words-here"_s, u"Bola"_s);
    const QString path = install.exportPackage({a, b, c});
    // The name carries the number of projects and the install's clock time, not the real time.
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(u"orvel_backup_3-projects_2025-03-01_0815Z"))
        << path.toStdString();
    EXPECT_EQ(QFileInfo(path).path(), install.profile.folders().orvelTempDirectory());
    // The seeds are in it.
    EXPECT_EQ(QFile::permissions(path) &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());

    const Entries entries = readEntries(path);
    QStringList names;
    for (const auto& entry : entries) {
        names.append(entry.first);
    }
    // The order is part of the check: the payload comes first, projects follow in the order they
    // were handed over, and the index is last.
    EXPECT_EQ(names, (QStringList{u"recovery.bin"_s, u"projects/a.orvel"_s, u"projects/b.orvel"_s,
                                  u"projects/c.orvel"_s, u"collaborators.enc"_s, u"index.json"_s}));
    EXPECT_EQ(RecoveryPayload::fromBytes(entries.first().second), install.payload);

    const Json index = test::indexOf(entries);
    EXPECT_EQ(index["version"], 1);
    // The time in the index has no Z, unlike the one in the file name.
    EXPECT_FALSE(index["createdAt"].get<QString>().endsWith(u'Z'));
    EXPECT_EQ(index["identity"]["fingerprint"].get<QString>(), install.identity.fingerprint);
    const Json& projects = index["projects"];
    EXPECT_EQ(projects[0]["creatorFingerprint"], "");
    EXPECT_EQ(projects[0]["ownedByCurrentIdentity"], false);
    EXPECT_FALSE(projects[0].contains("cloudBackupState"));
    EXPECT_EQ(projects[1]["ownedByCurrentIdentity"], true);
    EXPECT_EQ(projects[1]["bundleFilename"], "projects/b.orvel");
    // The state went in with 3 pending uploads and an error. Both are reset, since they describe
    // the exporting install's queue.
    EXPECT_EQ(projects[1]["cloudBackupState"]["pendingUploadCount"], 0);
    EXPECT_EQ(projects[1]["cloudBackupState"]["lastError"], "");
    EXPECT_FALSE(projects[2].contains("cloudBackupState"));

    // Inspection needs only the path and already yields the payload, whereas the collaborators
    // below need the exchange keys and the identity.
    const RecoveryPackageContents contents = test::await(install.packages.inspectPackage(path));
    EXPECT_EQ(contents.payload, install.payload);
    ASSERT_EQ(contents.index.projects.size(), 3);
    EXPECT_EQ(contents.index.projects[1].cloudBackupState->projectId, u"backup-b");

    const auto people = test::await(
        install.packages.readCollaboratorSnapshot(path, install.exchange, install.identity));
    ASSERT_TRUE(people);
    EXPECT_EQ(people->knownIdentities, install.collaborators.knownIdentities);

    // A take whose audio is gone has nothing to bring back.
    const RecoveryPackageImportResult imported = install.importSelected(path, {u"c"_s, u"b"_s});
    // The request named "c" before "b", yet the extracts follow the package's order, so "b" is
    // first. Project "a" was not chosen and does not appear.
    ASSERT_EQ(imported.extracts.size(), 2);
    EXPECT_EQ(imported.extracts[0].result.manifest.recordings.size(), 1);
    EXPECT_EQ(readFile(imported.extracts[0].result.audioFiles.value(u"rec_b"_s)), "audio of b");
    EXPECT_TRUE(imported.extracts[1].result.audioFiles.isEmpty());
    EXPECT_EQ(imported.extracts[0].directory, install.recoveredFolder(u"b"_s));
    // Marks a folder that the import made itself, which allows it to be deleted if applying the
    // results fails.
    EXPECT_TRUE(imported.extracts[0].createdByImport);
    // The working files of the import and of the collaborator snapshot must be gone once the calls
    // return.
    EXPECT_TRUE(QDir(install.profile.folders().orvelTempDirectory())
                    .entryList({u"recovery-import-*"_s, u"collaborators-*"_s}, QDir::Files)
                    .isEmpty());
}

// The clock stands still between the first three exports, so they want the same name and only the
// suffix can tell them apart.
TEST(RecoveryPackage, TakesANewNameBesideAPackageThatMayStillBeInUse) {
    test::PackageInstall install;
    const QString first = install.exportPackage({install.project(u"a"_s)});
    const QString second = install.exportPackage({install.project(u"a"_s)});
    const QString third = install.exportPackage({install.project(u"a"_s)});
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(u"orvel_backup_1-project_"));
    // The extension ".orvel-backup" has 13 characters; cutting it off puts the number before the
    // extension.
    EXPECT_EQ(second, first.chopped(13) + u"-2.orvel-backup"_s);
    EXPECT_EQ(third, first.chopped(13) + u"-3.orvel-backup"_s);

    // Once it is older than a hand-off may take, it is written over.
    install.clock.set(Timestamp::fromDateTime(QFileInfo(first).lastModified()) + 5h);
    // The moved clock gives a new base name, so an old file has to be planted under exactly that
    // name.
    const QString name = recoveryPackageFileName(1, install.clock.now());
    const QString stale =
        test::makeFile(QDir(install.profile.folders().orvelTempDirectory()).filePath(name), "old");
    // The planted file was written just now. Setting its time back to that of the first package
    // makes it 5 hours old by the install's clock, and the export must reuse its path without a
    // suffix.
    QFile(stale).setFileTime(QFileInfo(first).lastModified(), QFileDevice::FileModificationTime);
    EXPECT_EQ(install.exportPackage({install.project(u"a"_s)}), stale);
}

// Learns from the recorded syncs where an export keeps its unfinished files, puts cut-off ones
// back at those paths, and runs both startup sweeps. The finished package must survive them.
TEST(RecoveryPackage, WhatAKillLeftOfAnExportIsGoneAfterTheNextStart) {
    test::PackageInstall install;
    {
        const std::scoped_lock lock(syncedLock);
        // Other tests in the same program sync files too, and their paths must not be found here.
        synced.clear();
    }
    const QString package = install.exportPackage({install.project(u"a"_s)});
    QStringList written;
    for (const QString& prefix : {u"collaborators"_s, u"orvel_backup_"_s}) {
        // Held while the iterator into the list is in use; an append from another thread could
        // invalidate it.
        const std::scoped_lock lock(syncedLock);
        const auto found = std::ranges::find_if(synced, [&](const QString& path) {
            return QFileInfo(path).fileName().startsWith(prefix);
        });
        // Stops the test when nothing matches, since the next statement would otherwise read past
        // the end.
        ASSERT_NE(found, synced.end()) << prefix.toStdString();
        written.append(*found);
    }
    // The package, which holds the seeds, is written elsewhere and takes its name once whole.
    EXPECT_NE(written[1], package);
    for (const QString& path : written) {
        // A successful export must clean up after itself, which also proves that what the sweeps
        // remove later is the file planted here.
        EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
        // As a kill while the people are sealed, or while the package is written, leaves them.
        test::makeFile(path, "cut short");
    }

    // The planted files bear the real time, so the clock is moved to a minute after it. They must
    // be swept although they are that young, while the package, just as young, must stay.
    install.clock.set(Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()) + 1min);
    const AppFolders folders = install.profile.folders();
    // Both sweeps are needed for the check: one is given the clock, the other a fixed moment, and
    // together they must clear both paths.
    test::await(sweepStaleBackupExportsAtStartup(folders, install.clock));
    test::await(sweepAbandonedExportStagingAtStartup(folders, install.clock.now()));
    for (const QString& path : written) {
        EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
    }
    EXPECT_TRUE(QFile::exists(package)) << "a package stays for its hand-off";
}

// Each refusal is checked by its full message, and at the end no package may be left from any of
// the attempts.
TEST(RecoveryPackage, RefusesWhatCannotBeExported) {
    test::PackageInstall install;
    EXPECT_EQ(test::failureOf([&] { install.exportPackage({}); }),
              u"At least one project is required for a recovery package");
    EXPECT_EQ(test::failureOf([&] {
                  // Both ids are repeated, with "b" first. The message must name each once and in
                  // sorted order, so "a, b".
                  install.exportPackage({install.project(u"b"_s), install.project(u"a"_s),
                                         install.project(u"b"_s), install.project(u"a"_s)});
              }),
              u"Cannot export the same project twice: a, b");
    // A project that an older install took in under any id must not make an entry that unpacks
    // outside the package's folder.
    for (const QString& unsafe : {u"../../x"_s, u"/tmp/x"_s, u"a\\b"_s, u"C:x"_s, u"a/b"_s}) {
        // The project is built without audio, because the helper would otherwise put the unsafe id
        // into a real file path. A valid project goes first, so one good entry must not let the
        // package through.
        EXPECT_EQ(test::failureOf([&] {
                      install.exportPackage(
                          {install.project(u"a"_s), install.project(unsafe, false)});
                  }),
                  u"Unsafe project id in recovery package: "_s + unsafe);
    }
    EXPECT_TRUE(QDir(install.profile.folders().orvelTempDirectory())
                    .entryList({u"*.orvel-backup"_s}, QDir::Files)
                    .isEmpty());
}

// Of four folders, "one" is applied, "two" fails and "three" is never reached; "old" was there
// before the import. Which folders may go depends on the kind of failure.
TEST(RecoveredExtracts, AreDeletedOnlyWhenNothingTookThemOver) {
    test::TempProfile profile;
    QList<RecoveredImportExtract> extracts;
    for (const QString& name : {u"one"_s, u"two"_s, u"three"_s, u"old"_s}) {
        const QString folder = profile.supportPath(u"recovered_imports/"_s + name);
        // Puts a file in the folder, so the removal has to cope with one that is not empty.
        test::makeFile(folder + u"/take.m4a"_s);
        BundleImportResult result;
        result.manifest.id = name;
        extracts.append({.result = result, .directory = folder, .createdByImport = name != u"old"});
    }
    const auto failOnSecond = [](std::exception_ptr failure) {
        // The co_return makes this a coroutine, so the exception is kept in the returned task and
        // surfaces when that is awaited, as with a real asynchronous merge.
        return [failure](BundleImportResult result) -> QCoro::Task<> {
            if (result.manifest.id == u"two") {
                std::rethrow_exception(failure);
            }
            co_return;
        };
    };
    const auto exists = [&](const QString& name) {
        return QFileInfo::exists(profile.supportPath(u"recovered_imports/"_s + name));
    };

    EXPECT_ANY_THROW(test::await(applyRecoveredImportResults(
        failOnSecond(std::make_exception_ptr(std::runtime_error("merge"))), extracts)));
    // An ordinary error may come after part of the work, so "two" is kept in case its files are
    // already in use. Only "three", which was never handed over, is deleted.
    EXPECT_TRUE(exists(u"one"_s));
    EXPECT_TRUE(exists(u"two"_s));
    EXPECT_FALSE(exists(u"three"_s));
    EXPECT_TRUE(exists(u"old"_s));

    // The same list runs again, although the folder of "three" is already gone; a missing folder
    // must not get in the way of the expected exception.
    EXPECT_THROW(
        test::await(applyRecoveredImportResults(
            failOnSecond(std::make_exception_ptr(AppStateNotReadyException(20s))), extracts)),
        AppStateNotReadyException);
    EXPECT_TRUE(exists(u"one"_s));
    // This exception means that the app state was not ready and took nothing, so the folder of the
    // failed extract goes as well. The one applied before it still stays.
    EXPECT_FALSE(exists(u"two"_s));
    EXPECT_TRUE(exists(u"old"_s));
}

// First checks the rule for a single entry, then the restoring of a whole result, where the choice
// of projects counts too.
TEST(RecoveredBackupStates, AreTheIdentitysOwnAndMustBeEnrolledAgain) {
    const QString mine = u"apple-river-stone"_s;
    const CloudBackupState enrolled{.projectId = u"backup-1"_s,
                                    .orgId = u"org"_s,
                                    .creatorFingerprint = mine,
                                    .enabled = true,
                                    .pendingUploadCount = 2,
                                    .lastError = u"failed"_s};
    const RecoveryPackageProjectEntry owned{.id = u"p1"_s,
                                            .creatorFingerprint = mine,
                                            .ownedByCurrentIdentity = true,
                                            .cloudBackupState = enrolled};
    const auto restored = restorableRecoveredCloudBackupState(owned, mine);
    ASSERT_TRUE(restored);
    // The project, organisation, creator and enabled flag come back unchanged. The queue starts
    // empty, and the state is marked as needing its authorisation bound again.
    EXPECT_EQ(*restored,
              enrolled.copyWith(
                  {.pendingUploadCount = 0, .lastError = u""_s, .requiresAuthRebind = true}));

    // Each copy breaks one condition and leaves the rest valid, so a refusal can only come from
    // that condition.
    RecoveryPackageProjectEntry notOwned = owned;
    notOwned.ownedByCurrentIdentity = false;
    RecoveryPackageProjectEntry otherCreator = owned;
    // Here the entry is still marked as owned; the creator inside the backup state is checked
    // separately.
    otherCreator.cloudBackupState->creatorFingerprint = u"someone-else"_s;
    RecoveryPackageProjectEntry blankOrg = owned;
    blankOrg.cloudBackupState->orgId = u" "_s;
    for (const auto& entry : {notOwned, otherCreator, blankOrg}) {
        EXPECT_FALSE(restorableRecoveredCloudBackupState(entry, mine));
    }
    // The entry is the valid one, but the identity asking is not its owner, so the stored
    // ownership flag is not enough.
    EXPECT_FALSE(restorableRecoveredCloudBackupState(owned, u"someone-else"_s));

    test::TempProfile profile;
    test::ManualClock clock;
    ManagedCloudBackupStateService states(profile.preferences(), clock);
    RecoveryPackageProjectEntry unchosen = owned;
    unchosen.id = u"p2"_s;
    RecoveryPackageImportResult result;
    // The last entry shares the id "p1" with the first. Being refused, it must neither replace nor
    // clear the state restored for the first.
    result.contents.index.projects = {owned, unchosen, notOwned};
    restoreRecoveredCloudBackupStates(result, mine, {u"p1"_s}, states);
    EXPECT_EQ(states.statesByLocalProjectId().size(), 1);
    EXPECT_EQ(states.stateForLocalProject(u"p1"_s), restored);
}

// Guards both the speed and the number of writes: a large restore must announce one change and
// leave the stored states complete.
TEST(RecoveredBackupStates, ThousandsComeBackInOneWrite) {
    // A package of a large organisation's projects, most of them chosen.
    const QString mine = u"apple-river-stone"_s;
    constexpr int projects = 4000;
    RecoveryPackageImportResult result;
    QStringList chosen;
    for (int index = 0; index < projects; ++index) {
        const QString id = u"p%1"_s.arg(index);
        result.contents.index.projects.append(
            {.id = id,
             .creatorFingerprint = mine,
             .ownedByCurrentIdentity = true,
             .cloudBackupState = CloudBackupState{.projectId = u"backup-%1"_s.arg(index),
                                                  .orgId = u"org"_s,
                                                  .creatorFingerprint = mine,
                                                  .enabled = true}});
        // Leaves out every fourth project: 0, 1 and 2 are chosen, 3 is not. That makes 3000 of the
        // 4000.
        if (index % 4 != 3) {
            chosen.append(id);
        }
    }
    test::TempProfile profile;
    test::ManualClock clock;
    ManagedCloudBackupStateService states(profile.preferences(), clock);
    // Done before the signal is connected, so a notice sent while loading is not counted.
    states.initialize();
    int notices = 0;
    QObject::connect(&states, &ManagedCloudBackupStateService::changed, [&] { ++notices; });

    // Started after the setup, so building the 4000 entries does not count towards the limit.
    const test::ThreadClock took;
    restoreRecoveredCloudBackupStates(result, mine, chosen, states);
    // Checking each id against the whole choice, and writing every state again after each one,
    // took minutes.
    EXPECT_LT(took.elapsed(), 4000);
    EXPECT_EQ(notices, 1);
    // Compares order as well as content. The ids run by number, with "p2" before "p10", so a list
    // sorted as text would fail.
    EXPECT_EQ(states.statesByLocalProjectId().keys(), chosen);
    // A second service on the same preferences knows only what was stored, so equal states show
    // that the single write held them all.
    ManagedCloudBackupStateService reread(profile.preferences(), clock);
    reread.initialize();
    EXPECT_EQ(reread.statesByLocalProjectId(), states.statesByLocalProjectId());
}

} // namespace
} // namespace orvel
