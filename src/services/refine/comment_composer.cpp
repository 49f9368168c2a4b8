#include "services/refine/comment_composer.h"

#include "l10n/app_localizations.h"
#include "platform/desktop/file_dialogs.h"
#include "providers/comments/comment_store.h"
#include "providers/identities/identity_store.h"
#include "providers/orvel_app_state.h"
#include "providers/store/media_index.h"
#include "providers/takes/take_store.h"
#include "services/recording/audio_import.h"
#include "services/refine/refine_selection.h"
#include "services/security/identity_service.h"
#include "services/system/desktop_quit_barrier.h"
#include "utils/async.h"
#include "utils/folder_tree.h"
#include "utils/literals.h"
#include "utils/promise.h"
#include "utils/text.h"

#include <QLoggingCategory>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(lcComposer, "orvel.refine.composer")

using namespace std::chrono_literals;

/// A disk that never answers must not keep the application from ending. Shorter than a log-out
/// waits for the editors.
constexpr auto exitSendTimeout = 30s;

/// The recording row is shown: a note is being recorded, or paused before it is sent.
bool isBeingRecorded(VoiceNoteRecorder::State state) {
    return state == VoiceNoteRecorder::State::recording ||
           state == VoiceNoteRecorder::State::paused;
}

/// A note is in hand that only its send button would keep.
bool isUnsent(VoiceNoteRecorder::State state) {
    return isBeingRecorded(state) || state == VoiceNoteRecorder::State::previewing;
}

} // namespace

CommentComposer::CommentComposer(const ComposerServices& services, RefineSelection& selection)
    : _services(services),
      _selection(selection),
      _images(services.images),
      _voiceNote(services.recording, services.unsentVoiceNote) {
    connect(&_voiceNote, &VoiceNoteRecorder::changed, this, &CommentComposer::followVoiceNote);
    launch(recoverUnsentNote());
}

CommentComposer::~CommentComposer() {
    for (const ImageAsset& image : std::as_const(_pendingImages)) {
        deleteFileQuietly(image.path);
    }
}

std::optional<QString> CommentComposer::replyText() const {
    if (!_replyTarget) {
        return std::nullopt;
    }
    return _replyTarget->isAudio() ? u"🎤 "_s + _services.l10n.voiceMessage() : _replyTarget->text;
}

std::optional<QString> CommentComposer::rangeVerseLabel() const {
    const auto take = _services.state.takes().focus().refineRecording();
    const auto range = _selection.range();
    if (!take || !range || range->lengthMs() == 0) {
        return std::nullopt;
    }
    return verseLabelsForRange(sortTranslationVerseMarkersByPosition(take->verseMarkers), *range,
                               _services.l10n);
}

bool CommentComposer::hasTextOrImages() const {
    return !isBlank(_text) || !_pendingImages.isEmpty();
}

void CommentComposer::setText(const QString& text) {
    if (isBlank(std::exchange(_text, text)) != isBlank(text)) {
        emit changed();
    }
}

void CommentComposer::setReplyTarget(const std::optional<RefineComment>& comment) {
    _replyTarget = comment;
    emit changed();
}

QCoro::Task<> CommentComposer::pickImages(ImageAttachmentService::Cropper crop) {
    return attach([this, crop = std::move(crop)] { return addPickedImages(crop); });
}

void CommentComposer::removePendingImage(const QString& imageId) {
    const auto image = std::ranges::find(_pendingImages, imageId, &ImageAsset::id);
    if (image != _pendingImages.end()) {
        deleteFileQuietly(image->path);
        _images.unsentImages().forget(image->path);
        _pendingImages.erase(image);
        emit changed();
    }
}

QCoro::Task<> CommentComposer::importAudio() {
    return attach([this] { return convertPickedAudio(); });
}

QCoro::Task<> CommentComposer::attach(std::function<QCoro::Task<>()> start) {
    if (std::exchange(_attaching, true)) {
        co_return;
    }
    emit changed();
    try {
        co_await guarded(this, start());
    } catch (const std::exception& error) {
        qCWarning(lcComposer) << "An attachment failed:" << error.what();
        emit importFailed(std::current_exception());
    }
    _attaching = false;
    emit changed();
}

QCoro::Task<> CommentComposer::addPickedImages(ImageAttachmentService::Cropper crop) {
    const QList<ImageAsset> images = co_await guarded(
        this, _images.pickAndImport(
                  crop, [this] { emit noticed(_services.l10n.importFileNotOnDevice()); },
                  [this] { emit importFailed(nullptr); }));
    _pendingImages.append(images);
}

QCoro::Task<> CommentComposer::convertPickedAudio() {
    const PickedFiles picked = co_await guarded(
        this, _services.dialogs.pickFilesSafely(pickExtensionFilter(importableAudioExtensions())));
    if (picked.notOnDevice) {
        emit noticed(_services.l10n.importFileNotOnDevice());
    }
    const auto path = picked.singlePath();
    // A note that was begun while the picker was opening must not be replaced.
    if (!path || _voiceNote.state() != VoiceNoteRecorder::State::idle || _voiceNote.isBusy()) {
        co_return;
    }
    if (!isImportableAudioPath(*path) || !co_await guarded(this, _voiceNote.importFile(*path))) {
        emit importFailed(nullptr);
    }
}

void CommentComposer::submit() {
    submitOn(takeForComment());
}

