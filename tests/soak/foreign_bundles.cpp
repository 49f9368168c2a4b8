/*
 * Plays a second team member who records, comments, signs and exports, and makes bundles that lie
 * under that member's valid signature. `makeForeignBundles` comes first: it stores the member's
 * keys, puts the member into the receiver's circle and leaves three bundles, two open and one
 * sealed. `writeLyingBundle` then unpacks the first of these, changes its manifest by the kind of
 * lie and signs it again with the same stored keys. The two share nothing but the files under
 * `outside`, so they may run in different processes.
 */
#include "soak/foreign_bundles.h"

#include "models/bundles/manifest/bundle_records.h"
#include "models/bundles/manifest/canonical_json.h"
#include "models/identity/fingerprint_words.h"
#include "models/passages/custom_passage.h"
#include "platform/folders/app_folders.h"
#include "services/bundles/bundle_service.h"
#include "services/security/crypto_service.h"
#include "services/security/trust_circle_service.h"
#include "soak/audit.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/security/team_circle.h"
#include "support/waiting.h"
#include "utils/base64.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "utils/zip/zip_writer.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Long enough that reading, checking and converting a bundle last a while, for kills to meet.
constexpr auto takeLength = 30s;
// Sets both the length of the tone and the duration written into the comment, so the two agree.
constexpr auto voiceNoteLength = 4s;

// Also the ending of the lying projects' ids, see `lyingProjectOf`.
const QString foreignProject = u"team-mark"_s;

// Holds the honest bundles alone; the lying ones go to `lies` beside it, so that
// `foreignBundlesIn` does not list them.
QString foreignFolderIn(const QString& outside) {
    return outside + u"/foreign"_s;
}

// The index reference carries the chapter in the thousands and the verse below them: chapter 2
// gives 41002001-41002012, for the reference Mark 2:1-12.
CustomPassage passageOf(const QString& id, int chapter) {
    return {.id = id,
            .title = u"Mark %1"_s.arg(chapter),
            .bookName = u"Mark"_s,
            .reference = u"Mark %1:1-12"_s.arg(chapter),
            .indexReference =
                u"%1-%2"_s.arg(41'000'001 + chapter * 1000).arg(41'000'012 + chapter * 1000)};
}

/// What the team member holds at one time, and writes into a bundle.
struct SentWork {
    Project project;
    QList<CustomPassage> passages;
    QList<TranslationRecording> takes;
    // Audio paths by take id; a take recorded again puts its new path in place of the old one.
    QHash<QString, QString> files;
    QList<RefineComment> comments;
};

/// The second member of the team, whose keys outlive the soak's lives, so that bundles made in any
/// of them carry the signature of the member in the receiver's circle.
class TeamMember {
public:
    // Reads the member's two key seeds from the `keys` file, or makes them on the first run.
    // Without that file a new member would arise, with another fingerprint than the one in the
    // receiver's circle.
    explicit TeamMember(const QString& folder)
        : _folder(folder),
          _folders({.profile = folder + u"/profile"_s, .systemTemporary = folder}) {
        const QString keys = folder + u"/keys"_s;
        if (!QFile::exists(keys)) {
            writeFileDurably(keys, CryptoService::generateSigningKeyPair().seed.toHex() + ' ' +
                                       CryptoService::generateExchangeKeyPair().seed.toHex());
        }
        // The order is that of the writing above: the signing seed, a space, then the exchange
        // seed, both in hex.
        const QList<QByteArray> seeds = readFile(keys).split(' ');
        _signing = CryptoService::signingKeyPairFromSeed(QByteArray::fromHex(seeds.at(0)));
        _exchange = CryptoService::exchangeKeyPairFromSeed(QByteArray::fromHex(seeds.at(1)));
        _identity = {.displayName = u"Bola"_s,
                     .publicSigningKey = _signing.publicKey.bytes,
                     .publicExchangeKey = _exchange.publicKey.bytes,
                     .fingerprint = deriveFingerprint(_signing.publicKey.bytes)};
    }

    [[nodiscard]] const DeviceIdentity& identity() const { return _identity; }

    /// Signs the manifest as the member's install signs its bundles.
    void sign(Json& manifest) const {
        // The signature covers the manifest without itself, so an old one has to go before the
        // bytes are made. This also lets a manifest that was already signed be signed again.
        manifest.erase("signature");
        manifest["signature"] = CryptoService::sign(canonicalJsonBytes(manifest), _signing);
    }

