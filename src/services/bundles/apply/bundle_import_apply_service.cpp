#include "services/bundles/apply/bundle_import_apply_service.h"

#include "models/authorship/author_binding.h"
#include "models/take_merge/take_authorisation.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/images/image_store.h"
#include "providers/orvel_app_state.h"
#include "providers/passages/custom_passage_service.h"
#include "providers/passages/imported_passage_service.h"
#include "providers/projects/project_importer.h"
#include "providers/projects/project_store.h"
#include "providers/store/media_index.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_importer.h"
#include "providers/takes/take_store.h"
#include "services/bundles/apply/incoming_work.h"
#include "services/bundles/bundle_exception.h"
#include "services/recording/audio_import.h"
#include "services/tool_imports/extracted_files.h"
#include "utils/async.h"
#include "utils/let_go_apart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <deque>
#include <limits>

namespace orvel {
namespace {

Q_LOGGING_CATEGORY(lcApply, "orvel.sharing.apply")

/// The work that an apply does between two turns of the window: well under a frame.
constexpr std::chrono::milliseconds workPerTurn{8};

std::optional<Project> readFullState(const std::optional<Json>& json) {
    if (!json) {
        return std::nullopt;
    }
    try {
        return Project::fromJson(*json);
    } catch (const JsonError& error) {
        qCWarning(lcApply) << "The bundle's project state cannot be read:" << error.what();
        return std::nullopt;
    }
}

QSet<QString> valuesOf(const OrderedMap<QString, QString>& map) {
    QSet<QString> values;
    for (const auto& [key, value] : map) {
        values.insert(value);
    }
    return values;
}

bool deleteFolderIfEmpty(const QString& folder) {
    QDir dir(folder);
    return dir.exists() &&
           dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) &&
           dir.rmdir(folder);
}

/// The sweep's work, on a worker: the files that the tests do not keep, then the folders that are
/// left empty, and their parents once.
void deleteUnreferencedFiles(const QSet<QString>& audioPaths, const QSet<QString>& imagePaths,
                             const MediaIndex::PathTest& keepAudio,
                             const MediaIndex::PathTest& keepImage) {
    const std::pair<const QSet<QString>&, const MediaIndex::PathTest&> kinds[] = {
        {audioPaths, keepAudio}, {imagePaths, keepImage}};
    QSet<QString> folders;
    for (const auto& [paths, keep] : kinds) {
        for (const QString& path : paths) {
            if (path.trimmed().isEmpty()) {
                continue;
            }
            if (!keep(path)) {
                QFile::remove(path);
            }
            folders.insert(QFileInfo(path).absolutePath());
        }
    }
    for (const QString& folder : std::as_const(folders)) {
        if (deleteFolderIfEmpty(folder)) {
            deleteFolderIfEmpty(QFileInfo(folder).absolutePath());
        }
    }
}

} // namespace

/// The state of one apply, from the initial load to the sweep.
class BundleImportApplyService::Apply {
public:
    Apply(BundleImportApplyService& service, BundleImportResult result,
          std::optional<DeviceIdentity> identity, SignerTrustTest trust)
        : _state(service._state),
          _preferences(service._preferences),
          _ffmpeg(service._ffmpeg),
          _in(std::make_shared<const BundleImportResult>(std::move(result))),
          _manifest(_in->manifest),
          _identity(std::move(identity)),
          _trust(std::move(trust)) {}
    Apply(const Apply&) = delete;
    Apply& operator=(const Apply&) = delete;
    // The bundle may bring a whole project's state, which would hold the window while it is freed.
    ~Apply() { letGoApart(std::move(_in)); }

