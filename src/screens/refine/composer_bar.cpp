/*
 * Builds the bar from three rows, for text, recording and preview, and lets the voice-note
 * recorder's state choose which one shows, beneath chips for range, quote and reply target and a
 * strip of pending pictures. Taps and keys go straight to the composer, the selection or the
 * player. Their change signals come back through the refresher to refresh(), which sets the
 * widgets anew from that state. Typed text is pushed to the composer as it changes, and the field
 * is emptied only once the composer reports a send.
 */
#include "screens/refine/composer_bar.h"

#include "models/formats/time_format.h"
#include "screens/refine/context_chip.h"
#include "screens/refine/pending_image_strip.h"
#include "screens/refine/shown_text.h"
#include "screens/refine/voice_note_rows.h"
#include "services/refine/comment_composer.h"
#include "services/refine/refine_player.h"
#include "services/refine/refine_selection.h"
#include "utils/async.h"
#include "views/images/image_crop_screen.h"
#include "views/images/media_source_sheet.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/controls/text_field.h"
#include "views/kit/input/focus_handing.h"

#include <QKeyEvent>
#include <QTextEdit>

namespace orvel {

// The close callbacks clear the source of a chip, not the chip: it hides when the resulting change
// signal leads to refreshChips(). The range is cleared through the player although its chip is
// filled from the selection. The callbacks hold references, so the player, selection and composer
// must outlive the bar.
ComposerBar::ComposerBar(const Ui& ui, CommentComposer& composer, RefineSelection& selection,
                         RefinePlayer& player)
    : _ui(ui),
      _composer(composer),
      _selection(selection),
      _rangeChip(new ContextChip(ui, {.icon = Icon::ContentCut,
                                      .iconColor = colors::primary,
                                      .tint = colors::primaryContainer,
                                      .style = type::bodySmall,
                                      .onClose = [&player] { player.clearRange(); }})),
      _quoteChip(new ContextChip(ui, {.icon = Icon::FormatQuote,
                                      .iconColor = colors::tertiary,
                                      .tint = colors::tertiaryContainer,
                                      .onClose = [&selection] { selection.clearQuote(); }})),
      _replyChip(new ContextChip(ui, {.icon = Icon::Reply,
                                      .iconColor = colors::secondary,
                                      .tint = colors::secondaryContainer,
                                      .onClose = [&composer] { composer.setReplyTarget({}); }})),
      _images(new PendingImageStrip(ui)),
      _recordingRow(new RecordingRow(ui, composer)),
      _previewRow(new PreviewRow(ui, composer)) {
    // Sets _add, _field, _send and _record besides returning the row. refresh() and the handler of
    // a send use them without a null check, so this must come before either can run.
    _textRow = createTextRow();
    setLayout(column({divider(), _rangeChip, _quoteChip, _replyChip, _recordingRow,
                      column({.maxWidth = readingWidth}, {aligned(Align::Fill, _images)}),
                      _previewRow, _textRow}));
    // A send brings the microphone where it was, a press of the microphone the button that sends
    // the note, and a removed picture's badge the next one's.
    takeSinglePresses(*this);

    connect(_images, &PendingImageStrip::removeRequested, &composer,
            &CommentComposer::removePendingImage);
    // Clearing waits for the signal rather than happening in submit(), so a submit that sends
    // nothing leaves the typed text in place.
    connect(&composer, &CommentComposer::sent, this, [this] { _field->setText({}); });
    _refresher.on(&composer, &CommentComposer::changed);
    _refresher.on(&composer.voiceNote(), &VoiceNoteRecorder::changed);
    _refresher.on(&selection, &RefineSelection::rangeChanged);
    _refresher.on(&selection, &RefineSelection::quoteChanged);
}

// The row holds both the send button and the microphone at its end; refresh() shows one of them at
// a time.
QWidget* ComposerBar::createTextRow() {
    _add = new IconButton({.icon = Icon::Add, .onTap = [this] { showMediaSheet(); }});
    // No more than a bubble shows, so that what is sent is read whole.
    _field = new TextField({.maxLines = 3,
                            .maxLength = int(longestShownText),
                            .style = type::bodyMedium,
                            .dense = true,
                            .rounded = true,
                            .onChanged = [this](const QString& text) { _composer.setText(text); }});
    // Key presses reach the inner text edit, not the field around it, so the filter has to sit
    // there to see Enter before a line break is inserted.
    _field->textEdit()->installEventFilter(this);
    _send = new IconButton(
        {.icon = Icon::Send, .kind = ButtonKind::Filled, .onTap = [this] { submit(); }});
    _send->setObjectName("refineTextSendButton");
    _record = new IconButton({.icon = Icon::Mic, .kind = ButtonKind::Filled, .onTap = [this] {
                                  launch(_composer.voiceNote().record());
                              }});
    return boxed(row({.padding = 8, .spacing = 4, .align = Align::End, .maxWidth = readingWidth},
                     {_add, expanded(_field), _send, _record}));
}

void ComposerBar::focusField() {
    _field->setFocus();
}

// As in a chat, Enter sends and Shift+Enter starts a line.
bool ComposerBar::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    // Key_Return is the main key and Key_Enter the one on the keypad. Only Shift is looked at, so
    // Ctrl+Enter sends too.
    const bool sends = (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
                       !key.modifiers().testFlag(Qt::ShiftModifier);
    if (sends) {
        submit();
    }
    // True swallows the key, so Enter adds no line to the field, even when there was nothing to
    // send. Any other key goes on to the text edit.
    return sends;
}

void ComposerBar::showMediaSheet() {
    showMediaSourceSheet(
        _ui, this, [this] { launch(_composer.importAudio()); },
        [this] {
            // The cropper callback takes a copy of _ui, so it does not reach back into the bar
            // while the picking runs on.
            launch(_composer.pickImages(
                [ui = _ui](const QByteArray& bytes) { return showImageCropper(ui, bytes); }));
        });
}

void ComposerBar::submit() {
    _composer.submit();
    // The next comment is typed where this one was. Left on the send button, the focus would pass
    // to the voice-note button that takes its place, and a space typed then would start a note.
    _field->setFocus();
}

void ComposerBar::refresh() {
    const AppLocalizations& l10n = _ui.l10n();
    const VoiceNoteRecorder& recorder = _composer.voiceNote();

    refreshChips();
    _images->setImages(_composer.pendingImages());

    _add->setTooltip(l10n.moreActions());
    _add->setBusy(_composer.isAttaching());
    _field->setHint(l10n.addCommentHint());
    _send->setTooltip(l10n.sendTooltip());
    // Send and microphone exclude each other: the first letter or picture swaps the microphone for
    // the send button, and removing the last of both brings it back.
    _send->setVisible(_composer.hasTextOrImages());
    _record->setTooltip(l10n.recordVoiceNote());
    _record->setVisible(!_composer.hasTextOrImages());
    // While an attachment is still being taken in there may be no picture yet, so the microphone
    // can be visible; it is disabled so that no note starts meanwhile.
    _record->setEnabled(!_composer.isAttaching());
    _record->setBusy(recorder.isBusy());
    // Comes last, because showRows() reads the microphone's visibility, set just above, to choose
    // where the keyboard goes.
    showRows();
}

void ComposerBar::showRows() {
    using State = VoiceNoteRecorder::State;
    const State state = _composer.voiceNote().state();
    // The widget that takes the keyboard if the row holding it hides. From recording to
    // previewing, for example, it is the preview row's entry; back at idle it is the microphone,
    // or this field if there is text or a picture to send.
    QWidget* entry = _field;
    if (state == State::previewing) {
        entry = _previewRow->keyboardEntry();
    } else if (state != State::idle) {
        entry = _recordingRow->keyboardEntry();
    } else if (_record->isVisibleTo(_textRow)) {
        // isVisibleTo() asks whether the button would show if the row did, so the answer is right
        // even while the text row is still hidden after a note. isVisible() would say no then.
        entry = _record;
    }
    // A row that hides with the keyboard in it would hand it on to the stage's navigation, where
    // the next space would leave the tab with the note: the row that shows takes it instead.
    handFocusOn(
        [&] {
            // A paused recording keeps the recording row. The rows change inside the callback so
            // that handFocusOn() can deal with the keyboard around the change, and each row is
            // paired with the same entry, since any of them may be the one that hides.
            _recordingRow->setVisible(state == State::recording || state == State::paused);
            _previewRow->setVisible(state == State::previewing);
            _textRow->setVisible(state == State::idle);
        },
        {{_recordingRow, entry}, {_previewRow, entry}, {_textRow, entry}});
}

void ComposerBar::refreshChips() {
    const AppLocalizations& l10n = _ui.l10n();
    if (const auto range = _selection.range()) {
        _rangeChip->set(audioReferenceChipLabel(l10n, range->startMs, range->endMs),
                        _composer.rangeVerseLabel().value_or(QString()));
    } else {
        // The braces make an empty optional, not an empty string, and that is what hides the chip.
        _rangeChip->set({});
    }
    if (const auto& quote = _selection.quote()) {
        _quoteChip->set(u'"' + quote->text + u'"',
                        quote->verseLabel ? l10n.versePrefix(*quote->verseLabel) : QString());
    } else {
        _quoteChip->set({});
    }
    _replyChip->set(_composer.replyText());
}

} // namespace orvel