    // Later calls refer to passages by their place in this list, so the order of adding matters.
    void addPassage(SentWork& work, const QString& id, int chapter) const {
        work.passages.append(passageOf(id, chapter));
    }

    // Adds a take, or replaces the one that has the same id. The label is part of the audio file's
    // name, so `bola-2` recorded as "first" and then as "again" leaves two files, and the new
    // sound does not overwrite the old.
    void record(SentWork& work, const QString& id, const CustomPassage& passage, double hertz,
                const QString& label) const {
        TranslationRecording take = makeTake(id, passage.id, foreignProject);
        take.indexReference = passage.indexReference;
        take.authorFingerprint = _identity.fingerprint;
        take.label = label;
        take.durationMs = std::chrono::milliseconds(takeLength).count();
        take.filePath = writeAudioFile(u"%1/audio/%2-%3.m4a"_s.arg(_folder, id, label),
                                       tone(hertz, takeLength));
        // Audio recorded again over a take is stamped as the editor stamps it, so that a later
        // bundle's take is told from an earlier one's.
        for (const TranslationRecording& held : work.takes) {
            // This has to run before the old take is removed below, since the new edit count is
            // the old one plus one. A take under a new id finds no match and gets no stamp here.
            if (held.id == id) {
                take.sourceExportedAt = _clock.nowUtc();
                take.sourceExportedBy = _identity.fingerprint;
                take.sourceExportedEditCount = held.sourceExportedEditCount + 1;
            }
        }
        work.takes.removeIf([&](const TranslationRecording& held) { return held.id == id; });
        work.takes.append(take);
        work.files.insert(id, take.filePath);
    }

    // A comment has either words or a voice note: the spoken kind drops whatever text the builder
    // gave it.
    void comment(SentWork& work, const QString& id, const QString& takeId, bool spoken) const {
        RefineComment comment = makeComment(id, takeId);
        comment.authorName = _identity.displayName;
        comment.authorFingerprint = _identity.fingerprint;
        if (spoken) {
            comment.text.clear();
            comment.audioPath = writeAudioFile(u"%1/comments/%2.m4a"_s.arg(_folder, id),
                                               tone(660, voiceNoteLength));
            comment.audioDurationMs = std::chrono::milliseconds(voiceNoteLength).count();
        } else {
            comment.text = u"Say \"paralysed\" here, as in verse 3."_s;
        }
        work.comments.append(comment);
    }

    /// Exports the work as the member's Share tab does, and leaves the bundle at `target`. With a
    /// recipient, it is sealed for that recipient alone.
    void send(const SentWork& work, const QString& target,
              const std::optional<DeviceIdentity>& recipient = std::nullopt) {
        BundleService bundles(_folders, _clock);
        BundleExportOptions options{
            .identity = _identity, .signingKeyPair = _signing, .exchangeKeyPair = _exchange};
        if (recipient) {
            // The recipient also decides the security level below: trusted with one, signed only
            // without.
            options.recipientMembers = QList{
                BundleRecipient{.displayName = recipient->displayName,
                                .fingerprint = recipient->fingerprint,
                                .publicExchangeKey = encodeBase64(recipient->publicExchangeKey)}};
        }
        const QString written = await(bundles.exportBundle(
            {.bundleType = BundleType::refine,
             .comments = work.comments,
             .customPassages = work.passages,
             .project = work.project,
             .recordingFiles = work.files,
             .recordings = work.takes,
             .securityLevel = recipient ? SecurityLevel::trusted : SecurityLevel::signedOnly},
            std::move(options)));
        ensureFolder(QFileInfo(target).path());
        // `QFile::rename` does not overwrite, so a bundle already at `target` makes this throw.
        // The bundles can therefore be made only once for one `outside` folder.
        if (!QFile::rename(written, target)) {
            throw std::runtime_error("The team member's bundle could not be kept");
        }
    }

private:
    QString _folder;
    AppFolders _folders;
    SystemClock _clock;
    SigningKeyPair _signing;
    ExchangeKeyPair _exchange;
    DeviceIdentity _identity;
};

QString teamMemberFolderIn(const QString& outside) {
    return outside + u"/team-member"_s;
}

} // namespace