    // Every wait is tied to the store: the application may go while a bundle is applied, and
    // the apply then ends where it stands.
    QCoro::Task<BundleImportApplyResult> run() {
        co_await guarded(&_state, _state.awaitAllRecordsRead());
        co_await guarded(&_state, decideProject());
        _audioFiles =
            valuesOf(_in->audioFiles) + valuesOf(_in->commentFiles) + valuesOf(_in->keyTermFiles);
        _imageFiles = valuesOf(_in->imageReferenceFiles) + valuesOf(_in->commentImageFiles);

        std::exception_ptr failure;
        try {
            co_await guarded(&_state, applySteps());
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (failure && _ownFullStateRestore) {
            _state.projects().forgetLocallyCreatedProject(_projectId);
        }
        co_await guarded(&_state, sweepExtractedImportFiles(_state, _audioFiles, _imageFiles));
        if (failure) {
            std::rethrow_exception(failure);
        }
        // A project in the bin stays there, as the user left it, and is never the one in use: its
        // work is kept for when it is restored.
        if (const Project* project = _state.projects().findProject(_projectId);
            !_resources && project && !project->isDeleted()) {
            _state.projects().setActiveProject(_projectId);
        }
        co_return _counts;
    }

private:
    QCoro::Task<> decideProject() {
        _resources = _manifest.bundleType == BundleType::resources;
        if (_resources) {
            co_return;
        }
        _projectId = _manifest.project.id;
        _projectExisted = _state.projects().findProject(_projectId) != nullptr;
        // A full state under another project's id would overwrite that project: such a bundle
        // carries no full state at all.
        // A whole glossary takes many frames to read.
        _fullState = co_await guarded(&_state, offThreadInBackground([in = _in] {
            return readFullState(in->manifest.fullProjectState);
        }));
        if (_fullState && _fullState->id != _projectId) {
            qCWarning(lcApply) << "The bundle's project state belongs to another project";
            _fullState.reset();
        }
        _fullStateRestore = _in->decrypted == true && _fullState.has_value();
        const QString& creator = _fullStateRestore ? _fullState->creatorFingerprint : QString();
        _ownFullStateRestore =
            _fullStateRestore && !_fullState->id.isEmpty() &&
            (creator.isEmpty() || creator == _state.identities().localFingerprint());
    }

    // The audio is converted before any record changes, and then every record changes in one
    // batch, which reaches the disk as one transaction: a kill at any moment leaves the whole
    // import or nothing of it, never a project without its takes. The window has its turns while
    // the records go in, so every wait in the batch goes through `awaitGivingTurns`.
    QCoro::Task<> applySteps() {
        const auto takeAudio = co_await guarded(&_state, pinExtractedAudioMap(_in->audioFiles));
        const auto commentAudio =
            co_await guarded(&_state, pinExtractedAudioMap(_in->commentFiles));
        const auto termAudio = co_await guarded(&_state, pinExtractedAudioMap(_in->keyTermFiles));

        co_await guarded(&_state, _state.runWithOwnWrites([&, this] {
            return applyRecords(takeAudio, commentAudio, termAudio);
        }));
    }

    QCoro::Task<> applyRecords(OrderedMap<QString, QString> takeAudio,
                               OrderedMap<QString, QString> commentAudio,
                               OrderedMap<QString, QString> termAudio) {
        mergeProject();
        if (_in->decrypted == true && _manifest.project.stages) {
            _state.projectImports().adoptIncomingStageList(_projectId, *_manifest.project.stages);
        }
        decideSender();
        co_await guarded(&_state, applyTakes(takeAudio));
        co_await guarded(&_state, applyComments(commentAudio));
        applyImageReferences();

        advanceRound();
        if (!_newlyImported.isEmpty()) {
            _state.takes().marks().markPericopesAsNewlyImported(_newlyImported);
        }
        co_await guarded(&_state, applyKeyTerms(termAudio));
        // The turn that ends the batch writes every row that it held back, and so starts with
        // none of the records' work before it.
        co_await guarded(&_state, _pacer.turn(_projectId));
        // The passages' rows are written directly, in the turn that ends the batch, and so go in
        // the records' transaction: a save that the window made in an earlier turn would commit
        // them on their own.
        importPassages();
    }

    void mergeProject() {
        if (_resources) {
            _projectId = _state.projectImports()
                             .getOrCreateResourceProject(
                                 _manifest.project.id, _manifest.project.creatorFingerprint,
                                 _manifest.project.name, _manifest.project.stages)
                             .id;
            return;
        }
        const BundleProject& project = _manifest.project;
        _state.projectImports().importOrMergeProject({
            .id = _projectId,
            .name = project.name,
            .bookCodes = project.bookCodes,
            .colorIndex = project.colorIndex,
            .projectType = projectTypeFromCode(project.projectType),
            .creatorFingerprint = project.creatorFingerprint,
            .publishedRecordings = project.publishedRecordings,
            .bundleType = _manifest.bundleType,
            .stages = project.stages,
            .reserveStageListEdits = !_fullStateRestore,
            .restoresOwnProject = _ownFullStateRestore,
        });
    }

    void decideSender() {
        const auto& author = _manifest.author;
        const auto& sender =
            _in->envelope ? std::make_optional(_in->envelope->sender) : std::nullopt;
        _signingKey = sender ? sender->publicKey : author ? author->publicKey : QString();
        _exchangeKey = sender   ? sender->publicExchangeKey
                       : author ? author->publicExchangeKey
                                : QString();
        _verified = _in->signatureValid == true;
        const QString claim = author ? author->fingerprint : QString();

        const auto teach = bundleAuthorFingerprintToTeach(claim, _verified, _signingKey);
        if (author && !author->displayName.isEmpty() && teach) {
            _state.identities().addKnownIdentity(*teach, author->displayName);
        }
        _stamp = boundAuthorFingerprintToStamp(claim, _verified, _signingKey);
        _ownSignerIsLocal = ownFullStateSignerIsLocal(
            {.publicKey = _signingKey, .fingerprint = _stamp, .publicExchangeKey = _exchangeKey},
            _fullStateRestore, _verified, _identity);
        const bool trustedMember = !_signingKey.isEmpty() && !_exchangeKey.isEmpty() && _trust &&
                                   _trust(_stamp, _signingKey, _exchangeKey) == true;
        _acceptPerTakeAuthors = _verified && (_ownSignerIsLocal || trustedMember);
    }

    QCoro::Task<OrderedMap<QString, QString>>
    pinExtractedAudioMap(OrderedMap<QString, QString> extracted) {
        // Each file is converted once, under the stem of the first key that names it.
        QList<std::pair<QString, QString>> files;
        QSet<QString> named;
        for (const auto& [key, path] : extracted) {
            co_await guarded(&_state, _pacer.nextStep());
            if (!_converted.contains(path) && !named.contains(path)) {
                named.insert(path);
                files.append({path, canonicalAudioStem(key)});
            }
        }
        co_await guarded(&_state, pinExtractedAudioFiles(std::move(files)));
        OrderedMap<QString, QString> pinned;
        for (const auto& [key, path] : extracted) {
            // Thousands of takes may share one file: each takes no time, and all of them
            // together a long turn.
            co_await guarded(&_state, _pacer.nextStep());
            pinned.insert(key, _converted.value(path).value_or(path));
        }
        co_return pinned;
    }

    /// Each look at a file and each conversion is an FFmpeg of its own, most of whose time is its
    /// start: the files go several at a time, as many as the computer has processors, so that a
    /// bundle of a hundred takes does not wait for two hundred starts in turn. A failure is
    /// passed on once those under way have ended.
    QCoro::Task<> pinExtractedAudioFiles(QList<std::pair<QString, QString>> files) {
        const auto width = std::size_t(std::max(2, QThread::idealThreadCount()));
        std::deque<QCoro::Task<std::optional<QString>>> running;
        std::exception_ptr failure;
        qsizetype next = 0;
        while (!running.empty() || (next < files.size() && !failure)) {
            if (running.size() < width && next < files.size() && !failure) {
                auto& [path, stem] = files[next++];
                running.push_back(pinExtractedAudio(std::move(path), std::move(stem)));
                continue;
            }
            const std::exception_ptr failed = co_await failureOf(std::move(running.front()));
            running.pop_front();
            failure = failure ? failure : failed;
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    /// What the conversion threw, or none.
    static QCoro::Task<std::exception_ptr> failureOf(QCoro::Task<std::optional<QString>> task) {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        co_return failure;
    }

    QCoro::Task<std::optional<QString>> pinExtractedAudio(QString extracted, QString stem) {
        if (const auto cached = _converted.constFind(extracted); cached != _converted.cend()) {
            co_return *cached;
        }
        const QString folder = QFileInfo(extracted).absolutePath();
        const MediaIndex& media = _state.media();
        const QString target = claimPathThatDoesNotReplace(
            QDir(folder).filePath(stem + ".m4a"_L1), _audioFiles,
            [&media](const QString& path) { return media.isAudioFileReferenced(path); });
        const auto imported = co_await guarded(
            &_state, importAudioFileToM4a(_ffmpeg, {.sourcePath = extracted,
                                                    .destDir = folder,
                                                    .stem = QFileInfo(target).completeBaseName()}));
        if (!imported) {
            _converted.insert(extracted, std::nullopt);
            co_return std::nullopt;
        }
        if (imported->path != extracted) {
            _audioFiles.insert(imported->path);
        }
        _converted.insert(extracted, imported->path);
        _measured.insert(imported->path, *imported);
        co_return imported->path;
    }

    QCoro::Task<> applyTakes(OrderedMap<QString, QString> takeAudio) {
        const Timestamp now = _state.clock().now();
        QHash<QString, int> places = takePlacesByPassage();
        for (const BundleRecording& take : _manifest.recordings) {
            co_await guarded(&_state, _pacer.next(_projectId));
            const QString audio = takeAudio.value(take.id);
            const QString passage = incomingPassageId(take);
            if (audio.isEmpty() || passage.isEmpty()) {
                continue;
            }
            _takePassages.insert(take.id, passage);
            TranslationRecording incoming = receivedTake(take, audio, passage, now);
            // A take new here goes after those its passage holds, as one recorded here would, so
            // that the takes that come together are not all the passage's first. A take merged
            // into one held here keeps that one's place.
            incoming.orderIndex = places.value(passage);
            // An unproven signer is still a signer: "unattributed" lets the store's edit rules
            // run, where an empty one would let the bundle rewrite anybody's take.
            const RecordingImportResult outcome = co_await guarded(
                &_state, _state.awaitGivingTurns(_state.takes().imports().importOrMergeRecording(
                             incoming, {.signerFingerprint = _stamp,
                                        .bundleType = _manifest.bundleType,
                                        .acceptPerTakeAuthors = _acceptPerTakeAuthors})));
            if (const auto stored = storedTakeOf(incoming, outcome)) {
                _counts.storedDurationsMs.insert(take.id, stored->durationMs);
            }
            if (outcome == RecordingImportResult::added) {
                ++places[passage];
            }
            count(outcome, passage);
        }
    }

    /// How many takes each passage of the project holds here: the place of the next one filed.
    [[nodiscard]] QHash<QString, int> takePlacesByPassage() const {
        QHash<QString, int> places;
        for (const TranslationRecording& take : _state.takes().recordingsForProjectId(_projectId)) {
            ++places[take.pericopeId];
        }
        return places;
    }

    /// The take as it is stored here: the bundle's record, with the audio that came with it.
    [[nodiscard]] TranslationRecording receivedTake(const BundleRecording& take,
                                                    const QString& audio, const QString& passage,
                                                    Timestamp now) const {
        const bool keep = keepPerTakeFieldsForTake({
            .signerTrusted = _acceptPerTakeAuthors,
            .takeAuthorFingerprint = take.authorFingerprint,
            .identityFingerprint = _identity ? _identity->fingerprint : QString(),
            .localFingerprint = _state.identities().localFingerprint(),
            .ownFullState = _ownSignerIsLocal,
        });
        const ImportedAudio measured = _measured.value(audio);
        const auto envelope =
            measured.envelope.isEmpty() ? std::nullopt : std::make_optional(measured.envelope);
        TranslationRecording incoming =
            incomingTake(take, {.projectId = _projectId,
                                .pericopeId = passage,
                                .filePath = audio,
                                .fileSizeBytes = QFileInfo(audio).size(),
                                .envelope = envelope,
                                .resourcesBundle = _resources,
                                .keepPerTakeFields = keep,
                                .acceptPerTakeAuthors = _acceptPerTakeAuthors,
                                .stampFingerprint = _stamp,
                                .manifestCreatedAt = _manifest.createdAt,
                                .now = now});
        // The length that the bundle declares is the sender's word; the audio here is measured.
        if (measured.durationMs > 0) {
            incoming.durationMs = measured.durationMs;
        }
        return incoming;
    }

    void count(RecordingImportResult outcome, const QString& passage) {
        switch (outcome) {
        case RecordingImportResult::added:
        case RecordingImportResult::merged:
            ++_counts.added;
            break;
        case RecordingImportResult::updated:
            ++_counts.updated;
            break;
        case RecordingImportResult::unchanged:
            ++_counts.unchanged;
            break;
        }
        if (outcome != RecordingImportResult::unchanged) {
            _newlyImported.insert(passage);
        }
    }

    /// The row that an imported take became: its own, or the one it merged into by source id.
    [[nodiscard]] std::optional<TranslationRecording>
    storedTakeOf(TranslationRecording incoming, RecordingImportResult outcome) const {
        const TakeStore& takes = _state.takes();
        if (outcome == RecordingImportResult::added || outcome == RecordingImportResult::merged) {
            // Source audio whose id a translation take holds was added under an id of its own.
            const auto byId = takes.recordingById(incoming.id);
            if (byId && (!incoming.isSource() || byId->isSource())) {
                return byId;
            }
            if (incoming.sourceRecordingId.value_or(QString()).isEmpty()) {
                incoming.sourceRecordingId = incoming.id;
            }
        }
        return takes.imports().matchBySourceId(incoming);
    }

    QCoro::Task<> applyComments(OrderedMap<QString, QString> commentAudio) {
        const QString localFingerprint = _state.identities().localFingerprint();
        for (const BundleComment& comment : _manifest.comments) {
            co_await guarded(&_state, _pacer.next(_projectId));
            if (!_state.takes().hasRecordingId(comment.recordingId, _projectId)) {
                ++_counts.commentsSkipped;
                continue;
            }
            const QString audio = commentAudio.value(comment.id);
            RefineComment incoming = incomingComment(comment, audio, _in->commentImageFiles);
            const ImportedAudio measured = _measured.value(audio);
            if (measured.durationMs > 0) {
                incoming.audioDurationMs = measured.durationMs;
            }
            if (!measured.envelope.isEmpty()) {
                incoming.waveformSamples = measured.envelope;
            }
            incoming.reactions = incomingReactions(comment.reactions);
            incoming.authorIsImported = commentAuthorIsImported(comment, localFingerprint, _stamp);
            if (_state.comments().importOrMergeRefineComment(incoming)) {
                ++_counts.commentsImported;
                if (const auto passage = _takePassages.constFind(comment.recordingId);
                    passage != _takePassages.cend()) {
                    _newlyImported.insert(*passage);
                }
            }
            _highestRound = std::max(_highestRound, comment.round);
        }
    }

    void applyImageReferences() {
        for (const UserImageReference& reference :
             incomingImageReferences(_projectId, _manifest, _in->imageReferenceFiles)) {
            _state.images().importImageReference(reference);
        }
    }

    void advanceRound() {
        if (_counts.commentsImported == 0 || _fullStateRestore) {
            return;
        }
        // The next round after the highest that came, where a round can hold it.
        const int next =
            _highestRound < std::numeric_limits<int>::max() ? _highestRound + 1 : _highestRound;
        const Project* project = _state.projects().findProject(_projectId);
        if (project && project->currentRound < next) {
            Project advanced = *project;
            advanced.currentRound = next;
            _state.projects().updateProject(std::move(advanced));
        }
    }

    void importPassages() {
        const Timestamp now = _state.clock().now();
        if (_resources) {
            QList<ImportedPassage> passages;
            for (const BundleRecording& take : _manifest.recordings) {
                if (auto passage = importedPassageFor(_projectId, take, now)) {
                    passages.append(std::move(*passage));
                }
            }
            if (!passages.isEmpty()) {
                ImportedPassageService(_preferences).upsertPassages(passages);
            }
            return;
        }
        if (_manifest.customPassages.isEmpty()) {
            return;
        }
        storeCustomPassages(_state, _preferences, _projectId, _manifest.customPassages);
    }

    QCoro::Task<> applyKeyTerms(const OrderedMap<QString, QString>& termAudio) {
        ProjectImporter& imports = _state.projectImports();
        if (_fullStateRestore) {
            auto [missing, project] = co_await guarded(
                &_state, offThreadInBackground([in = _in, state = *_fullState, termAudio] {
                    return rehomeKeyTermAudio(state, in->manifest, termAudio);
                }));
            co_await guarded(&_state, prepareKeyTerms(project.keyTerms));
            // Only this install may put back a whole project that is already here; another
            // sender's full state adds to its key terms and nothing else.
            if (_ownSignerIsLocal || !_projectExisted) {
                co_await guarded(&_state,
                                 imports.restoreFullProjectState(std::move(project), missing));
            } else {
                co_await guarded(
                    &_state, imports.mergeIncomingKeyTerms(_projectId, project.keyTerms, missing));
            }
            _pacer.throwIfProjectGone(_projectId);
            co_return;
        }
        if (_manifest.bundleType != BundleType::sync || _in->decrypted != true ||
            !_manifest.projectKeyTerms) {
            co_return;
        }
        auto [missing, project] =
            co_await guarded(&_state, offThreadInBackground([in = _in, id = _projectId, termAudio] {
                return incomingProjectKeyTerms(id, in->manifest, termAudio);
            }));
        co_await guarded(&_state, prepareKeyTerms(project.keyTerms));
        co_await guarded(&_state,
                         imports.mergeIncomingKeyTerms(_projectId, project.keyTerms, missing));
        _pacer.throwIfProjectGone(_projectId);
    }

    /// A glossary of thousands of terms is encoded for the disk on a worker, not in the turn that
    /// puts it.
    QCoro::Task<> prepareKeyTerms(const KeyTermMap& terms) {
        if (!terms.isEmpty()) {
            co_await guarded(
                &_state, _state.awaitGivingTurns(
                             _state.projects().prepareKeyTermsToWrite(_projectId, terms.values())));
            _pacer.throwIfProjectGone(_projectId);
        }
    }

    OrvelAppState& _state;
    PreferenceStore& _preferences;
    Ffmpeg _ffmpeg;
    /// Shared with the workers that read its key terms, which may outlive the apply.
    std::shared_ptr<const BundleImportResult> _in;
    const BundleManifest& _manifest;
    const std::optional<DeviceIdentity> _identity;
    const SignerTrustTest _trust;

    QString _projectId;
    bool _resources = false;
    bool _projectExisted = false;
    std::optional<Project> _fullState;
    bool _fullStateRestore = false;
    bool _ownFullStateRestore = false;

    QString _signingKey;
    QString _exchangeKey;
    bool _verified = false;
    QString _stamp;
    bool _ownSignerIsLocal = false;
    bool _acceptPerTakeAuthors = false;

    QSet<QString> _audioFiles;
    QSet<QString> _imageFiles;
    QHash<QString, std::optional<QString>> _converted;
    /// What converting measured of the audio of each converted file.
    QHash<QString, ImportedAudio> _measured;
    QHash<QString, QString> _takePassages;
    QSet<QString> _newlyImported;
    BundleImportApplyResult _counts;
    int _highestRound = 0;
    RecordPacer _pacer{_state};
};

QCoro::Task<> RecordPacer::next(QString projectId) {
    co_await guarded(&_state, nextStep());
    throwIfProjectGone(projectId);
}

QCoro::Task<> RecordPacer::nextStep() {
    if (!_sinceTurn.isValid()) {
        _sinceTurn.start();
    } else if (_sinceTurn.elapsed() >= workPerTurn.count()) {
        co_await guarded(&_state, _state.windowTurn());
        _sinceTurn.restart();
    }
}

QCoro::Task<> RecordPacer::turn(QString projectId) {
    co_await guarded(&_state, _state.windowTurn());
    _sinceTurn.restart();
    throwIfProjectGone(projectId);
}

void RecordPacer::throwIfProjectGone(const QString& projectId) const {
    // Deleted in a turn: what went on would lie on the disk under no project.
    if (!_state.projects().findProject(projectId)) {
        throw BundleException(u"The project was deleted while its records went in."_s);
    }
}

BundleImportApplyService::BundleImportApplyService(OrvelAppState& state,
                                                   PreferenceStore& preferences, Ffmpeg ffmpeg)
    : _state(state), _preferences(preferences), _ffmpeg(std::move(ffmpeg)) {}

QCoro::Task<BundleImportApplyResult>
BundleImportApplyService::applyImportResult(BundleImportResult result,
                                            std::optional<DeviceIdentity> identity,
                                            SignerTrustTest signerIsTrustedMember) {
    const auto turn = co_await guarded(this, _applies.next());
    Apply apply(*this, std::move(result), std::move(identity), std::move(signerIsTrustedMember));
    co_return co_await guarded(this, apply.run());
}

void BundleImportApplyService::storeCustomPassages(OrvelAppState& state,
                                                   PreferenceStore& preferences,
                                                   const QString& projectId,
                                                   const QList<CustomPassage>& passages) {
    // Read afresh for every apply, so that passages made since the last one stay.
    CustomPassageService service(preferences);
    service.load(projectId);
    service.upsertPassages(passages);
    for (const CustomPassage& passage : passages) {
        state.takes().restampCountsTowardProgress(passage.id, passage.countsTowardProgress);
    }
}

QCoro::Task<> BundleImportApplyService::sweepExtractedImportFiles(OrvelAppState& state,
                                                                  QSet<QString> audioPaths,
                                                                  QSet<QString> imagePaths) {
    // The tests are made once, as each looks at every file that the records name, and are then
    // safe on any thread: a large import leaves thousands of files to look at.
    co_await guarded(&state,
                     offThreadInBackground([audioPaths = std::move(audioPaths),
                                            imagePaths = std::move(imagePaths),
                                            keepAudio = state.media().audioReferencePredicate(),
                                            keepImage = state.media().imageReferencePredicate()] {
                         deleteUnreferencedFiles(audioPaths, imagePaths, keepAudio, keepImage);
                     }));
}

} // namespace orvel
