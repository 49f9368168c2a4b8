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

namespace {

std::mutex syncedLock;
/// The files made durable, as the system names their handles: where the export wrote them.
QStringList synced;

} // namespace

// Stands in for the system's call, to learn where the export writes what a kill would leave.
extern "C" int fsync(int handle) {
    const QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(handle));
    {
        const std::scoped_lock lock(syncedLock);
        synced.append(path);
    }
    return static_cast<int>(::syscall(SYS_fsync, handle));
}

namespace orvel {
namespace {

using namespace std::chrono_literals;
using Entries = QList<std::pair<QString, QByteArray>>;

/// One install with an identity, and what it takes to export its projects.
struct Install : test::KeyedInstall {
    Install() : KeyedInstall(u"Amina"_s), payload(test::await(identities.exportSeed())) {}

    RecoveryPackageProjectExport project(const QString& id, bool withAudio = true) {
        Project row = test::makeProject(id);
        row.name = u"Project "_s + id;
        row.creatorFingerprint = identity.fingerprint;
        TranslationRecording take = test::makeTake(u"rec_"_s + id, u"passage-1"_s, id);
        QHash<QString, QString> files;
        if (withAudio) {
            take.filePath = test::makeFile(profile.supportPath(u"files/"_s + take.id + u".m4a"_s),
                                           "audio of " + id.toUtf8());
            files.insert(take.id, take.filePath);
        }
        return {.project = row,
                .takes = {take},
                .takeFiles = files,
                .comments = {test::makeComment(u"comment-"_s + id, take.id)}};
    }

    RecoveryPackageExportRequest request(QList<RecoveryPackageProjectExport> projects) {
        return {.collaborators = collaborators,
                .exchangeKeyPair = exchange,
                .identity = identity,
                .projects = std::move(projects),
                .payload = payload,
                .signingKeyPair = signing};
    }

    QString exportPackage(QList<RecoveryPackageProjectExport> projects) {
        return test::await(packages.exportPackage(request(std::move(projects))));
    }

    RecoveryPackageImportResult importSelected(const QString& path, const QStringList& ids) {
        return test::await(packages.importSelectedProjects(path, ids, exchange, identity));
    }

    QString recoveredFolder(const QString& id) const {
        return profile.supportPath(u"recovered_imports/"_s + id);
    }

