#include "views/key_terms/term_note_editor.h"

#include "models/recording/audio_segment.h"
#include "services/key_terms/key_term_editor.h"
#include "utils/clock_label.h"
#include "utils/literals.h"
#include "utils/text.h"
#include "views/key_terms/shown_text.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/fades.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

namespace {

/// That of the buttons. The line keeps its place while nothing is recorded, so that the record
/// button, which stops the recording too, does not move away from the pointer.
constexpr int secondLineHeight = 48;

} // namespace

QString readOnlyTermText(const QString& text, qsizetype longest) {
    // The text may come from another install: no override of it may turn its words around.
    return text.isEmpty() ? u"—"_s : shownText(withoutDirectionalFormatting(text), longest);
}

qsizetype longestNoteText(RecordTarget target) {
    return target == RecordTarget::translation ? shownWordLength : shownRemarkLength;
}

Label* overlongTextNotice(const AppLocalizations& l10n) {
    return label(l10n.projectKeyTermTextTooLong(), type::bodySmall.muted());
}

TermNoteEditor::TermNoteEditor(const Ui& ui, KeyTermEditor& editor, RecordTarget target,
                               TextField* field, const QString& topic)
    : _ui(ui),
      _editor(editor),
      _target(target),
      _field(field),
      _readOnlyText(label({}, type::bodyLarge)),
      _tooLong(overlongTextNotice(ui.l10n())),
      _record(new IconButton(
          {.kind = ButtonKind::Filled, .onTap = [this] { _editor.toggleRecording(_target); }})),
      _elapsed(label({}, type::bodyMedium.semiBold().colored(colors::error))),
      _recordingLine(boxed(row(
          {.padding = {18, 0}, .spacing = 18},
          {new PulsingFade(new IconView(
               {.size = 12, .boxSize = 12, .box = {.color = colors::error, .radius = fullyRound}})),
           _elapsed}))),
      _play(new IconButton({.tooltip = ui.l10n().playTooltip(),
                            .color = colors::primary,
                            .iconSize = 28,
                            .onTap =
                                [this] {
                                    _editor.playback().toggleTermPlayback(
                                        _editor.form().note(_target).audioPath);
                                }})),
      _duration(label({}, type::bodyMedium.muted())),
      _deleteAudio(new IconButton({.icon = Icon::DeleteOutline,
                                   .tooltip = ui.l10n().projectKeyTermDeleteAudio(),
                                   .onTap = [this] { _editor.clearAudio(_target); }})),
      _audioLine(boxed(row({_play, _duration, gap(4), _deleteAudio}))),
      _secondLine(boxed(column({_recordingLine, _audioLine}))) {
    for (IconButton* control : {_record, _play, _deleteAudio}) {
        control->setAccessibleDescription(topic);
    }
    _recordingLine->setMinimumHeight(secondLineHeight);
    _secondLine->setMinimumHeight(secondLineHeight);
    // Above the text, which may run far below the window.
    setLayout(column({_tooLong,
                      row({.spacing = 8, .align = Align::Start},
                          {expanded(_field), expanded(_readOnlyText), _record}),
                      _secondLine}));
    connect(_field, &TextField::edited, this,
            [this](const QString& text) { _editor.setNoteText(_target, text); });
}

void TermNoteEditor::refresh() {
    const AppLocalizations& l10n = _ui.l10n();
    const TermNote& note = _editor.form().note(_target);
    const TermVoiceRecorder& recorder = _editor.recorder();
    const bool mayEdit = _editor.mayEdit();
    const bool isRecording = recorder.isRecording(_target);

    // A text longer than the field holds would be stored cut by the first key pressed in it: it
    // is shown as one that cannot be edited, and its audio stays the user's to change.
    const qsizetype longest = longestNoteText(_target);
    const bool fitsField = note.text.size() <= longest;
    _field->setText(fitsField ? note.text : QString());
    _field->setVisible(mayEdit && fitsField);
    _readOnlyText->setText(readOnlyTermText(note.text, longest));
    _readOnlyText->setVisible(!mayEdit || !fitsField);
    _tooLong->setVisible(mayEdit && !fitsField);

    _record->setVisible(mayEdit);
    _record->setIcon(isRecording ? Icon::Stop : Icon::MicNone);
    _record->setTooltip(isRecording ? l10n.projectKeyTermStopRecording() : l10n.recordVoiceNote());
    _record->setColor(isRecording ? colors::errorContainer : colors::secondaryContainer,
                      isRecording ? colors::onErrorContainer : colors::onSecondaryContainer);
    _record->setBusy(recorder.isWaiting(_target));
    _record->setEnabled(recorder.isIdle() || isRecording || recorder.isWaiting(_target));

    _elapsed->setText(formatAudioPosition(recorder.elapsed()));
    _recordingLine->setVisible(isRecording);

    _play->setIcon(_editor.playback().isPlaying(note.audioPath) ? Icon::Stop : Icon::PlayArrow);
    // What is played would be heard in the other note's recording.
    _play->setEnabled(recorder.isIdle());
    _duration->setText(formatAudioPositionMs(recordableDurationMs(note.audioDurationMs)));
    _deleteAudio->setVisible(mayEdit);
    _audioLine->setVisible(!isRecording && note.hasAudio());
    _secondLine->setVisible(mayEdit || note.hasAudio());
}

} // namespace orvel
