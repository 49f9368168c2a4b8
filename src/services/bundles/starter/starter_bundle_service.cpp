/*
 * Makes starter files from a project and turns a received one into a project here, or adds its
 * content to a project that is already here. Export makes sure that the project has an origin id,
 * writes the gift entry from it and hands both to the bundle service. Import first reads that
 * entry, then extracts the whole bundle and passes both to a short-lived Apply, which writes the
 * project, its key terms, takes, comments, image references and custom passages in that order. The
 * takes go before the comments, because the map of incoming to local take ids is what places a
 * comment. Afterwards the extracted files are swept, whether the writing succeeded or threw.
 */
#include "services/bundles/starter/starter_bundle_service.h"

#include "models/bundles/owned_file_kind.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/projects/project_store.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "services/bundles/apply/bundle_import_apply_service.h"
#include "services/bundles/apply/incoming_work.h"
#include "services/bundles/bundle_limits.h"
#include "services/bundles/bundle_service.h"
#include "utils/async.h"
#include "utils/checksum.h"
#include "utils/clock.h"
#include "utils/json_record.h"
#include "utils/literals.h"
#include "utils/uuid.h"
#include "utils/zip/zip_reader.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcStarter, "orvel.sharing.starter")

constexpr auto giftEntry = "starter.json"_L1;
// Written by starterGiftPayload and compared exactly by importStarter, so a changed value would
// make existing starters unreadable.
constexpr auto starterFormat = "orvel-starter"_L1;
/// Far above any gift: a name, a few book codes and a translation brief with its versions.
constexpr qint64 maxGiftBytes = 8 * 1024 * 1024;

// Words for the message that refuses a file. An empty kind equals neither value and ends as
// "other".
QString kindName(std::optional<OrvelOwnedKind> kind) {
    if (kind == OrvelOwnedKind::bundle) {
        return u"bundle"_s;
    }
    if (kind == OrvelOwnedKind::backup) {
        return u"backup"_s;
    }
    return u"other"_s;
}

/// The gift's value when it is a text, else empty.
QString giftText(const Json& gift, std::string_view key) {
    const Json& value = jsonMember(gift, key);
    return value.is_string() ? decodeJson<QString>(value) : QString();
}

// Entries that are not texts are dropped one by one, so ["GEN", 5, "EXO"] gives GEN and EXO. An
// empty result makes createOwned fall back to the manifest's book codes.
QStringList giftBookCodes(const Json& gift) {
    const Json& value = jsonMember(gift, "bookCodes");
    QStringList codes;
    if (value.is_array()) {
        for (const Json& code : jsonItems(value)) {
            if (code.is_string()) {
                codes.append(decodeJson<QString>(code));
            }
        }
    }
    return codes;
}

// An unreadable brief does not stop the import: it is logged and the copy starts without one. A
// brief that is missing or not an object is passed over without a log line.
std::optional<TranslationBrief> giftBrief(const Json& gift) {
    const Json& brief = jsonMember(gift, "translationBrief");
    if (!brief.is_object()) {
        return std::nullopt;
    }
    try {
        return TranslationBrief::fromJson(brief);
    } catch (const JsonError& error) {
        qCWarning(lcStarter) << "The starter's brief cannot be read:" << error.what();
        return std::nullopt;
    }
}

// Each version is decoded on its own, so one that cannot be read costs only itself and the others
// keep their order.
QList<BriefVersion> giftBriefVersions(const Json& gift) {
    QList<BriefVersion> versions;
    const Json& list = jsonMember(gift, "briefVersions");
    if (!list.is_array()) {
        return versions;
    }
    for (const Json& version : jsonItems(list)) {
        if (auto read = version.is_object() ? tryDecodeJson<BriefVersion>(version) : std::nullopt) {
            versions.append(std::move(*read));
        }
    }
    return versions;
}

// Checks nothing: a missing or mistyped field becomes empty, and importStarter then judges the
// format. The keys must match those that starterGiftPayload writes.
StarterGift readGift(const Json& gift) {
    return {.format = giftText(gift, "format"),
            .name = giftText(gift, "name"),
            .bookCodes = giftBookCodes(gift),
            .projectType = giftText(gift, "projectType"),
            .starterOriginId = giftText(gift, "starterOriginId"),
            .translationBrief = giftBrief(gift),
            .briefVersions = giftBriefVersions(gift),
            .briefLanguage = giftText(gift, "briefLanguage")};
}