    RecoveryPackageService packages{profile.folders(), clock};
    RecoveryPayload payload;
    RecoveryCollaborators collaborators;
};

Entries readEntries(const QString& path) {
    ZipReader archive(path);
    Entries entries;
    for (const ZipEntry& entry : archive.entries()) {
        entries.append({entry.name, archive.read(entry, 64 * 1024 * 1024)});
    }
    return entries;
}

QString writeEntries(const QString& path, const Entries& entries) {
    ZipWriter writer(path, ZipCompression::store);
    for (const auto& [name, bytes] : entries) {
        writer.addBytes(name, bytes);
    }
    writer.finish();
    return path;
}

Json indexOf(const Entries& entries) {
    for (const auto& [name, bytes] : entries) {
        if (name == u"index.json") {
            return parseJson(bytes);
        }
    }
    return {};
}

void setIndex(Entries& entries, const Json& index) {
    for (auto& [name, bytes] : entries) {
        if (name == u"index.json") {
            bytes = toJsonBytes(index);
        }
    }
}

template <typename Work>
QString failureOf(Work work) {
    try {
        work();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return u"(no failure)"_s;
}

TEST(RecoveryPackage, HoldsTheIdentityAndSealedProjectsInItsOrder) {
    Install install;
    CloudBackupState enrolled{.projectId = u"backup-b"_s,
                              .orgId = u"org"_s,
                              .creatorFingerprint = install.identity.fingerprint,
                              .enabled = true,
                              .pendingUploadCount = 3,
                              .lastError = u"Managed backup upload failed"_s};
    RecoveryPackageProjectExport a = install.project(u"a"_s);
    a.project.creatorFingerprint.clear();
    RecoveryPackageProjectExport b = install.project(u"b"_s);
    b.cloudBackupState = enrolled;
    RecoveryPackageProjectExport c = install.project(u"c"_s, false);
    c.cloudBackupState = enrolled.copyWith({});
    c.cloudBackupState->orgId = u"   "_s;

    install.collaborators.knownIdentities.insert(u"peer-words-here"_s, u"Bola"_s);
    const QString path = install.exportPackage({a, b, c});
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
    EXPECT_EQ(names, (QStringList{u"recovery.bin"_s, u"projects/a.orvel"_s, u"projects/b.orvel"_s,
                                  u"projects/c.orvel"_s, u"collaborators.enc"_s, u"index.json"_s}));
    EXPECT_EQ(RecoveryPayload::fromBytes(entries.first().second), install.payload);

    const Json index = indexOf(entries);
    EXPECT_EQ(index["version"], 1);
    EXPECT_FALSE(index["createdAt"].get<QString>().endsWith(u'Z'));
    EXPECT_EQ(index["identity"]["fingerprint"].get<QString>(), install.identity.fingerprint);
    const Json& projects = index["projects"];
    EXPECT_EQ(projects[0]["creatorFingerprint"], "");
    EXPECT_EQ(projects[0]["ownedByCurrentIdentity"], false);
    EXPECT_FALSE(projects[0].contains("cloudBackupState"));
    EXPECT_EQ(projects[1]["ownedByCurrentIdentity"], true);
    EXPECT_EQ(projects[1]["bundleFilename"], "projects/b.orvel");
    EXPECT_EQ(projects[1]["cloudBackupState"]["pendingUploadCount"], 0);
    EXPECT_EQ(projects[1]["cloudBackupState"]["lastError"], "");
    EXPECT_FALSE(projects[2].contains("cloudBackupState"));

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
    ASSERT_EQ(imported.extracts.size(), 2);
    EXPECT_EQ(imported.extracts[0].result.manifest.recordings.size(), 1);
    EXPECT_EQ(readFile(imported.extracts[0].result.audioFiles.value(u"rec_b"_s)), "audio of b");
    EXPECT_TRUE(imported.extracts[1].result.audioFiles.isEmpty());
    EXPECT_EQ(imported.extracts[0].directory, install.recoveredFolder(u"b"_s));
    EXPECT_TRUE(imported.extracts[0].createdByImport);
    EXPECT_TRUE(QDir(install.profile.folders().orvelTempDirectory())
                    .entryList({u"recovery-import-*"_s, u"collaborators-*"_s}, QDir::Files)
                    .isEmpty());
}

TEST(RecoveryPackage, TakesANewNameBesideAPackageThatMayStillBeInUse) {
    Install install;
    const QString first = install.exportPackage({install.project(u"a"_s)});
    const QString second = install.exportPackage({install.project(u"a"_s)});
    const QString third = install.exportPackage({install.project(u"a"_s)});
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(u"orvel_backup_1-project_"));
    EXPECT_EQ(second, first.chopped(13) + u"-2.orvel-backup"_s);
    EXPECT_EQ(third, first.chopped(13) + u"-3.orvel-backup"_s);

    // Once it is older than a hand-off may take, it is written over.
    install.clock.set(Timestamp::fromDateTime(QFileInfo(first).lastModified()) + 5h);
    const QString name = recoveryPackageFileName(1, install.clock.now());
    const QString stale =
        test::makeFile(QDir(install.profile.folders().orvelTempDirectory()).filePath(name), "old");
    QFile(stale).setFileTime(QFileInfo(first).lastModified(), QFileDevice::FileModificationTime);
    EXPECT_EQ(install.exportPackage({install.project(u"a"_s)}), stale);
}

TEST(RecoveryPackage, WhatAKillLeftOfAnExportIsGoneAfterTheNextStart) {
    Install install;
    {
        const std::scoped_lock lock(syncedLock);
        synced.clear();
    }
    const QString package = install.exportPackage({install.project(u"a"_s)});
    QStringList written;
    for (const QString& prefix : {u"collaborators"_s, u"orvel_backup_"_s}) {
        const std::scoped_lock lock(syncedLock);
        const auto found = std::ranges::find_if(synced, [&](const QString& path) {
            return QFileInfo(path).fileName().startsWith(prefix);
        });
        ASSERT_NE(found, synced.end()) << prefix.toStdString();
        written.append(*found);
    }
    // The package, which holds the seeds, is written elsewhere and takes its name once whole.
    EXPECT_NE(written[1], package);
    for (const QString& path : written) {
        EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
        // As a kill while the people are sealed, or while the package is written, leaves them.
        test::makeFile(path, "cut short");
    }

    install.clock.set(Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()) + 1min);
    const AppFolders folders = install.profile.folders();
    test::await(sweepStaleBackupExportsAtStartup(folders, install.clock));
    test::await(sweepAbandonedExportStagingAtStartup(folders, install.clock.now()));
    for (const QString& path : written) {
        EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
    }
    EXPECT_TRUE(QFile::exists(package)) << "a package stays for its hand-off";
}

TEST(RecoveryPackage, RefusesWhatCannotBeExported) {
    Install install;
    EXPECT_EQ(failureOf([&] { install.exportPackage({}); }),
              u"At least one project is required for a recovery package");
    EXPECT_EQ(failureOf([&] {
                  install.exportPackage({install.project(u"b"_s), install.project(u"a"_s),
                                         install.project(u"b"_s), install.project(u"a"_s)});
              }),
              u"Cannot export the same project twice: a, b");
    // A project that an older install took in under any id must not make an entry that unpacks
    // outside the package's folder.
    for (const QString& unsafe : {u"../../x"_s, u"/tmp/x"_s, u"a\\b"_s, u"C:x"_s, u"a/b"_s}) {
        EXPECT_EQ(failureOf([&] {
                      install.exportPackage(
                          {install.project(u"a"_s), install.project(unsafe, false)});
                  }),
                  u"Unsafe project id in recovery package: "_s + unsafe);
    }
    EXPECT_TRUE(QDir(install.profile.folders().orvelTempDirectory())
                    .entryList({u"*.orvel-backup"_s}, QDir::Files)
                    .isEmpty());
}

class RecoveryPackageDefects : public ::testing::Test {
protected:
    RecoveryPackageDefects()
        : _package(_install.exportPackage({_install.project(u"a"_s), _install.project(u"b"_s)})),
          _entries(readEntries(_package)) {}