// Takes apart the first honest bundle, gives its takes and project names of their own, adds the
// lie, signs and packs it all again. The honest bundles must have been made before.
QString writeLyingBundle(const QString& outside, const QString& kind, const QString& receiver,
                         const std::optional<TranslationRecording>& receiversTake) {
    // The first by name is `bola-1-first.orvel`, which is not sealed, so its manifest can be read
    // here.
    const QString honest = foreignBundlesIn(outside).value(0);
    ZipReader archive(honest);
    QHash<QString, QByteArray> files;
    for (const ZipEntry& entry : archive.entries()) {
        files.insert(entry.name, archive.read(entry, entry.size));
    }
    Json manifest = parseJson(files.value(u"manifest.json"_s));
    const QString prefix = kind + u'-';
    QList<std::pair<QString, QByteArray>> entries;
    Json& takes = manifest.at("recordings");
    for (Json& take : takes) {
        // The prefix keeps the lies apart from the honest takes and from each other: `bola-1`
        // becomes `huge-sizes-bola-1` in the bundle of that kind.
        const QString id = prefix + take.at("id").get<QString>();
        // The audio is fetched under the old file name, so this has to come before `filename` is
        // changed.
        entries.append(
            {BundleRecording::entryNameFor(id), files.value(take.at("filename").get<QString>())});
        take["id"] = id;
        take["filename"] = BundleRecording::entryNameFor(id);
    }
    Json comments = Json::array();
    // The other kinds carry no comments at all. Comments with a file are left out here, as their
    // audio is not copied into the new archive and the bundle would then lie in a second way.
    if (kind == u"ghost-comment"_s) {
        for (const Json& comment : manifest.at("comments")) {
            if (!comment.contains("filename")) {
                Json ghost = comment;
                ghost["id"] = prefix + comment.at("id").get<QString>();
                ghost["recordingId"] = u"nobody"_s;
                comments.push_back(ghost);
            }
        }
    }
    manifest["comments"] = comments;
    // A project id for each kind; only `their-project` replaces it again below.
    manifest["project"]["id"] = lyingProjectOf(kind);
    manifest["project"]["name"] = u"Lies: "_s + kind;
    if (kind == u"missing-file"_s) {
        // The copy gets an id and a file name for which nothing is put into `entries`, so the
        // manifest names audio that the archive does not hold.
        Json absent = takes.at(0);
        absent["id"] = prefix + u"absent"_s;
        absent["filename"] = BundleRecording::entryNameFor(prefix + u"absent"_s);
        takes.push_back(absent);
    } else if (kind == u"duplicate-take"_s) {
        // Both records name the same archive entry, which is there, so the repetition is the only
        // lie.
        takes.push_back(takes.at(0));
    } else if (kind == u"their-project"_s) {
        manifest["project"]["id"] = translatorsProject;
        manifest["project"]["name"] = u"Taken over"_s;
        // Without a take of the receiver's, this kind claims the project alone.
        if (receiversTake) {
            Json claimed = takes.at(0);
            claimed["id"] = receiversTake->id;
            claimed["filename"] = BundleRecording::entryNameFor(receiversTake->id);
            claimed["pericopeId"] = receiversTake->pericopeId;
            claimed["authorFingerprint"] = receiver;
            claimed["label"] = u"Overwritten"_s;
            claimed["sourceExportedAt"] = "2030-01-01T00:00:00.000Z";
            claimed["sourceExportedBy"] = receiver;
            claimed["sourceExportedEditCount"] = 99;
            // The claimed take gets the audio of the bundle's first take, under the entry name
            // that belongs to the receiver's id, so that the file it names is really in the
            // archive.
            entries.append({claimed.at("filename").get<QString>(), entries.first().second});
            takes.push_back(claimed);
        }
    } else if (kind == u"huge-sizes"_s) {
        // Only the manifest's figures change; the audio entries stay as they were.
        for (Json& take : takes) {
            take["durationMs"] = std::numeric_limits<qint64>::max();
            take["fileSizeBytes"] = std::numeric_limits<qint64>::max();
        }
    }
    // Signing comes after the last change to the manifest, or the signature would no longer match.
    // The member is built again from the stored seeds and so signs with the key that the circle
    // knows.
    TeamMember(teamMemberFolderIn(outside)).sign(manifest);
    const QString path = u"%1/lies/%2.orvel"_s.arg(outside, kind);
    ensureFolder(QFileInfo(path).path());
    ZipWriter writer(path, ZipCompression::store);
    writer.addBytes(u"manifest.json"_s, QByteArray::fromStdString(manifest.dump()));
    for (const auto& [name, bytes] : entries) {
        writer.addBytes(name, bytes);
    }
    writer.finish();
    return path;
}