/// The type of a copy made from a starter. A copy is the receiver's own work, which a resource
/// project never holds: such a project is never made active nor backed up, so the type of
/// published resources counts as none given.
ProjectType ownedCopyType(const QString& giftType, const QString& manifestType) {
    // The gift's type goes before the manifest's. With a gift type of published resources and
    // another type in the manifest, the manifest's is taken; when both are empty or resources, the
    // type for an empty code is used.
    for (const QString& code : {giftType, manifestType}) {
        if (!code.isEmpty() && projectTypeFromCode(code) != ProjectType::resource) {
            return projectTypeFromCode(code);
        }
    }
    return projectTypeFromCode({});
}

// Whether an exported starter takes the term along. A deleted term goes only if it was edited
// after its deletion: deleted at 10:00 and updated at 10:05 it is carried, updated at 10:00 it is
// not. An unknown update time proves no later edit, so it is ruled out before the comparison.
bool carriesKeyTerm(const ProjectKeyTerm& term) {
    if (!term.deletedAt) {
        return true;
    }
    return term.updatedAt != unknownTimestamp && term.updatedAt > *term.deletedAt;
}

// The paths that the maps hold, without their keys. A path that occurs under several keys or in
// several maps is in the set once.
QSet<QString> filesOf(std::initializer_list<const OrderedMap<QString, QString>*> maps) {
    QSet<QString> files;
    for (const auto* map : maps) {
        for (const auto& [key, path] : *map) {
            files.insert(path);
        }
    }
    return files;
}

using PassageChecksum = std::pair<QString, QString>;

/// The id of the first of the takes with each passage and checksum, which an update of a copy
/// takes for the incoming take of that passage and checksum. Looked up, not searched: a copy of a
/// whole Bible would otherwise hold the window for the square of its takes. A take recorded here
/// has no checksum stored, and its file is hashed where an incoming take of its passage has its
/// size: the project that a starter came from, or another copy of it, holds such takes of the
/// starter's own work. Blocks while it reads the files.
QHash<PassageChecksum, QString> firstTakeByPassageChecksum(const TakeList& takes,
                                                           const BundleImportResult& incoming) {
    // Passage and file size of each incoming take with audio. A size is cheap to read, so it
    // decides which local files are worth hashing: a local take of 500 bytes is hashed only if an
    // incoming take of the same passage has 500 bytes too.
    QSet<std::pair<QString, qint64>> incomingSizes;
    for (const BundleRecording& take : incoming.manifest.recordings) {
        const QString audio = incoming.audioFiles.value(take.id);
        if (!audio.isEmpty()) {
            incomingSizes.insert({incomingPassageId(take), QFileInfo(audio).size()});
        }
    }
    QHash<PassageChecksum, QString> first;
    for (const TranslationRecording& take : takes) {
        QString checksum = take.checksum;
        if (checksum.isEmpty() &&
            incomingSizes.contains({take.pericopeId, QFileInfo(take.filePath).size()})) {
            // A file that cannot be hashed leaves the checksum empty, and the take is then left
            // out of the map below.
            checksum = sha256OfFileBlocking(take.filePath).value_or(QString());
        }
        const PassageChecksum key(take.pericopeId, checksum);
        // An empty checksum must not become a key, or unrelated takes of a passage would count as
        // the same. A key that is already there stays, which makes the first take in the list's
        // order win.
        if (!checksum.isEmpty() && !first.contains(key)) {
            first.insert(key, take.id);
        }
    }
    return first;
}

} // namespace

/// One starter import, once its bundle was extracted.
class StarterBundleService::Apply {
public:
    // The manifest is a reference into the import result, which the shared pointer keeps alive.
    // The gift is a reference to the caller's object, which must outlive this one. The time is
    // read once, so all records of one import carry the same stamp.
    Apply(OrvelAppState& state, PreferenceStore& preferences,
          std::shared_ptr<const BundleImportResult> imported, const StarterGift& gift)
        : _state(state),
          _preferences(preferences),
          _in(std::move(imported)),
          _manifest(_in->manifest),
          _gift(gift),
          _localFingerprint(state.identities().localFingerprint()),
          _now(state.clock().now()) {}

