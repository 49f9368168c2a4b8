/*
 * Damages a good recovery package in many ways and checks that inspection or import refuses it
 * with the right message. The shared fixture supplies an install, a package with projects "a" and
 * "b", and its entries in memory; tests alter a copy of the entries or of the index, write a new
 * file, and read the failure's text. Inspection covers the archive, its index and the presence of
 * bundles, while import covers the choice of projects and who sealed their bundles. Failed imports
 * must also leave no folder of their own behind. Two tests with 40,000 projects guard the time and
 * size that a large package may need.
 */
#include "services/backup/recovery_package_fixture.h"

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

namespace orvel {
namespace {

using namespace std::chrono_literals;
using test::Entries;
using test::failureOf;
using test::indexOf;
using test::RecoveryPackageDefects;
using test::setIndex;
using test::writeEntries;

TEST_F(RecoveryPackageDefects, AreFoundByInspection) {
    // Gives the failure's message, or "(no failure)" when the inspection succeeds, so refusals and
    // successes can be compared in the same way.
    const auto inspectFailure = [this](const QString& path) {
        return failureOf([&] { (void)test::await(_install.packages.inspectPackage(path)); });
    };
    // Removes the entry from the archive but leaves the index alone, so a bundle taken out this
    // way is still listed.
    const auto without = [this](const QString& name) {
        return variant([&](Entries& entries) {
            entries.removeIf([&](const auto& entry) { return entry.first == name; });
        });
    };
    const QString notZip = test::makeFile(_install.profile.outsidePath(u"x.orvel-backup"_s), "no");
    // What its directory declares, beyond what any package holds.
    enum class Bundle { asItIs, huge, hugeTwinBefore, deflated, inflatesPastItsSize, bomb };
    // The order of the `Bundle` values matters: the test `>= Bundle::deflated` below must take in
    // `deflated`, `inflatesPastItsSize` and `bomb`, and leave out the ones before them.
    const auto declaring = [this](qsizetype spareEntries, Bundle bundle) {
        QList<test::LyingEntry> lying;
        for (const auto& [name, bytes] : _entries) {
            const bool isBundle = name == u"projects/b.orvel"_s;
            // The restore reads the first of two files under one name.
            if (isBundle && bundle == Bundle::hugeTwinBefore) {
                // Adds a twin ahead of the plain entry, which is still appended below. A check
                // that looks at the last entry of a name would see just the harmless one.
                lying.append({.name = name.toUtf8(), .data = bytes, .declaresZip64 = true});
            }
            test::LyingEntry entry{.name = name.toUtf8(),
                                   .data = bytes,
                                   .declaresZip64 = isBundle && bundle == Bundle::huge};
            if (isBundle && bundle >= Bundle::deflated) {
                entry.deflates = true;
                // Four gigabytes of nothing, or too much of it to be its bytes' inflation.
                constexpr qsizetype hiddenBytes = qsizetype(32) << 20;
                // 4,026,531,840 in decimal, which still fits the 32-bit size field, so this case
                // does not depend on ZIP64.
                constexpr quint32 bombBytes = 0xF000'0000;
                if (bundle == Bundle::inflatesPastItsSize) {
                    // The declared size is that of the real bundle, while the data goes on for
                    // another 32 MiB. A reader that trusts the declaration to plan its memory
                    // would be misled.
                    entry.declaredSize = quint32(bytes.size());
                    entry.data += QByteArray(hiddenBytes, '\0');
                } else if (bundle == Bundle::bomb) {
                    // The reverse of the case above: the data stays small and the declared size
                    // alone is enormous.
                    entry.declaredSize = bombBytes;
                }
            }
            lying.append(entry);
        }
        // With 65,536 spare entries on top of the package's own, the count no longer fits the
        // 16-bit field of a plain ZIP directory, whose highest value is 65,535.
        for (qsizetype spare = 0; spare < spareEntries; ++spare) {
            lying.append({.name = "spare/" + QByteArray::number(spare)});
        }
        // The whole table of cases is built before the first one is inspected, so every file needs
        // a name of its own; the counter provides it.
        const QString path =
            _install.profile.outsidePath(u"declaring%1.orvel-backup"_s.arg(++_count));
        writeFileDurably(path, test::lyingZip(lying));
        return path;
    };
    // A link holds a path, whatever its name: read as the entry, it would be taken for one.
    const auto linking = [this](const QString& linked) {
        // Keeps every entry's name and bytes and marks one as a link, so the mark alone must make
        // it count as missing.
        QList<test::LyingEntry> lying;
        for (const auto& [name, bytes] : _entries) {
            lying.append({.name = name.toUtf8(), .data = bytes, .isLink = name == linked});
        }
        const QString path =
            _install.profile.outsidePath(u"linking%1.orvel-backup"_s.arg(++_count));
        writeFileDurably(path, test::lyingZip(lying));
        return path;
    };
    // The messages are compared as beginnings, because a failure may add details after them. Both
    // missing files and linked ones must end in the same "missing" message.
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
                     // Swaps the opening brace for one followed by a padding list and a comma, so
                     // the rest of the index follows unchanged and the JSON stays well formed. The
                     // list holds one zero more than the limit by itself.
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
        // The last project, number 39,999, is listed without its bundle, so the search has to pass
        // all the others before it can fail.
        if (i + 1 < listed) {
            // The bundles are empty, yet the failure names the last project: inspection asks
            // whether a bundle is there and does not open it.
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
    // One state serves all the added projects. Its fields are filled in to bring each entry to a
    // realistic size.
    const CloudBackupState state{.projectId = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 .orgId = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                 .creatorFingerprint = u"apple-banana-cherry"_s,
                                 .enabled = true,
                                 .lastCheckpointId = QUuid::createUuid().toString(),
                                 .lastSuccessfulBackupAt = test::at("2026-12-31T23:59:59Z")};
    for (int i = 0; i < added; ++i) {
        const QString bundle = u"projects/x%1.orvel"_s.arg(i);
        // Starts from a copy of a real entry, so the fields that are not set below keep valid
        // values.
        Json entry = projects[0];
        entry["id"] = u"x%1"_s.arg(i);
        entry["bundleFilename"] = bundle;
        entry["cloudBackupState"] = state.toJson();
        projects.push_back(std::move(entry));
        // Inserts before the last two entries, which therefore stay at the end of the archive
        // however many bundles are added.
        entries.insert(entries.size() - 2, {bundle, QByteArray()});
    }
    setIndex(entries, index);
    // Guards the test itself: if entries became shorter, the index could fall under 16 MiB and
    // prove nothing. With 40,000 entries that bound works out at about 420 bytes each.
    ASSERT_GT(toJsonBytes(index).size(), 16 * 1024 * 1024);
    const QString path =
        writeEntries(_install.profile.outsidePath(u"many.orvel-backup"_s), entries);
    const RecoveryPackageContents contents = test::await(_install.packages.inspectPackage(path));
    // The two more are the fixture's own projects, "a" and "b".
    EXPECT_EQ(contents.index.projects.size(), added + 2);
    EXPECT_EQ(contents.index.projects.last().cloudBackupState, state);
}

// No package holds more projects than an archive holds entries: an index that lists more is
// refused before its projects are read, each of which would cost more than it takes in the file.
TEST_F(RecoveryPackageDefects, AnIndexOfMoreProjectsThanAPackageHoldsIsRefused) {
    const QString path = withProjects([](Json& projects) {
        // Names a file that the package does hold, so no bundle is missing and the count is what
        // has to be refused.
        const Json small = {{"id", "a"}, {"bundleFilename", "recovery.bin"}};
        // Counts from the projects already listed up to and including the limit, so the list ends
        // one over it. With 2 listed and a limit of 5, `i` runs from 2 to 5 and the list ends with
        // 6.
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
    // In the second case "b" exists and is not mentioned, while the unknown ids are reported in
    // sorted order: "z, y" is asked for and "y, z" comes back.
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
    // Turns the "n" of the first "envelope.json" in the file into an "o". The name belongs to a
    // bundle inside the package, so the outer archive's checksum for that bundle no longer fits.
    damaged[damaged.indexOf("envelope.json") + 1] ^= 1;
    const QString crc = _install.profile.outsidePath(u"damaged.orvel-backup"_s);
    writeFileDurably(crc, damaged);
    EXPECT_TRUE(importFailure(crc, {u"a"_s}).startsWith(u"Invalid recovery package ZIP data ("_s));
    // The refusal must come without a half-filled folder for "a".
    EXPECT_FALSE(QFileInfo::exists(_install.recoveredFolder(u"a"_s)));

    // A repeat that is not chosen does not matter, and a choice made twice counts once.
    EXPECT_EQ(_install.importSelected(twiceA, {u"b"_s, u"b"_s}).extracts.size(), 1);
}

TEST_F(RecoveryPackageDefects, NeverWriteOutsideTheirFolderAndLeaveNothingOfTheirOwn) {
    const QString earlier = _install.recoveredFolder(u"a"_s);
    // Covers the parent and current folder, both kinds of separator, a drive prefix and the empty
    // id, so that the answer does not depend on the platform the test runs on.
    for (const QString& unsafe : {u".."_s, u"a/b"_s, u"a\\b"_s, u"C:"_s, u""_s, u"."_s}) {
        const QString path =
            withProjects([&](Json& projects) { projects[1]["id"] = unsafe.toStdString(); });
        // The sound project "a" is chosen along with the unsafe one. Its folder must still be
        // absent afterwards, so one bad id stops the whole import.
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
    // The bundle is rightly signed by the identity itself, so the signature is in order and the
    // lack of encryption is the one thing to refuse.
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
    test::PackageInstall other;
    // The recipient is the real identity with its real exchange key, so the forged bundle can be
    // opened. Failing to decrypt is therefore not what gives it away.
    TrustMember self = selfRecipient(_install.identity, _install.clock.now());
    DeviceIdentity impostor = other.identity;
    // The fingerprint is the recovered identity's, but the signing and exchange keys passed below
    // are the other install's. Comparing fingerprints would not be enough to tell them apart.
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
    // "a" is chosen too and its bundle is sound, yet its folder must not remain: the import
    // succeeds for the whole choice or leaves nothing.
    EXPECT_EQ(importFailure(swapped, {u"a"_s, u"b"_s}),
              u"Project bundle was not sealed by the recovered identity: projects/b.orvel");
    EXPECT_FALSE(QFileInfo::exists(_install.recoveredFolder(u"a"_s)));

    // Sealed by the identity, but of another project than the index lists it as.
    const QString misfiled = variant([&](Entries& entries) {
        // Takes a copy of the bytes of "a", found by entry name through the projection to `first`,
        // and then files them under the name of "b". The seal and the sender are both right, so
        // the project inside is what has to be compared with the index.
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

} // namespace
} // namespace orvel