// Each kind but `ghost-comment`, which is handled with the comments, has its branch at the end of
// the changes in `writeLyingBundle`. A kind without any code there would give a bundle that is
// merely renamed.
QList<BundleLie> bundleLies() {
    return {
        // A take whose audio the archive lacks, and a take listed twice.
        {u"missing-file"_s, false},
        {u"duplicate-take"_s, false},
        // The receiver's own project, with a take under the id of one of the receiver's, claimed
        // as the receiver's, with other audio and a newer stamp.
        {u"their-project"_s, true},
        // A comment on a take that nobody has.
        {u"ghost-comment"_s, true},
        // Lengths and sizes that no audio has.
        {u"huge-sizes"_s, true},
    };
}

// For example, `ghost-comment` gives `ghost-comment-team-mark`.
QString lyingProjectOf(const QString& kind) {
    return kind + u'-' + foreignProject;
}

// The name ends in `.json`, so the `*.orvel` filter of `foreignBundlesIn` passes over it.
QString contentsOfSealed(const QString& bundle) {
    return bundle + u".contents.json"_s;
}

// Sorted by name, so the numbers in the file names give the order of sending. The list is empty if
// the folder does not exist.
QStringList foreignBundlesIn(const QString& outside) {
    const QDir folder(foreignFolderIn(outside));
    QStringList bundles;
    for (const QString& name : folder.entryList({u"*.orvel"_s}, QDir::Files, QDir::Name)) {
        bundles.append(folder.filePath(name));
    }
    return bundles;
}

// One `SentWork` grows through the whole method: the later bundle holds all of the first one's
// work and more, not just the changes.
void makeForeignBundles(SecureStore& secrets, const Clock& clock, const DeviceIdentity& receiver,
                        const QString& outside) {
    TeamMember bola(teamMemberFolderIn(outside));
    TrustCircleService circles(secrets, clock);
    await(circles.initialize());
    addToTeam(circles, receiver, bola.identity(), clock.now());

    SentWork work;
    work.project = makeProject(foreignProject);
    work.project.name = u"Bola's Mark"_s;
    work.project.bookCodes = {u"MRK"_s};
    work.project.creatorFingerprint = bola.identity().fingerprint;
    // Ids as the application gives its passages.
    bola.addPassage(work, u"custom-0b6f3c2a-5d1e-4f7a-9c3b-1a2b3c4d5e01"_s, 2);
    bola.addPassage(work, u"custom-0b6f3c2a-5d1e-4f7a-9c3b-1a2b3c4d5e02"_s, 3);
    bola.record(work, u"bola-1"_s, work.passages[0], 330, u"first"_s);
    bola.record(work, u"bola-2"_s, work.passages[0], 370, u"first"_s);
    bola.record(work, u"bola-3"_s, work.passages[1], 415, u"first"_s);
    bola.record(work, u"bola-4"_s, work.passages[1], 440, u"first"_s);
    bola.comment(work, u"bola-note-1"_s, u"bola-1"_s, false);
    bola.comment(work, u"bola-note-2"_s, u"bola-3"_s, true);
    const QString folder = foreignFolderIn(outside);
    bola.send(work, folder + u"/bola-1-first.orvel"_s);

    bola.addPassage(work, u"custom-0b6f3c2a-5d1e-4f7a-9c3b-1a2b3c4d5e03"_s, 4);
    // The same id as before makes this a new recording of a held take, with a raised edit count,
    // another tone and another label.
    bola.record(work, u"bola-2"_s, work.passages[0], 392, u"again"_s);
    bola.record(work, u"bola-5"_s, work.passages[2], 494, u"first"_s);
    bola.comment(work, u"bola-note-3"_s, u"bola-5"_s, true);
    // By now the work holds three passages, five takes and three comments, against two, four and
    // two in the first bundle.
    bola.send(work, folder + u"/bola-2-later.orvel"_s);
    // The same work sealed for the receiver, whose contents only the receiver can read: what it
    // holds lies beside it, for the audit, as the unsealed bundle of that work holds it.
    const QString sealed = folder + u"/bola-3-sealed.orvel"_s;
    // `work` must not change between the last bundle and this one, as the manifest of the last is
    // kept below as the contents of this one.
    bola.send(work, sealed, receiver);
    ZipReader later(folder + u"/bola-2-later.orvel"_s);
    writeFileDurably(contentsOfSealed(sealed),
                     later.read(*later.find(u"manifest.json"), anyFileSize));
}

} // namespace orvel::test