    // Makes a new project under a fresh id, with the local user as its creator. The gift's name
    // and book codes win where they are not empty, else the manifest's are used; the brief and its
    // versions come from the gift alone, the stages from the manifest alone.
    QCoro::Task<StarterImportResult> createOwned(QString originId) {
        const QString id = newUuid();
        const BundleProject& incoming = _manifest.project;
        const QString& name = _gift.name;
        const QStringList& bookCodes = _gift.bookCodes;
        Project project{
            .id = id,
            .name = name.isEmpty() ? incoming.name : name,
            .bookCodes = bookCodes.isEmpty() ? incoming.bookCodes : bookCodes,
            .colorIndex = _state.projects().nextProjectColorIndex(incoming.colorIndex),
            .projectType = ownedCopyType(_gift.projectType, incoming.projectType),
            .createdAt = _now,
            .updatedAt = _now,
            .creatorFingerprint = _localFingerprint,
            .currentRound = 0,
            .translationBrief = _gift.translationBrief,
            .briefVersions = _gift.briefVersions,
            .briefLanguage = _gift.briefLanguage,
            .stages = incoming.stages.value_or(ProjectStageList()),
            .stageListHighWater = 0,
            .starterOriginId = originId,
        };
        // The project has to be in the store before its terms: addKeyTerms looks it up there and
        // drops all terms when it finds none.
        _state.projects().createProject(project);
        co_await addKeyTerms(id, co_await incomingKeyTerms(id));
        // No merge: the project is new, so there are no takes or passages of its own to compare
        // with.
        co_return co_await applyContent(id, false, false);
    }

    // Adds what the project lacks. Its name, books, brief and stages stay as they are here; of the
    // project's own fields only the origin id, the key terms and the update time can change.
    QCoro::Task<StarterImportResult> updateExisting(Project project, QString originId) {
        ProjectStore& projects = _state.projects();
        // An empty incoming id does not erase the stored one, and an equal one causes no write.
        if (!originId.isEmpty() && originId != project.starterOriginId) {
            project.starterOriginId = originId;
            project.updatedAt = _now;
            projects.updateProject(project);
        }
        co_await addKeyTerms(project.id, co_await incomingKeyTerms(project.id));
        co_return co_await applyContent(project.id, true, true);
    }

private:
    // The takes must come first, since applyComments finds its targets through the ids that
    // applyRecordings returns. The count covers only takes that were added, not those matched with
    // a take already here.
    QCoro::Task<StarterImportResult> applyContent(QString projectId, bool merge, bool updated) {
        const auto [created, takeIds] = co_await applyRecordings(projectId, merge);
        co_await applyComments(projectId, takeIds);
        applyImageReferences(projectId);
        applyCustomPassages(projectId, merge);
        co_return StarterImportResult{.recordingsImported = created, .updatedExisting = updated};
    }

    /// Read and rehomed on a worker: a glossary of thousands of terms takes a while.
    QCoro::Task<KeyTermMap> incomingKeyTerms(QString projectId) {
        // The worker's function holds its own share of the import result, so the manifest that it
        // reads does not depend on this object.
        co_return co_await guarded(
            &_state, _state.awaitGivingTurns(offThreadInBackground([in = _in, projectId] {
                return incomingProjectKeyTerms(projectId, in->manifest, in->keyTermFiles)
                    .project.keyTerms;
            })));
    }

