// Opens the input as a recovery package, as the identity that the seed packages were made by: it
// is inspected, its people read, and every project it lists imported. Each may fail, but only in
// the package's, the payload's, the index's or a bundle's own terms; nothing may be written
// outside the folders of recovered projects, and a failed import must leave none of them.

#include "fuzz/fuzzing.h"
#include "models/identity/fingerprint_words.h"
#include "services/backup/recovery_package_service.h"
#include "services/bundles/bundle_exception.h"
#include "services/security/crypto_service.h"
#include "support/waiting.h"
#include "utils/clock.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace orvel {
namespace {

// Rethrows the stored exception so that the catch clauses sort it by type: the first four fall
// through to true, anything else gives false. The order matters, as the general std::exception
// clause would otherwise take any of the four that derives from it. The pointer must not be null;
// both callers pass the current exception from inside a handler.
bool isOwnFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const RecoveryPackageException&) {
    } catch (const RecoveryFormatException&) {
    } catch (const JsonError&) {
    } catch (const BundleException&) {
    } catch (const std::exception& error) {
        qWarning("Failed with: %s", error.what());
        return false;
    } catch (...) {
        return false;
    }
    return true;
}

/// The identity of the seeds: its seeds are fixed, so its packages can be made again.
struct Recovered {
    // The payload's default initializer has run by the time this body starts, so its seeds can be
    // used. Both key pairs come before the identity, which takes their public keys and a
    // fingerprint of the signing key.
    Recovered() {
        signing = CryptoService::signingKeyPairFromSeed(payload.signingSeed);
        exchange = CryptoService::exchangeKeyPairFromSeed(payload.exchangeSeed);
        identity = {.displayName = payload.displayName,
                    .publicSigningKey = signing.publicKey.bytes,
                    .publicExchangeKey = exchange.publicKey.bytes,
                    .fingerprint = deriveFingerprint(signing.publicKey.bytes, u"en"_s)};
    }

    // Other seed bytes here would give other keys, and packages made earlier would then belong to
    // a different identity.
    RecoveryPayload payload{.signingSeed = QByteArray(32, '\1'),
                            .exchangeSeed = QByteArray(32, '\2'),
                            .displayName = u"Seed"_s};
    DeviceIdentity identity;
    SigningKeyPair signing;
    ExchangeKeyPair exchange;
};

/// A package of the seeds' identity with two projects and its people, to start the corpus with.
void writeSeedPackage(const QString& target) {
    // QCoreApplication keeps referring to the count and the arguments, so they are declared before
    // it and outlive it.
    int count = 1;
    char program[] = "recovery_package_fuzzer";
    char* arguments[] = {program, nullptr};
    QCoreApplication application(count, arguments);
    QTemporaryDir root;
    const SystemClock clock;
    const AppFolders folders(
        {.profile = root.filePath(u"profile"_s), .systemTemporary = root.path()});
    const Recovered recovered;
    RecoveryPackageExportRequest request{.exchangeKeyPair = recovered.exchange,
                                         .identity = recovered.identity,
                                         .payload = recovered.payload,
                                         .signingKeyPair = recovered.signing};
    request.collaborators.knownIdentities.insert(u"one-two-three"_s, u"Bola"_s);
    // For id "a" this gives a file a.m4a of five bytes and a take rec_a; the take's id is also the
    // key under which takeFiles holds that file.
    for (const QString& id : {u"a"_s, u"b"_s}) {
        const QString audio = root.filePath(id + u".m4a"_s);
        writeFileDurably(audio, QByteArrayView("audio"));
        TranslationRecording take{
            .id = u"rec_"_s + id, .projectId = id, .pericopeId = u"passage-1"_s, .filePath = audio};
        request.projects.append({.project = {.id = id,
                                             .name = id,
                                             .creatorFingerprint = recovered.identity.fingerprint},
                                 .takes = {take},
                                 .takeFiles = {{take.id, audio}}});
    }
    RecoveryPackageService service(folders, clock);
    // The package is copied out before the function ends, since root then deletes its folder and
    // all that was made in it.
    const QString made = test::await(service.exportPackage(request));
    copyFileDurably(made, target);
}

} // namespace
} // namespace orvel

/// With ORVEL_FUZZ_SEED set to a path, writes a seed package there first.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seed = qEnvironmentVariable("ORVEL_FUZZ_SEED");
    if (!seed.isEmpty()) {
        orvel::writeSeedPackage(seed);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    fuzzing::startFileRun("recovery_package_fuzzer");
    // These are built on the first input and shared by the later ones, so each run has to leave
    // the folder tree as it found it.
    static QTemporaryDir root;
    static const SystemClock clock;
    static const AppFolders folders(
        {.profile = root.filePath(u"profile"_s), .systemTemporary = root.filePath(u"tmp"_s)});
    static RecoveryPackageService service(folders, clock);
    static const Recovered recovered;
    // The folders are made outside the assertion because a release build does not evaluate the
    // argument of Q_ASSERT.
    static const bool prepared = QDir().mkpath(folders.orvelApplicationSupportDirectory()) &&
                                 QDir().mkpath(folders.orvelTempDirectory());
    Q_ASSERT(prepared);

    const QString package = root.filePath(u"input.orvel-backup"_s);
    fuzzing::writeInput(package, data, size);
    const QString recoveredFolder =
        QDir(folders.orvelApplicationSupportDirectory()).filePath(u"recovered_imports"_s);
    // Listed after the input is written, so the package file itself is no difference.
    const QStringList before = fuzzing::everythingBelow(root.path());

    QStringList ids;
    try {
        const RecoveryPackageContents contents = test::await(service.inspectPackage(package));
        for (const RecoveryPackageProjectEntry& entry : contents.index.projects) {
            ids.append(entry.id);
        }
    } catch (...) {
        if (!isOwnFailure(std::current_exception())) {
            qFatal("Inspecting failed in a way of its own");
        }
    }
    // Stands outside any try block: even a failure of the package's own kind thrown here would end
    // the run.
    std::ignore = test::await(
        service.readCollaboratorSnapshot(package, recovered.exchange, recovered.identity));
    if (!ids.isEmpty()) {
        try {
            const RecoveryPackageImportResult result = test::await(service.importSelectedProjects(
                package, ids, recovered.exchange, recovered.identity));
            for (const RecoveredImportExtract& extract : result.extracts) {
                for (const QString& file : extract.result.extractedFiles()) {
                    // The path is cleaned first so that a ".." in it cannot pass for inside, and
                    // the slash keeps a sibling out: with directory /r/a, the file /r/ab/x is
                    // refused.
                    if (!QDir::cleanPath(file).startsWith(extract.directory + u'/')) {
                        qFatal("An import wrote outside its folder: %s", qPrintable(file));
                    }
                }
            }
        } catch (...) {
            if (!isOwnFailure(std::current_exception())) {
                qFatal("Importing failed in a way of its own");
            }
            // Has to come before the cleanup below, which would hide leftovers. The folder itself
            // may remain, as long as it is empty.
            if (QDir(recoveredFolder).exists() &&
                !QDir(recoveredFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                qFatal("A failed import left a folder behind");
            }
        }
    }
    // Recovered projects are the one change allowed, so they go before the trees are compared; the
    // next input then starts without them.
    QDir(recoveredFolder).removeRecursively();
    if (fuzzing::everythingBelow(root.path()) != before) {
        qFatal("Reading a package changed files outside the recovered projects");
    }
    return 0;
}
