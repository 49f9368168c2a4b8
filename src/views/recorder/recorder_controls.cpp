/*
 * Lays out the transport row and derives its whole state from the recorder session. A change of
 * the session reaches refresh() through the refresher, which sets what is visible and enabled and
 * gives both main buttons a new Face. Taps go the other way, to the playback or the microphone,
 * and the buttons change only once the session does.
 */
#include "views/recorder/recorder_controls.h"

#include "services/recorder/recorder_controller.h"
#include "utils/async.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {
namespace {

constexpr int soleButtonSize = 64;
constexpr int pairedButtonSize = 56;
/// The main buttons with their shadows, wide enough for the recording button beside the place that
/// the play button keeps. It does not change, so nothing beside them moves.
constexpr QSize mainBoxSize{142, 70};

IconButton* positionButton(Icon icon, Callback onTap) {
    return new IconButton({.icon = icon, .iconSize = 22, .size = 44, .onTap = std::move(onTap)});
}

} // namespace

RecorderControls::RecorderControls(const Ui& ui, RecorderController& recorder)
    : _ui(ui),
      _recorder(recorder),
      _toStart(positionButton(Icon::FirstPage, [&] { recorder.playback().goToPosition({}); })),
      _previousVerse(
          positionButton(Icon::SkipPrevious, [&] { recorder.playback().goToPreviousMarker(); })),
      _nextVerse(positionButton(Icon::SkipNext, [&] { recorder.playback().goToNextMarker(); })),
      _toEnd(positionButton(Icon::LastPage, [&] {
          recorder.playback().goToPosition(recorder.session().totalDuration());
      })) {
    // The box holds the two main buttons alone, so the single press rule below does not touch the
    // position buttons.
    QWidget* mainBox =
        boxed(row({.spacing = 10, .justify = Align::Center}, {_microphone, _player}));
    // The recording button of 64 takes 70 with its shadow, the hidden play button of 56 keeps 62,
    // and the spacing adds 10: 142 in all.
    mainBox->setFixedSize(mainBoxSize);
    // Each main button turns into the one that undoes it, in the same place: the second press of
    // a double click on the microphone would pause the recording that the first started.
    takeSinglePresses(*mainBox);
    // Start and end follow the direction of time, so the row is not mirrored in a language that is
    // written from right to left.
    setLayoutDirection(Qt::LeftToRight);
    setLayout(row({.padding = {8, 5}, .justify = Align::Center},
                  {_toStart, _previousVerse, mainBox, _nextVerse, _toEnd}));
    setFocusProxy(_microphone);

    ui.onLanguage(this, [this](const AppLocalizations& l10n) {
        _toStart->setTooltip(l10n.goToStart());
        _previousVerse->setTooltip(l10n.previousVerse());
        _nextVerse->setTooltip(l10n.nextVerse());
        _toEnd->setTooltip(l10n.goToEnd());
    });
    _refresher.on(&recorder.session(), &RecorderSession::changed);
}

void RecorderControls::refresh() {
    const RecorderSession& session = _recorder.session();
    const bool hasMarkers = !session.timeline().verseMarkers.isEmpty();
    for (IconButton* button : {_toStart, _previousVerse, _nextVerse, _toEnd}) {
        // The verse buttons need a marker to go to, while the start and the end only need audio.
        // While capturing, buttons that are shown stay in place but are disabled.
        const bool needsMarkers = button == _previousVerse || button == _nextVerse;
        button->setVisible(session.hasAudio() && (hasMarkers || !needsMarkers));
        button->setEnabled(!session.isCapturing());
    }
    // A recording started beside the play button keeps its place, so that the button that stops it
    // lies under the finger that started it.
    if (!session.isCapturing()) {
        _playerKeepsPlace = false;
    } else if (!_player->isHidden()) {
        // The first refresh of a recording still finds the play button shown and sets the flag;
        // later ones find it hidden and leave the flag alone. So this must run before setVisible
        // at the end. In a take that had no audio the button was hidden already, and the
        // microphone stays centred.
        _playerKeepsPlace = true;
    }
    // The size policy is changed before the button is hidden, so that the layout already knows
    // whether to keep its place.
    QSizePolicy policy = _player->sizePolicy();
    policy.setRetainSizeWhenHidden(_playerKeepsPlace);
    _player->setSizePolicy(policy);
    _microphone->setFace(microphoneFace());
    _player->setFace(playerFace());
    _player->setVisible(session.hasAudio() && !session.isCapturing());
}

// Capturing is tested first and wins over all else: the button must then be able to stop, whatever
// canRecord() says.
MainActionButton::Face RecorderControls::microphoneFace() const {
    const RecorderSession& session = _recorder.session();
    RecorderMicrophone& microphone = _recorder.microphone();
    const AppLocalizations& l10n = _ui.l10n();
    if (session.isCapturing()) {
        // An insert into the take shows a red stop and an ordinary recording an orange pause, but
        // both call the same stop().
        const bool isInsert = session.timeline().insert.has_value();
        return {.icon = isInsert ? Icon::Stop : Icon::Pause,
                .tooltip = isInsert ? l10n.projectKeyTermStopRecording() : l10n.pauseTooltip(),
                .color = isInsert ? colors::red700 : colors::orange900,
                .size = soleButtonSize,
                .onPressed = [&microphone] { launch(microphone.stop()); }};
    }
    // Passed on only when recording is possible. An empty callback disables the button in setFace,
    // unless the session is loading: it is then busy, and keeps the focus.
    const Callback record = [&microphone] { launch(microphone.contextualRecord()); };
    return {.icon = Icon::Mic,
            .tooltip = session.hasAudio() ? l10n.continueRecording() : l10n.newRecording(),
            .color = colors::red700,
            .size = session.hasAudio() ? pairedButtonSize : soleButtonSize,
            .isTonal = session.editor().isPlaying(),
            .isBusy = session.isLoading(),
            .onPressed = microphone.canRecord() ? record : Callback()};
}

MainActionButton::Face RecorderControls::playerFace() const {
    const RecorderSession& session = _recorder.session();
    RecorderPlayback& playback = _recorder.playback();
    // Playing is tested before the rest, so that a running playback can be paused even while the
    // take is being rewritten.
    const EditorState state = session.editor().state();
    if (state.isPlaying) {
        return {.icon = Icon::Pause,
                .tooltip = _ui.l10n().pauseTooltip(),
                .color = colors::orange900,
                .isTonal = true,
                .onPressed = [&playback] { launch(playback.pause()); }};
    }
    // Withheld while a rewrite of the take is in flight, which disables the button unless a
    // preview is being prepared.
    const Callback play = [&playback] { launch(playback.play()); };
    return {.icon = Icon::PlayArrow,
            .tooltip = _ui.l10n().playTooltip(),
            .color = colors::green800,
            .isTonal = true,
            .isBusy = state.isPreparingPreview,
            .onPressed = session.takeRewriteInFlight() ? Callback() : play};
}

} // namespace orvel
