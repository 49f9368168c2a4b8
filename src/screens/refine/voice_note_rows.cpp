/*
 * Builds the two rows a voice note passes through in the composer: one for recording and pausing,
 * one for listening before it is sent. Both act on the recorder that belongs to the
 * `CommentComposer`, and sending goes through the composer itself. `RecordingRow` redraws from the
 * recorder's signals, while `PreviewRow` is built once and leaves playback to the `VoiceNoteBar`
 * inside it. The buttons hold references, so composer and recorder must outlive the rows.
 */
#include "screens/refine/voice_note_rows.h"

#include "screens/refine/voice_note_bar.h"
#include "services/refine/comment_composer.h"
#include "services/refine/level_meter.h"
#include "utils/async.h"
#include "utils/clock_label.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/icon_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/fades.h"

#include <QPainter>

namespace orvel {

namespace {

constexpr QColor liveRed = colors::red700;

bool isPaused(const VoiceNoteRecorder& recorder) {
    return recorder.state() == VoiceNoteRecorder::State::paused;
}

/// The levels of the part being recorded, as bars.
class LevelMeter : public QWidget {
public:
    // Keeps a reference and connects to nothing: the owning row has to call `update` when the
    // levels change.
    explicit LevelMeter(const VoiceNoteRecorder& recorder) : _recorder(recorder) {
        setFixedHeight(28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor color = isPaused(_recorder) ? faded(liveRed, 120 / 255.0) : liveRed;
        // The levels are reduced first and then laid out for the widget's current size, so a
        // resized meter gets fresh bars at its next paint.
        for (const QRectF& bar : levelMeterBars(downsampleWaveform(_recorder.levels()), size())) {
            drawBox(painter, bar, {.color = color, .radius = 1.5});
        }
    }

private:
    const VoiceNoteRecorder& _recorder;
};

IconButton* discardButton(VoiceNoteRecorder& recorder, int size, int iconSize) {
    // Discarding is asynchronous: `launch` starts it and the press returns at once.
    return new IconButton({.icon = Icon::DeleteOutline,
                           .color = colors::red,
                           .iconSize = iconSize,
                           .size = size,
                           .onTap = [&recorder] { launch(recorder.discard()); }});
}

IconButton* sendButton(const QColor& fill, Callback onTap) {
    return new IconButton({.icon = Icon::Send,
                           .kind = ButtonKind::Filled,
                           .color = fill,
                           .contentColor = colors::white,
                           .onTap = std::move(onTap)});
}

} // namespace

// Members are initialised in the order the class declares them. `_recorder` has to stay ahead of
// `_discard` and `_meter`, which are built from it.
RecordingRow::RecordingRow(const Ui& ui, CommentComposer& composer)
    : Surface({.color = faded(colors::red, 20 / 255.0)}),
      _ui(ui),
      _recorder(composer.voiceNote()),
      _discard(discardButton(_recorder, 48, 24)),
      _meter(new LevelMeter(_recorder)),
      _liveDot(new PulsingFade(new IconView(
          {.size = 12, .boxSize = 12, .box = {.color = colors::red, .radius = fullyRound}}))),
      _pauseSign(iconView(Icon::Pause, 12, colors::red)),
      _elapsed(label({}, type::bodySmall.semiBold().colored(liveRed), 1)),
      _preview(new IconButton({.icon = Icon::PlayArrow,
                               .color = colors::scriptureAccent,
                               .iconSize = 28,
                               .onTap = [this] { launch(_recorder.finishAndPreview()); }})),
      _pauseOrResume(new IconButton({.iconSize = 28})),
      _send(sendButton(colors::red, [&composer] { launch(composer.finishAndSendRecording()); })) {
    // One button serves both ways, so the state is read at the press, not when the handler is set.
    // Resuming is launched as an asynchronous task, while pausing is a direct call.
    _pauseOrResume->setOnTap([this] {
        if (isPaused(_recorder)) {
            launch(_recorder.record());
        } else {
            _recorder.pause();
        }
    });
    // The dot and the pause sign share this place: `refresh` shows one and hides the other.
    FlexLayout* status =
        row({.spacing = 6, .justify = Align::Center}, {_liveDot, _pauseSign, _elapsed});
    setLayout(row({.padding = 8, .spacing = 4, .maxWidth = readingWidth},
                  {_discard, expanded(column({.spacing = 2}, {_meter, status})), _preview,
                   _pauseOrResume, _send}));
    _refresher.on(&_recorder, &VoiceNoteRecorder::changed);
    // Levels arrive while the recorder's state stays the same, so they need their own signal to
    // move the bars and the elapsed time.
    _refresher.on(&_recorder, &VoiceNoteRecorder::levelsChanged);
}

QWidget* RecordingRow::keyboardEntry() const {
    // This button stays visible both while recording and while paused. The preview button would
    // not do, as it is hidden during recording.
    return _pauseOrResume;
}

void RecordingRow::refresh() {
    const AppLocalizations& l10n = _ui.l10n();
    const bool paused = isPaused(_recorder);
    _discard->setTooltip(l10n.discardVoiceNote());
    // The meter reads the recorder when it paints, so asking for a repaint is enough to show new
    // levels and the paused colour.
    _meter->update();
    _liveDot->setVisible(!paused);
    _pauseSign->setVisible(paused);
    _elapsed->setText(formatAudioPositionMs(_recorder.elapsedMs()));
    // Listening is offered only from a pause; during recording the button gives up its place.
    _preview->setVisible(paused);
    _preview->setTooltip(l10n.previewTooltip());
    _pauseOrResume->setIcon(paused ? Icon::Mic : Icon::PauseCircleFilled);
    _pauseOrResume->setColor(paused ? colors::red : liveRed);
    _pauseOrResume->setTooltip(paused ? l10n.resumeTooltip() : l10n.pauseTooltip());
    _send->setTooltip(l10n.sendVoiceNote());
    // Reflects the recorder's work, including work that another button in the row started.
    _send->setBusy(_recorder.isBusy());
}

// The widgets can be locals, apart from the keyboard's entry, because nothing in this row changes
// with playback except the bar, which refreshes itself.
PreviewRow::PreviewRow(const Ui& ui, CommentComposer& composer) {
    VoiceNoteRecorder& recorder = composer.voiceNote();
    IconButton* discard = discardButton(recorder, 44, 22);
    auto* bar = new VoiceNoteBar(ui, recorder.preview(), VoiceNoteBar::Place::Preview);
    _entry = bar->playButton();
    auto* pill =
        new Surface({.color = colors::surfaceContainerHighest, .radius = 24}, row({expanded(bar)}));
    auto* proceed =
        new IconButton({.icon = Icon::Mic, .color = liveRed, .size = 44, .onTap = [&recorder] {
                            // The same call that resumes a paused recording, here made from a
                            // finished note to add to it.
                            launch(recorder.record());
                        }});
    // Uses `submit`, unlike the recording row, whose send button must finish the recording first.
    IconButton* send = sendButton(colors::scriptureAccent, [&composer] { composer.submit(); });
    setLayout(row({.padding = 8, .spacing = 4, .maxWidth = readingWidth},
                  {discard, expanded(pill), proceed, send}));
    // These tooltips are set nowhere else, so this callback is what supplies them and renews them
    // for another language.
    ui.onLanguage(this, [discard, proceed, send](const AppLocalizations& l10n) {
        discard->setTooltip(l10n.discardVoiceNote());
        proceed->setTooltip(l10n.continueRecording());
        send->setTooltip(l10n.sendTooltip());
    });
}

} // namespace orvel