    QString variant(const std::function<void(Entries&)>& change) {
        Entries entries = _entries;
        change(entries);
        return writeEntries(_install.profile.outsidePath(u"variant%1.orvel-backup"_s.arg(++_count)),
                            entries);
    }

    QString withProjects(const std::function<void(Json&)>& change) {
        return variant([&](Entries& entries) {
            Json index = indexOf(entries);
            change(index["projects"]);
            setIndex(entries, index);
        });
    }

    QString importFailure(const QString& path, const QStringList& ids) {
        return failureOf([&] { _install.importSelected(path, ids); });
    }

    Install _install;
    QString _package;
    Entries _entries;
    int _count = 0;
};

TEST_F(RecoveryPackageDefects, AreFoundByInspection) {
    const auto inspectFailure = [this](const QString& path) {
        return failureOf([&] { (void)test::await(_install.packages.inspectPackage(path)); });
    };
    const auto without = [this](const QString& name) {
        return variant([&](Entries& entries) {
            entries.removeIf([&](const auto& entry) { return entry.first == name; });
        });
    };
    const QString notZip = test::makeFile(_install.profile.outsidePath(u"x.orvel-backup"_s), "no");
    // What its directory declares, beyond what any package holds.
    enum class Bundle { asItIs, huge, hugeTwinBefore, deflated, inflatesPastItsSize, bomb };
    const auto declaring = [this](qsizetype spareEntries, Bundle bundle) {
        QList<test::LyingEntry> lying;
        for (const auto& [name, bytes] : _entries) {
            const bool isBundle = name == u"projects/b.orvel"_s;
            // The restore reads the first of two files under one name.
            if (isBundle && bundle == Bundle::hugeTwinBefore) {
                lying.append({.name = name.toUtf8(), .data = bytes, .declaresZip64 = true});
            }
            test::LyingEntry entry{.name = name.toUtf8(),
                                   .data = bytes,
                                   .declaresZip64 = isBundle && bundle == Bundle::huge};
            if (isBundle && bundle >= Bundle::deflated) {
                entry.deflates = true;
                // Four gigabytes of nothing, or too much of it to be its bytes' inflation.
                constexpr qsizetype hiddenBytes = qsizetype(32) << 20;
                constexpr quint32 bombBytes = 0xF000'0000;
                if (bundle == Bundle::inflatesPastItsSize) {
                    entry.declaredSize = quint32(bytes.size());
                    entry.data += QByteArray(hiddenBytes, '\0');
                } else if (bundle == Bundle::bomb) {
                    entry.declaredSize = bombBytes;
                }
            }
            lying.append(entry);
        }
        for (qsizetype spare = 0; spare < spareEntries; ++spare) {
            lying.append({.name = "spare/" + QByteArray::number(spare)});
        }
        const QString path =
            _install.profile.outsidePath(u"declaring%1.orvel-backup"_s.arg(++_count));
        writeFileDurably(path, test::lyingZip(lying));
        return path;
    };
    // A link holds a path, whatever its name: read as the entry, it would be taken for one.
    const auto linking = [this](const QString& linked) {
        QList<test::LyingEntry> lying;
        for (const auto& [name, bytes] : _entries) {
            lying.append({.name = name.toUtf8(), .data = bytes, .isLink = name == linked});
        }
        const QString path =
            _install.profile.outsidePath(u"linking%1.orvel-backup"_s.arg(++_count));
        writeFileDurably(path, test::lyingZip(lying));
        return path;
    };
    const std::pair<QString, QString> cases[] = {
        {_install.profile.outsidePath(u"gone.orvel-backup"_s),
         u"Recovery package not found: "_s + _install.profile.outsidePath(u"gone.orvel-backup"_s)},
        {notZip, u"Invalid recovery package ZIP data"_s},
        {declaring(0, Bundle::huge), u"Invalid recovery package ZIP data"_s},
        {declaring(0, Bundle::hugeTwinBefore), u"Invalid recovery package ZIP data"_s},
        {declaring(0, Bundle::inflatesPastItsSize), u"Invalid recovery package ZIP data"_s},
        {declaring(0, Bundle::bomb), u"Invalid recovery package ZIP data"_s},
        {declaring(65'536, Bundle::asItIs), u"Invalid recovery package ZIP data"_s},
        {without(u"recovery.bin"_s), u"Recovery package missing recovery.bin"_s},
        {without(u"index.json"_s), u"Recovery package missing index.json"_s},
        {linking(u"recovery.bin"_s), u"Recovery package missing recovery.bin"_s},
        {linking(u"index.json"_s), u"Recovery package missing index.json"_s},
        {linking(u"projects/b.orvel"_s),
         u"Recovery package missing project bundle: projects/b.orvel"_s},
        // Even a project that nobody would choose.
        {without(u"projects/b.orvel"_s),
         u"Recovery package missing project bundle: projects/b.orvel"_s},
        {withProjects([](Json& projects) { projects.push_back("text"); }),
         u"A backup record must be a JSON object"_s},
        // Read as no projects, or as nobody's, these would recover nothing without a word.
        {withProjects([](Json& projects) { projects = {{"a", projects[0]}}; }),
         u"The recovery package's projects are not a list"_s},
        // Deflated, a small file may carry an index of millions of values, gigabytes once read.
        {variant([](Entries& entries) {
             for (auto& [name, bytes] : entries) {
                 if (name == u"index.json") {
                     bytes.replace(
                         0, 1, "{\"padding\":[" + test::zeroList(mostOutsideJsonValues + 1) + "],");
                 }
             }
         }),
         u"JSON holds too many values"_s},
        {variant([](Entries& entries) {
             Json index = indexOf(entries);
             index["identity"] = "someone";
             setIndex(entries, index);
         }),
         u"The recovery package's identity is not an object"_s},
    };
    for (const auto& [path, message] : cases) {
        EXPECT_TRUE(inspectFailure(path).startsWith(message)) << inspectFailure(path).toStdString();
    }
    // A package of another make may deflate its bundles, and says what they are.
    EXPECT_EQ(inspectFailure(declaring(0, Bundle::deflated)), u"(no failure)"_s);
}

TEST_F(RecoveryPackageDefects, AreFoundInTimeInAPackageThatListsVeryManyProjects) {
    // A few megabytes that list tens of thousands of projects, the last of them without its
    // bundle: checking each against every entry would take longer than anyone waits.
    constexpr int listed = 40'000;
    const QString path = _install.profile.outsidePath(u"many.orvel-backup"_s);
    ZipWriter writer(path, ZipCompression::store);
    writer.addBytes(u"recovery.bin"_s, _entries.first().second);
    Json projects = Json::array();
    for (int i = 0; i < listed; ++i) {
        const QString bundle = u"projects/p%1.orvel"_s.arg(i);
        projects.push_back({{"id", u"p%1"_s.arg(i)}, {"name", "P"}, {"bundleFilename", bundle}});
        if (i + 1 < listed) {
            writer.addBytes(bundle, {});
        }
    }
    writer.addBytes(u"index.json"_s, toJsonBytes(Json{{"version", 1}, {"projects", projects}}));
    writer.finish();
    EXPECT_EQ(failureOf([&] { (void)test::await(_install.packages.inspectPackage(path)); }),
              u"Recovery package missing project bundle: projects/p%1.orvel"_s.arg(listed - 1));
}

// Each project's entry carries its backup state: an install that backs up tens of thousands of
// projects writes an index of tens of megabytes, which its own restore must read.
TEST_F(RecoveryPackageDefects, AnIndexOfManyBackedUpProjectsIsRead) {
    constexpr int added = 40'000;
    Entries entries = _entries;
    Json index = indexOf(entries);
    Json& projects = index["projects"];
    const CloudBackupState state{.projectId = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 .orgId = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 .creatorFingerprint = u"apple-banana-cherry"_s,
                                 .enabled = true,
                                 .lastCheckpointId = QUuid::createUuid().toString(),
                                 .lastSuccessfulBackupAt = test::at("2026-12-31T23:59:59Z")};
    for (int i = 0; i < added; ++i) {
        const QString bundle = u"projects/x%1.orvel"_s.arg(i);
        Json entry = projects[0];
        entry["id"] = u"x%1"_s.arg(i);
        entry["bundleFilename"] = bundle;
        entry["cloudBackupState"] = state.toJson();
        projects.push_back(std::move(entry));
        entries.insert(entries.size() - 2, {bundle, QByteArray()});
    }
    setIndex(entries, index);
    ASSERT_GT(toJsonBytes(index).size(), 16 * 1024 * 1024);
    const QString path =
        writeEntries(_install.profile.outsidePath(u"many.orvel-backup"_s), entries);
    const RecoveryPackageContents contents = test::await(_install.packages.inspectPackage(path));
    EXPECT_EQ(contents.index.projects.size(), added + 2);
    EXPECT_EQ(contents.index.projects.last().cloudBackupState, state);
}

// No package holds more projects than an archive holds entries: an index that lists more is
// refused before its projects are read, each of which would cost more than it takes in the file.
TEST_F(RecoveryPackageDefects, AnIndexOfMoreProjectsThanAPackageHoldsIsRefused) {
    const QString path = withProjects([](Json& projects) {
        const Json small = {{"id", "a"}, {"bundleFilename", "recovery.bin"}};
        for (qsizetype i = qsizetype(projects.size()); i <= maxBundleEntries; ++i) {
            projects.push_back(small);
        }
    });
    EXPECT_EQ(failureOf([&] { (void)test::await(_install.packages.inspectPackage(path)); }),
              u"The recovery package lists more projects than it can hold"_s);
}

TEST_F(RecoveryPackageDefects, FailTheImportOfWhatIsChosen) {
    const QString twiceA = withProjects([](Json& projects) { projects.push_back(projects[0]); });
    const QString sameBundle = withProjects(
        [](Json& projects) { projects[1]["bundleFilename"] = projects[0]["bundleFilename"]; });
    const std::tuple<QString, QStringList, QString> cases[] = {
        {_package, {}, u"At least one project must be selected for recovery"_s},
        {_package,
         {u"b"_s, u"z"_s, u"y"_s},
         u"Selected projects not found in recovery package: y, z"_s},
        {twiceA, {u"a"_s}, u"Recovery package lists the same project twice: a"_s},
        {sameBundle,
         {u"a"_s, u"b"_s},
         u"Recovery package lists the same bundle twice: projects/a.orvel"_s},
    };
    for (const auto& [path, ids, message] : cases) {
        EXPECT_EQ(importFailure(path, ids), message);
    }
    // A bundle damaged in the file is the package's damage.
    QByteArray damaged = readFile(_package);
    damaged[damaged.indexOf("envelope.json") + 1] ^= 1;
    const QString crc = _install.profile.outsidePath(u"damaged.orvel-backup"_s);
    writeFileDurably(crc, damaged);
    EXPECT_TRUE(importFailure(crc, {u"a"_s}).startsWith(u"Invalid recovery package ZIP data ("_s));
    EXPECT_FALSE(QFileInfo::exists(_install.recoveredFolder(u"a"_s)));

    // A repeat that is not chosen does not matter, and a choice made twice counts once.
    EXPECT_EQ(_install.importSelected(twiceA, {u"b"_s, u"b"_s}).extracts.size(), 1);
}

TEST_F(RecoveryPackageDefects, NeverWriteOutsideTheirFolderAndLeaveNothingOfTheirOwn) {
    const QString earlier = _install.recoveredFolder(u"a"_s);
    for (const QString& unsafe : {u".."_s, u"a/b"_s, u"a\\b"_s, u"C:"_s, u""_s, u"."_s}) {
        const QString path =
            withProjects([&](Json& projects) { projects[1]["id"] = unsafe.toStdString(); });
        EXPECT_EQ(importFailure(path, {u"a"_s, unsafe}),
                  u"Unsafe project id in recovery package: "_s + unsafe);
        EXPECT_FALSE(QFileInfo::exists(earlier)) << unsafe.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(_install.profile.supportPath(u"b"_s)));

    // A folder that an earlier attempt filled stays.
    const QString kept = test::makeFile(earlier + u"/from-before.m4a"_s);
    EXPECT_EQ(importFailure(withProjects([](Json& projects) { projects[1]["id"] = ".."; }),
                            {u"a"_s, u".."_s}),
              u"Unsafe project id in recovery package: .."_s);
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST_F(RecoveryPackageDefects, RefuseBundlesThatTheRecoveredIdentityDidNotSeal) {
    // A signed bundle that anyone could have written.
    BundleService bundles(_install.profile.folders(), _install.clock);
    RecoveryPackageProjectExport b = _install.project(u"b"_s);
    const QString open = test::await(
        bundles.exportBundle({.bundleType = BundleType::refine,
                              .project = b.project,
                              .recordingFiles = b.takeFiles,
                              .recordings = b.takes,
                              .securityLevel = SecurityLevel::signedOnly},
                             {.identity = _install.identity, .signingKeyPair = _install.signing}));
    const QString unsealed = variant([&](Entries& entries) {
        for (auto& [name, bytes] : entries) {
            if (name == u"projects/b.orvel") {
                bytes = readFile(open);
            }
        }
    });
    EXPECT_EQ(importFailure(unsealed, {u"b"_s}),
              u"Project bundle is not encrypted: projects/b.orvel");

    // Sealed for this identity by someone who claims its fingerprint.
    Install other;
    TrustMember self = selfRecipient(_install.identity, _install.clock.now());
    DeviceIdentity impostor = other.identity;
    impostor.fingerprint = _install.identity.fingerprint;
    const QString forged = test::await(bundles.exportBundle(
        {.bundleType = BundleType::sync,
         .project = b.project,
         .recordings = b.takes,
         .securityLevel = SecurityLevel::trusted},
        {.identity = impostor,
         .signingKeyPair = other.signing,
         .exchangeKeyPair = other.exchange,
         .recipientMembers = QList<BundleRecipient>{{.displayName = self.displayName,
                                                     .fingerprint = self.fingerprint,
                                                     .publicExchangeKey = self.publicExchangeKey}},
         .requireAllRecipients = true,
         .includeFullProjectState = true}));
    const QString swapped = variant([&](Entries& entries) {
        for (auto& [name, bytes] : entries) {
            if (name == u"projects/b.orvel") {
                bytes = readFile(forged);
            }
        }
    });
    EXPECT_EQ(importFailure(swapped, {u"a"_s, u"b"_s}),
              u"Project bundle was not sealed by the recovered identity: projects/b.orvel");
    EXPECT_FALSE(QFileInfo::exists(_install.recoveredFolder(u"a"_s)));

    // Sealed by the identity, but of another project than the index lists it as.
    const QString misfiled = variant([&](Entries& entries) {
        const QByteArray a = std::ranges::find(entries, u"projects/a.orvel"_s,
                                               &std::pair<QString, QByteArray>::first)
                                 ->second;
        for (auto& [name, bytes] : entries) {
            if (name == u"projects/b.orvel") {
                bytes = a;
            }
        }
    });
    EXPECT_EQ(importFailure(misfiled, {u"b"_s}),
              u"Project bundle holds another project than the package lists: projects/b.orvel");
    EXPECT_FALSE(QFileInfo::exists(_install.recoveredFolder(u"b"_s)));

    // Another identity cannot open the package's projects at all.
    EXPECT_NE(failureOf([&] {
                  (void)test::await(other.packages.importSelectedProjects(
                      _package, {u"a"_s}, other.exchange, other.identity));
              }),
              u"(no failure)");
    EXPECT_FALSE(QFileInfo::exists(other.recoveredFolder(u"a"_s)));
}

TEST(RecoveredExtracts, AreDeletedOnlyWhenNothingTookThemOver) {
    test::TempProfile profile;
    QList<RecoveredImportExtract> extracts;
    for (const QString& name : {u"one"_s, u"two"_s, u"three"_s, u"old"_s}) {
        const QString folder = profile.supportPath(u"recovered_imports/"_s + name);
        test::makeFile(folder + u"/take.m4a"_s);
        BundleImportResult result;
        result.manifest.id = name;
        extracts.append({.result = result, .directory = folder, .createdByImport = name != u"old"});
    }
    const auto failOnSecond = [](std::exception_ptr failure) {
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
    EXPECT_TRUE(exists(u"one"_s));
    EXPECT_TRUE(exists(u"two"_s));
    EXPECT_FALSE(exists(u"three"_s));
    EXPECT_TRUE(exists(u"old"_s));

    EXPECT_THROW(
        test::await(applyRecoveredImportResults(
            failOnSecond(std::make_exception_ptr(AppStateNotReadyException(20s))), extracts)),
        AppStateNotReadyException);
    EXPECT_TRUE(exists(u"one"_s));
    EXPECT_FALSE(exists(u"two"_s));
    EXPECT_TRUE(exists(u"old"_s));
}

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
    EXPECT_EQ(*restored,
              enrolled.copyWith(
                  {.pendingUploadCount = 0, .lastError = u""_s, .requiresAuthRebind = true}));

    RecoveryPackageProjectEntry notOwned = owned;
    notOwned.ownedByCurrentIdentity = false;
    RecoveryPackageProjectEntry otherCreator = owned;
    otherCreator.cloudBackupState->creatorFingerprint = u"someone-else"_s;
    RecoveryPackageProjectEntry blankOrg = owned;
    blankOrg.cloudBackupState->orgId = u" "_s;
    for (const auto& entry : {notOwned, otherCreator, blankOrg}) {
        EXPECT_FALSE(restorableRecoveredCloudBackupState(entry, mine));
    }
    EXPECT_FALSE(restorableRecoveredCloudBackupState(owned, u"someone-else"_s));

    test::TempProfile profile;
    test::ManualClock clock;
    ManagedCloudBackupStateService states(profile.preferences(), clock);
    RecoveryPackageProjectEntry unchosen = owned;
    unchosen.id = u"p2"_s;
    RecoveryPackageImportResult result;
    result.contents.index.projects = {owned, unchosen, notOwned};
    restoreRecoveredCloudBackupStates(result, mine, {u"p1"_s}, states);
    EXPECT_EQ(states.statesByLocalProjectId().size(), 1);
    EXPECT_EQ(states.stateForLocalProject(u"p1"_s), restored);
}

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
        if (index % 4 != 3) {
            chosen.append(id);
        }
    }
    test::TempProfile profile;
    test::ManualClock clock;
    ManagedCloudBackupStateService states(profile.preferences(), clock);
    states.initialize();
    int notices = 0;
    QObject::connect(&states, &ManagedCloudBackupStateService::changed, [&] { ++notices; });

    const test::ThreadClock took;
    restoreRecoveredCloudBackupStates(result, mine, chosen, states);
    // Checking each id against the whole choice, and writing every state again after each one,
    // took minutes.
    EXPECT_LT(took.elapsed(), 4000);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(states.statesByLocalProjectId().keys(), chosen);
    ManagedCloudBackupStateService reread(profile.preferences(), clock);
    reread.initialize();
    EXPECT_EQ(reread.statesByLocalProjectId(), states.statesByLocalProjectId());
}

} // namespace
} // namespace orvel