    /// Adds the terms that the project does not hold yet, and never replaces one that it holds.
    /// They are encoded for the disk on a worker first: in the turn that stores them, thousands
    /// would hold the window.
    QCoro::Task<> addKeyTerms(QString projectId, KeyTermMap terms) {
        ProjectStore& projects = _state.projects();
        // Looks the project up anew at each call, because this runs both before and after a wait.
        // A project that is gone counts as holding every term, which empties the list and ends the
        // work.
        const auto held = [&projects, &projectId](const QString& termId, const ProjectKeyTerm&) {
            const Project* project = projects.findProject(projectId);
            return !project || project->keyTerms.contains(termId);
        };
        terms.removeIf(held);
        if (terms.isEmpty()) {
            co_return;
        }
        co_await guarded(&_state, _state.awaitGivingTurns(
                                      projects.prepareKeyTermsToWrite(projectId, terms.values())));
        // The project may have been removed during the wait, so it is checked before anything is
        // written.
        _pacer.throwIfProjectGone(projectId);
        // The user may have added terms of their own in the window's turns.
        terms.removeIf(held);
        const Project* stored = projects.findProject(projectId);
        if (terms.isEmpty() || !stored) {
            co_return;
        }
        // Copied from the store after the wait, not before it: an older copy would undo what the
        // user changed in the meantime. The loop, the stamp and the update run without a wait
        // between them, so nothing can come in between.
        Project enlarged = *stored;
        for (const auto& [termId, term] : terms) {
            enlarged.keyTerms.insert(termId, term);
        }
        enlarged.updatedAt = _now;
        projects.updateProject(std::move(enlarged));
    }

    /// The local fingerprint for a stamp that the sender had set.
    [[nodiscard]] QString restamped(const QString& by) const {
        // An empty stamp stays empty, so a field that nobody had signed does not appear as edited
        // by the local user.
        return by.isEmpty() ? QString() : _localFingerprint;
    }

    /// On a worker: the files of the takes here may have to be hashed.
    QCoro::Task<QHash<PassageChecksum, QString>> takesHereByPassageChecksum(QString projectId) {
        co_return co_await guarded(
            &_state, _state.awaitGivingTurns(offThreadInBackground(
                         [takes = _state.takes().recordingsForProjectId(projectId), in = _in] {
                             return firstTakeByPassageChecksum(takes, *in);
                         })));
    }

    // Returns how many takes were added, and the id here for each manifest take that was added or
    // matched. A take that was skipped is not in the map, so its comments are skipped as well.
    QCoro::Task<std::pair<int, QHash<QString, QString>>> applyRecordings(QString projectId,
                                                                         bool merge) {
        // Made once, before the loop adds anything, so takes added below are not in it. Of two
        // incoming takes with the same passage and checksum, both are added if no such take was
        // here, and both lead to the one here if there was.
        const QHash<PassageChecksum, QString> existing =
            merge ? co_await takesHereByPassageChecksum(projectId)
                  : QHash<PassageChecksum, QString>();
        QHash<QString, QString> takeIds;
        int created = 0;
        for (const BundleRecording& take : _manifest.recordings) {
            co_await guarded(&_state, _pacer.next(projectId));
            const QString audio = _in->audioFiles.value(take.id);
            const QString passage = incomingPassageId(take);
            // Without a file or a passage the take could not be played or placed, so it is passed
            // over and not counted.
            if (audio.isEmpty() || passage.isEmpty()) {
                continue;
            }
            if (merge && !take.checksum.isEmpty()) {
                if (const auto same = existing.constFind({passage, take.checksum});
                    same != existing.cend()) {
                    // The take here stays untouched; nothing of the incoming one is merged into
                    // it. Its id is still noted, so that new comments on the incoming take reach
                    // it.
                    takeIds.insert(take.id, *same);
                    continue;
                }
            }
            // Gives the base record; the assignments after it replace single fields and so have to
            // follow it.
            TranslationRecording incoming =
                incomingTake(take, {.projectId = projectId,
                                    .pericopeId = passage,
                                    .filePath = audio,
                                    .fileSizeBytes = QFileInfo(audio).size(),
                                    .keepPerTakeFields = false,
                                    .acceptPerTakeAuthors = false,
                                    .stampFingerprint = _localFingerprint,
                                    .manifestCreatedAt = _manifest.createdAt,
                                    .now = _now});
            // The receiver becomes the author of a copy that is theirs.
            incoming.id = newUuid();
            // A count from the file may be negative, and is then raised to 0: -3 becomes 0, 4
            // stays 4.
            incoming.statusEditCount = std::max(take.statusEditCount, 0);
            incoming.btUpdatedBy = restamped(take.btUpdatedBy);
            incoming.txUpdatedBy = restamped(take.txUpdatedBy);
            incoming.labelUpdatedBy = restamped(take.labelUpdatedBy);
            incoming.referenceUpdatedBy = restamped(take.referenceUpdatedBy);
            incoming.verseMarkersUpdatedBy = restamped(take.verseMarkersUpdatedBy);
            incoming.sourceExportedBy = restamped(take.sourceExportedBy);
            incoming.labelEditCount = std::max(take.labelEditCount, 0);
            // The time of an earlier export and the id of the take it came from are cleared, since
            // the copy is a take of its own here.
            incoming.sourceExportedAt.reset();
            incoming.sourceRecordingId.reset();
            incoming.waveformEnvelopeKnown = false;
            // Noted before the next line moves the take away, after which its id could no longer
            // be relied on.
            takeIds.insert(take.id, incoming.id);
            _state.takes().addRecording(std::move(incoming));
            ++created;
        }
        co_return std::pair(created, takeIds);
    }

