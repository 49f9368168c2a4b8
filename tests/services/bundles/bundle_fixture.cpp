/*
 * Supplies the senders, takes, requests and archive helpers that bundle tests are built from. A
 * Sender holds new keys and the identity derived from them; a BundleFixture collects takes on disk
 * and turns them into requests and options, then waits for its service to export or import.
 * Requests copy the fixture's project and lists at the moment of the call, so takes have to be
 * added first. The archive helpers work on plain ZIP entries and know nothing of manifests or
 * encryption.
 */
#include "bundle_fixture.h"

#include "models/identity/fingerprint_words.h"
#include "services/security/crypto_service.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/hash.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

namespace orvel::test {

// The keys are generated anew for each sender, so the fingerprint changes from run to run. Tests
// have to compare with the sender's identity and not with a fixed text.
Sender::Sender(const QString& name)
    : signing(CryptoService::generateSigningKeyPair()),
      exchange(CryptoService::generateExchangeKeyPair()) {
    identity = {.displayName = name,
                .publicSigningKey = signing.publicKey.bytes,
                .publicExchangeKey = exchange.publicKey.bytes,
                .fingerprint = deriveFingerprint(signing.publicKey.bytes)};
}

// The identity holds the exchange key as raw bytes, while a recipient carries it as base64 text.
BundleRecipient Sender::asRecipient() const {
    return {.displayName = identity.displayName,
            .fingerprint = identity.fingerprint,
            .publicExchangeKey = encodeBase64(identity.publicExchangeKey)};
}

BundleFixture::BundleFixture() {
    project.id = u"project-1"_s;
    project.name = u"Mark's Gospel"_s;
    project.bookCodes = {u"MRK"_s};
}

// Writes the audio and lists the take under its id. The returned take is a copy: changing it has
// no effect on the list unless a test puts it back.
TranslationRecording BundleFixture::addTake(const QString& id, const QByteArray& bytes) {
    // The sender's own file is named for what its disk takes: a peer's id may be longer.
    const QString name = id.toUtf8().size() > 200 ? sha256Hex(id) : id;
    const QString file = makeFile(path(u"audio/"_s + name + ".m4a"_L1), bytes);
    TranslationRecording take{.id = id,
                              .projectId = project.id,
                              .pericopeId = u"mrk-1-1-8"_s,
                              .filePath = file,
                              .durationMs = 1200,
                              .indexReference = u"MRK 1:1-8"_s,
                              .verseMarkers = {{.verseStart = 1001, .backTranslation = u"bt"_s}},
                              .authorFingerprint = u"Eagle-Falcon-Hawk"_s};
    takes.append(take);
    files.insert(id, file);
    return take;
}

// Holds the paths of the audio and not its bytes, so a file rewritten after this call is exported
// with its new content.
BundleExportRequest BundleFixture::request(BundleType type, SecurityLevel level) const {
    return {.bundleType = type,
            .project = project,
            .recordingFiles = files,
            .recordings = takes,
            .securityLevel = level};
}

BundleExportOptions BundleFixture::signedBy(const Sender& sender) const {
    return {.identity = sender.identity,
            .signingKeyPair = sender.signing,
            .exchangeKeyPair = sender.exchange};
}

// These options also serve for open and signed bundles, where the recipient does not get in the
// way, so a test can run several levels with one set.
BundleExportOptions BundleFixture::sealed(const Sender& sender, const Sender& recipient) const {
    BundleExportOptions options = signedBy(sender);
    options.recipientMembers = QList{recipient.asRecipient()};
    return options;
}

// Blocks until the export ends and passes its exception on, which is what tests of refused exports
// rely on.
QString BundleFixture::exportBundle(BundleExportRequest request, BundleExportOptions options) {
    return await(service.exportBundle(std::move(request), std::move(options)));
}

BundleImportResult BundleFixture::importBundle(const QString& bundle, const QString& folder) {
    return await(service.importBundle(bundle, {.extractDir = folder}));
}

QString BundleFixture::freshImportFolder() {
    // The counter is raised first, so the folders are import_1, import_2 and so on, and no two
    // imports of one fixture meet in the same folder.
    return profile.supportPath(u"recordings/import_%1"_s.arg(++_imports));
}

// Builds a request from existing files without a fixture. Ids come from the position in the list,
// take_0 for the first, so the same path may be given twice; an empty list gives a request without
// takes.
BundleExportRequest requestForTakeFiles(const QStringList& paths, SecurityLevel level) {
    BundleExportRequest request{.bundleType = BundleType::refine, .securityLevel = level};
    request.project.id = u"project-1"_s;
    request.project.name = u"Mark"_s;
    request.project.bookCodes = {u"MRK"_s};
    for (qsizetype index = 0; index < paths.size(); ++index) {
        const QString id = u"take_%1"_s.arg(index);
        request.recordings.append({.id = id,
                                   .projectId = request.project.id,
                                   .pericopeId = u"mrk-1-1-8"_s,
                                   .filePath = paths[index],
                                   .durationMs = 1200});
        request.recordingFiles.insert(id, paths[index]);
    }
    return request;
}

// Keeps the order of the archive, which tests rely on to find the manifest or envelope first.
// Sealed entries are returned still encrypted, and each entry is loaded into memory whole.
QList<std::pair<QString, QByteArray>> readArchive(const QString& path) {
    ZipReader archive(path);
    QList<std::pair<QString, QByteArray>> entries;
    for (const ZipEntry& entry : archive.entries()) {
        entries.append({entry.name, archive.read(entry, anyFileSize)});
    }
    return entries;
}

void writeArchive(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
    // Not the bundles' own writer, which refuses the hostile names that tests hand-make.
    ZipWriter writer(path, ZipCompression::store);
    for (const auto& [name, bytes] : entries) {
        writer.addBytes(name, bytes);
    }
    // A ZIP file ends with the directory of its entries, so it can be completed only after the
    // last one has been added.
    writer.finish();
}

} // namespace orvel::test
