#pragma once

#include "models/comments/refine_comment.h"
#include "models/takes/translation_recording.h"
#include "providers/work_in_hand.h"
#include "services/images/image_attachment_service.h"
#include "services/refine/voice_note_recorder.h"
#include "services/system/desktop_quit_barrier.h"

namespace orvel {

class AppLocalizations;
class IdentityService;
class OrvelAppState;
class RefineSelection;

struct ComposerServices {
    OrvelAppState& state;
    const IdentityService& identity;
    const RecordingServices& recording;
    FileDialogs& dialogs;
    /// Stores the pictures, and notes each until a comment names it.
    ImageAttachmentService& images;
    /// Notes the voice note in hand.
    WorkJournal unsentVoiceNote;
    /// Follows the interface language.
    const AppLocalizations& l10n;
};

/// Gathers the next comment on the take being refined, and sends it. Pictures that were never sent
/// are deleted with it; a voice note stays on disk. From its first part until it is sent or
/// discarded, a voice note is work in the user's hand, which the next start gives back, paused,
/// should a kill end the application before.
class CommentComposer : public QObject {
    Q_OBJECT

public:
    CommentComposer(const ComposerServices& services, RefineSelection& selection);
    ~CommentComposer() override;

    [[nodiscard]] VoiceNoteRecorder& voiceNote() { return _voiceNote; }
    [[nodiscard]] const QString& text() const { return _text; }
    [[nodiscard]] const QList<ImageAsset>& pendingImages() const { return _pendingImages; }
    /// The words that stand for the comment being answered.
    [[nodiscard]] std::optional<QString> replyText() const;
    /// "v. 3–5" for the selected range.
    [[nodiscard]] std::optional<QString> rangeVerseLabel() const;
    [[nodiscard]] bool hasTextOrImages() const;
    /// Pictures are being picked, or audio is being imported.
    [[nodiscard]] bool isAttaching() const { return _attaching; }

    void setText(const QString& text);
    void setReplyTarget(const std::optional<RefineComment>& comment);
    QCoro::Task<> pickImages(ImageAttachmentService::Cropper crop);
    void removePendingImage(const QString& imageId);
    QCoro::Task<> importAudio();

    /// Does nothing without text, pictures or a finished voice note.
    void submit();
    QCoro::Task<> finishAndSendRecording();
    /// For a close request: while a voice note is being recorded or waits in its preview, holds the
    /// application's end, sends the note as its send button would and then lets the end go on.
    /// False when no note is in hand, and nothing is held.
    [[nodiscard]] bool holdExit(DesktopQuitBarrier& barrier);

signals:
    void changed();
    void sent();
    /// A message for the user.
    void noticed(const QString& message);
    /// An attachment could not be imported; `error` is empty when no error says why.
    void importFailed(std::exception_ptr error);

private:
    /// False when the note being recorded could not be finished, and is still held.
    [[nodiscard]] QCoro::Task<bool> sendRecordingNow();
    [[nodiscard]] QCoro::Task<> voiceNoteSettled();
    void submitOn(const std::optional<TranslationRecording>& take);
    [[nodiscard]] std::optional<TranslationRecording> takeForComment() const;
    [[nodiscard]] bool isOnScreen(const QString& takeId) const;
    /// Lets the journal go of a sent note's file once the comment that holds it is stored.
    QCoro::Task<> forgetOnceStored(QString path);
    /// Brings back the voice note that a kill took from the user's hand, and deletes the pictures
    /// that it left unsent.
    QCoro::Task<> recoverUnsentNote();
    QCoro::Task<> attach(std::function<QCoro::Task<>()> start);
    QCoro::Task<> addPickedImages(ImageAttachmentService::Cropper crop);
    QCoro::Task<> convertPickedAudio();
    [[nodiscard]] RefineComment draftFor(const QString& takeId) const;
    void followVoiceNote();

    ComposerServices _services;
    RefineSelection& _selection;
    ImageAttachmentService& _images;
    VoiceNoteRecorder _voiceNote;
    WorkInHand::Hold _noteInHand;
    /// The take that the note in hand was begun on.
    std::optional<QString> _noteTakeId;
    QString _text;
    QList<ImageAsset> _pendingImages;
    std::optional<RefineComment> _replyTarget;
    bool _attaching = false;
    ExitWork _exitSend;
};

} // namespace orvel