    // Goes through the comments of the manifest and adds those whose take is in the map. The
    // author's name is resolved once for all of them, and is empty when there is no local
    // fingerprint.
    QCoro::Task<> applyComments(QString projectId, QHash<QString, QString> takeIds) {
        const QString authorName = _localFingerprint.isEmpty()
                                       ? QString()
                                       : _state.identities().resolveDisplayName(_localFingerprint);
        for (const BundleComment& comment : _manifest.comments) {
            co_await guarded(&_state, _pacer.next(projectId));
            const auto take = takeIds.constFind(comment.recordingId);
            // The user may have deleted the take for good in one of the window's turns.
            if (take == takeIds.cend() || !_state.takes().hasRecordingId(*take, projectId) ||
                alreadyPresent(*take, comment)) {
                continue;
            }
            const QString audio = _in->commentFiles.value(comment.id);
            // A fresh id makes this an addition that keeps the comment's own round.
            RefineComment added = incomingComment(comment, audio, _in->commentImageFiles);
            added.id = newUuid();
            // The manifest names the sender's take, so the comment is moved to the id that the
            // take has here.
            added.recordingId = *take;
            added.authorName = authorName;
            added.authorFingerprint = _localFingerprint;
            added.authorIsImported = false;
            _state.comments().importOrMergeRefineComment(added);
        }
    }

    // Compares instant, text and audio length, since id and author cannot serve: an added comment
    // gets a fresh id and the local author. Equal text at the same instant with 0 ms and with 1200
    // ms of audio counts as two comments.
    [[nodiscard]] bool alreadyPresent(const QString& takeId, const BundleComment& comment) const {
        return std::ranges::any_of(_state.comments().refineCommentsFor(takeId),
                                   [&](const RefineComment& local) {
                                       return local.createdAt.isSameInstant(comment.createdAt) &&
                                              local.text == comment.text &&
                                              local.audioDurationMs == comment.audioDurationMs;
                                   });
    }

    // Takes no merge flag: a new copy and an update hand each reference to the store in the same
    // way.
    void applyImageReferences(const QString& projectId) {
        for (const UserImageReference& reference :
             incomingImageReferences(projectId, _manifest, _in->imageReferenceFiles)) {
            _state.images().importImageReference(reference);
        }
    }

    // In a merge, passages are matched by id alone, and one that is already here keeps its local
    // form. With a and b here and b and c incoming, only c is stored.
    void applyCustomPassages(const QString& projectId, bool merge) {
        if (_manifest.customPassages.isEmpty()) {
            return;
        }
        // A copy, because the import result is shared and constant while the list is thinned out
        // below.
        QList<CustomPassage> incoming = _manifest.customPassages;
        if (merge) {
            CustomPassageService passages(_preferences);
            passages.load(projectId);
            QSet<QString> known;
            for (const CustomPassage& passage : passages.passages()) {
                known.insert(passage.id);
            }
            incoming.removeIf(
                [&](const CustomPassage& passage) { return known.contains(passage.id); });
        }
        if (!incoming.isEmpty()) {
            BundleImportApplyService::storeCustomPassages(_state, _preferences, projectId,
                                                          incoming);
        }
    }

    OrvelAppState& _state;
    PreferenceStore& _preferences;
    // Must stay declared before the manifest reference: members are initialised in the order of
    // declaration, and that reference is taken from this pointer.
    const std::shared_ptr<const BundleImportResult> _in;
    const BundleManifest& _manifest;
    const StarterGift& _gift;
    const QString _localFingerprint;
    const Timestamp _now;
    RecordPacer _pacer{_state};
};