std::optional<TranslationRecording> CommentComposer::takeForComment() const {
    // A voice note is about the take that it was begun on, though the user may have turned to
    // another while recording or listening back. Should that take have gone, the one on screen
    // keeps the note rather than nothing.
    if (_voiceNote.state() != VoiceNoteRecorder::State::idle && _noteTakeId) {
        if (auto begunOn = _services.state.takes().recordingById(*_noteTakeId)) {
            return begunOn;
        }
    }
    return _services.state.takes().focus().refineRecording();
}

bool CommentComposer::isOnScreen(const QString& takeId) const {
    const auto onScreen = _services.state.takes().focus().refineRecording();
    return onScreen && onScreen->id == takeId;
}

void CommentComposer::submitOn(const std::optional<TranslationRecording>& take) {
    if (!take || _voiceNote.isBusy()) {
        return;
    }
    RefineComment comment = draftFor(take->id);
    if (const auto note = _voiceNote.takeNote()) {
        comment.audioPath = note->path;
        comment.audioDurationMs = note->durationMs;
        comment.waveformSamples = note->waveform;
    } else if (!hasTextOrImages()) {
        return;
    }
    _services.state.comments().addRefineComment(comment, take->projectId);
    if (comment.audioPath) {
        launch(forgetOnceStored(*comment.audioPath));
    }
    _text.clear();
    _pendingImages.clear();
    // What points into the take on screen stays for it when the comment went to another.
    if (isOnScreen(take->id)) {
        _replyTarget.reset();
        _selection.clear();
    }
    emit changed();
    emit sent();
}

QCoro::Task<> CommentComposer::finishAndSendRecording() {
    if (co_await guarded(this, _voiceNote.finish())) {
        submit();
    }
}

QCoro::Task<> CommentComposer::forgetOnceStored(QString path) {
    // Until the comments are read, the store holds the new one back from the disk.
    try {
        co_await guarded(this, _services.state.allRecordsRead());
    } catch (const StoreUnreadableException&) {
        co_return;
    }
    _voiceNote.forgetSent(path);
}

QCoro::Task<> CommentComposer::recoverUnsentNote() {
    // Only once every comment is known can a sent note be told from one still in hand.
    co_await guarded(this, _services.state.allRecordsRead());
    if (_services.state.media().hasUnreadRecords()) {
        co_return;
    }
    QStringList inHand;
    std::ranges::transform(_pendingImages, std::back_inserter(inHand), &ImageAsset::path);
    _images.unsentImages().sweep(
        [this](const QString& path) { return _services.state.media().isImageFileReferenced(path); },
        inHand);
    co_await guarded(this, _voiceNote.recoverUnsent([this](const QString& path) {
        return _services.state.media().isAudioFileReferenced(path);
    }));
}

void CommentComposer::followVoiceNote() {
    if (_voiceNote.state() == VoiceNoteRecorder::State::idle) {
        _noteInHand.reset();
        _noteTakeId.reset();
    } else if (!_noteInHand) {
        _noteInHand = _services.state.workInHand().hold();
        if (const auto take = _services.state.takes().focus().refineRecording()) {
            _noteTakeId = take->id;
        }
    }
}

RefineComment CommentComposer::draftFor(const QString& takeId) const {
    const Timestamp now = _services.recording.clock.now();
    const auto& identity = _services.identity.identity();
    RefineComment comment{
        .id = RefineComment::newId(now),
        .recordingId = takeId,
        .authorName = identity ? identity->displayName : QString(),
        .authorFingerprint =
            identity ? identity->fingerprint : _services.state.identities().localFingerprint(),
        .text = trim(_text),
        .createdAt = now,
        .images = _pendingImages,
    };
    // The range, the quote and the answered comment were chosen on the take on screen.
    if (!isOnScreen(takeId)) {
        return comment;
    }
    comment.textReference = replyText();
    comment.audioReferenceVerseLabel = rangeVerseLabel();
    if (const auto range = _selection.range()) {
        comment.audioReferenceMs = range->startMs;
        comment.audioReferenceEndMs = range->endMs;
    }
    if (const auto& quote = _selection.quote()) {
        comment.textReference = quote->text;
        comment.textReferenceVerseLabel = quote->verseLabel;
    }
    return comment;
}

bool CommentComposer::holdExit(DesktopQuitBarrier& barrier) {
    if (!_exitSend.isRunning() && !isUnsent(_voiceNote.state())) {
        return false;
    }
    _exitSend.hold(this, barrier, [this] { return sendRecordingNow(); }, exitSendTimeout);
    return true;
}

QCoro::Task<bool> CommentComposer::sendRecordingNow() {
    // A step that began before the request, such as the user's own send, ends first.
    while (_voiceNote.isBusy()) {
        co_await voiceNoteSettled();
    }
    // To the take that it was begun on, which a collection's view may have put out of focus.
    const auto take = _noteTakeId ? _services.state.takes().recordingById(*_noteTakeId)
                                  : std::optional<TranslationRecording>();
    const bool isFinished = isBeingRecorded(_voiceNote.state())
                                ? co_await guarded(this, _voiceNote.finish())
                                : _voiceNote.state() == VoiceNoteRecorder::State::previewing;
    if (isFinished) {
        submitOn(take);
    }
    co_return !isBeingRecorded(_voiceNote.state());
}

QCoro::Task<> CommentComposer::voiceNoteSettled() {
    const Promise<> settled;
    const auto connection =
        connect(&_voiceNote, &VoiceNoteRecorder::changed, this, [this, settled] {
            if (!_voiceNote.isBusy()) {
                settled.resolve();
            }
        });
    co_await guarded(this, settled.task());
    disconnect(connection);
}

} // namespace orvel