StarterBundleService::StarterBundleService(BundleService& bundles, OrvelAppState& state,
                                           PreferenceStore& preferences)
    : _bundles(bundles), _state(state), _preferences(preferences) {}

// Returns the project's origin id, making one if it has none. A new id is stored and flushed
// before it is returned, so the project here is already marked when the file that carries the id
// is written. If the project is not in the store, the id is returned without being stored.
QCoro::Task<QString> StarterBundleService::ensureStarterOriginId(Project project) {
    const QString stored = project.starterOriginId.trimmed();
    if (!stored.isEmpty()) {
        co_return stored;
    }
    const QString id = newUuid();
    // The mark goes onto the store's current project rather than the one passed in, which may be
    // older and would overwrite newer changes.
    if (const Project* held = _state.projects().findProject(project.id)) {
        Project marked = *held;
        marked.starterOriginId = id;
        marked.updatedAt = _state.clock().now();
        _state.projects().updateProject(std::move(marked));
        co_await guarded(this, _state.flush());
    }
    co_return id;
}

// All changes are made to a copy, so the stored project keeps its published recordings, bundle
// type and deleted terms.
QCoro::Task<QString> StarterBundleService::exportStarter(QList<RefineComment> comments,
                                                         QList<CustomPassage> customPassages,
                                                         QList<UserImageReference> imageReferences,
                                                         Project project,
                                                         QHash<QString, QString> takePaths,
                                                         QList<TranslationRecording> takes) {
    const QString originId = co_await ensureStarterOriginId(project);
    KeyTermMap carried;
    for (const auto& [key, term] : project.keyTerms) {
        if (carriesKeyTerm(term)) {
            carried.insert(key, term);
        }
    }
    Project exported = project;
    // Set by hand, because the project passed in was copied before ensureStarterOriginId may have
    // made the id.
    exported.starterOriginId = originId;
    exported.publishedRecordings.clear();
    exported.bundleType.reset();
    exported.keyTerms = std::move(carried);
    // Built before the project is moved into the export request below.
    const QByteArray gift = toJsonBytes(starterGiftPayload(exported), JsonStyle::twoSpaces);

    // The bundle is left open: importStarter needs the project itself and refuses a bundle of
    // which only the envelope can be read.
    co_return co_await guarded(
        this, _bundles.exportBundle({.bundleType = BundleType::contribute,
                                     .comments = std::move(comments),
                                     .customPassages = std::move(customPassages),
                                     .imageReferences = std::move(imageReferences),
                                     .project = std::move(exported),
                                     .recordingFiles = std::move(takePaths),
                                     .recordings = std::move(takes),
                                     .securityLevel = SecurityLevel::open},
                                    {.includeProjectKeyTerms = true,
                                     .extraArchiveFiles = {{QString(giftEntry), gift}},
                                     .fileExtension = u"orvel-starter"_s,
                                     .fileTypeLabel = u"starter"_s}));
}

// The counterpart of readGift, so a key renamed here has to be renamed there. Empty or absent
// optional fields are left out, which readGift turns back into empty values.
Json StarterBundleService::starterGiftPayload(const Project& project) {
    return JsonWriter()
        .set("format", QString(starterFormat))
        .set("version", 1)
        .set("name", project.name)
        .set("bookCodes", project.bookCodes)
        .set("projectType", codeOf(project.projectType))
        .setIfNotEmpty("starterOriginId", project.starterOriginId)
        .setIfPresent("translationBrief", project.translationBrief)
        .setIfNotEmpty("briefVersions", project.briefVersions)
        .setIfNotEmpty("briefLanguage", project.briefLanguage)
        .take();
}

// Gives nothing for each way a file can fail to be a starter: an archive that cannot be opened, no
// gift entry, or an entry that is not a JSON object. What the worker throws arrives at the wait
// and is logged, so the caller has one case to handle.
QCoro::Task<std::optional<StarterGift>> StarterBundleService::readStarterGift(QString path) {
    try {
        co_return co_await offThread([path]() -> std::optional<StarterGift> {
            ZipReader archive(path, maxBundleEntries);
            const ZipEntry* entry = archive.findFile(u"starter.json");
            if (!entry) {
                return std::nullopt;
            }
            // The parsed file goes here, on the worker: a padded one takes seconds to free.
            const auto json = tryParseJson(archive.read(*entry, maxGiftBytes));
            return json && json->is_object() ? std::optional(readGift(*json)) : std::nullopt;
        });
    } catch (const std::exception& error) {
        qCInfo(lcStarter) << "Not a starter:" << error.what();
        co_return std::nullopt;
    }
}

// The project to update when a starter with this origin comes again. Several copies can share an
// origin; the one created first is chosen, so of copies made at 09:00 and 10:00 the first is
// returned. On equal times the earlier in the list stays.
std::optional<Project> StarterBundleService::liveProjectForOrigin(const OrvelAppState& state,
                                                                  const QString& originId) {
    const QString id = originId.trimmed();
    if (id.isEmpty()) {
        // Without this, an empty id would match each project that has no origin.
        return std::nullopt;
    }
    std::optional<Project> first;
    for (const Project& project : state.projects().projects()) {
        if (project.starterOriginId == id && (!first || project.createdAt < first->createdAt)) {
            first = project;
        }
    }
    return first;
}

QCoro::Task<StarterImportResult>
StarterBundleService::importStarter(std::optional<QString> targetProjectId, QString extractDir,
                                    QString path, StarterImportMode mode) {
    const auto kind = classifyOwnedOrvelPath(path);
    if (kind != OrvelOwnedKind::starter) {
        throw BundleException(u"Not a starter file (classified as %1)"_s.arg(kindName(kind)));
    }
    // An update compares with the takes, comments and terms held here, so they must all be read
    // first; one not read yet would look missing and be added again.
    co_await guarded(this, _state.awaitAllRecordsRead());
    // The small entry is read before the bundle is extracted, so a file that is no starter is
    // refused before anything is unpacked.
    const auto gift = co_await guarded(this, readStarterGift(path));
    if (!gift || gift->format != starterFormat) {
        throw BundleException(u"Not a starter file (no starter.json)"_s);
    }
    // Shared, because the workers that Apply starts hold it as well.
    const auto imported = std::make_shared<const BundleImportResult>(
        co_await guarded(this, _bundles.importBundle(path, {.extractDir = extractDir})));
    // Of a sealed bundle only the envelope was read, which holds no project to copy.
    if (imported->envelope) {
        throw BundleException(u"Not a starter file (encrypted)"_s);
    }

    // Either the result or the failure is set after the block. The exception is kept rather than
    // handled in place, because a coroutine cannot wait inside a catch handler and the sweep below
    // has to be awaited.
    std::optional<StarterImportResult> result;
    std::exception_ptr failure;
    try {
        Apply apply(_state, _preferences, imported, *gift);
        const QString originId = gift->starterOriginId;
        // Update mode without a target id, or with one for which no project is found, ends in a
        // new copy rather than an error.
        const Project* held =
            mode == StarterImportMode::update && targetProjectId && !targetProjectId->isEmpty()
                ? _state.projects().projectById(*targetProjectId)
                : nullptr;
        // Copied at once, since a pointer into the store may not stay valid through the waits that
        // follow.
        const std::optional<Project> target = held ? std::optional(*held) : std::nullopt;
        // Its writes reach the disk as one transaction: a kill leaves the whole copy or nothing
        // of it, though the window has its turns while the records go in, and saves in them.
        result = co_await guarded(this, _state.runWithOwnWrites([&] {
            return target ? apply.updateExisting(*target, originId) : apply.createOwned(originId);
        }));
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Gets the paths of all extracted files, used or not: a matched take or a skipped comment
    // leaves a file that no record here took over. Images are passed apart from the other files.
    co_await BundleImportApplyService::sweepExtractedImportFiles(
        _state, filesOf({&imported->audioFiles, &imported->commentFiles, &imported->keyTermFiles}),
        filesOf({&imported->imageReferenceFiles, &imported->commentImageFiles}));
    // Rethrown only after the sweep, so a failed import also cleans up before the caller learns of
    // it.
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return *result;
}

} // namespace orvel
