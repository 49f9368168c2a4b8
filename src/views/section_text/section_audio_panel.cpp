/*
 * Lays out a take's track, transport buttons, undo banner and verse chips, and turns taps on them
 * into calls on the editor's playback and marking. The handlers change no widget themselves: a
 * change comes back as a signal, and the show methods read the state again. Changes of the take,
 * playback or marking go through the refresher to a full refresh, while a moved position updates
 * only what depends on it. Track labels and book abbreviations are cached between refreshes, since
 * both are costly for a long take.
 */
#include "views/section_text/section_audio_panel.h"

#include "l10n/display_text.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/section_text/section_text_editor.h"
#include "utils/clock_label.h"
#include "utils/literals.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/audio_cards/verse_marker_progress.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/section_text/section_text_context.h"
#include "views/waveform/verse_chip_strip.h"

namespace orvel {

namespace {

// Used as it is for the forward button and negated for the backward one, so both always jump
// equally far.
constexpr std::chrono::seconds seekStep{5};

// Both the panel's own surface and the surface colour given to the track's labels, so that the two
// match.
QColor panelColor() {
    return mixed(colors::surfaceContainerLow, colors::surfaceContainerHighest, 0.5);
}

} // namespace

// Members are built in the order the header declares them: the references come first because
// createTrack() already reads `_app`, and the refresher comes last, when every widget that
// refresh() touches exists. Play gets no icon here, as showTransport() chooses it.
SectionAudioPanel::SectionAudioPanel(const SectionTextContext& app, SectionTextEditor& editor)
    : Surface({.color = panelColor(), .radius = 12}),
      _app(app),
      _editor(editor),
      _playback(editor.playback()),
      _marking(editor.marking()),
      _track(createTrack()),
      _previous(new TransportButton({.icon = Icon::SkipPrevious,
                                     .iconSize = 22,
                                     .onPressed = [this] { _playback.seekToAdjacentVerse(-1); }})),
      _play(new TransportButton({.iconSize = 28,
                                 .size = 56,
                                 .tinted = true,
                                 .onPressed = [this] { _playback.togglePlay(); }})),
      _next(new TransportButton({.icon = Icon::SkipNext,
                                 .iconSize = 22,
                                 .onPressed = [this] { _playback.seekToAdjacentVerse(1); }})),
      _time(
          label({}, type::labelSmall.semiBold().colored(faded(colors::onSurfaceVariant, 0.6)), 2)),
      _removed(label({}, type::bodySmall.muted(), 1)),
      _undo(new Button({.kind = ButtonKind::Text,
                        .height = 48,
                        .minWidth = 64,
                        .onTap = [this] { _marking.restoreRemovedMarker(); }})),
      _undoBanner(boxed(row({.padding = {12, 0, 4, 0}}, {expanded(_removed), _undo}))),
      _chips(new VerseChipStrip(app.ui)),
      _refresher(app, this, Topic::projects | Topic::activeProject, [this] { refresh(); }) {
    setObjectName(u"verse-text-sheet-audio"_s);
    // Play turns into Pause under the pointer: a double click would stop what it started.
    takeSinglePresses(*_play);
    setLayout(column({.padding = {0, 6}, .spacing = 2},
                     {padded({12, 0}, _track), createTransport(), _undoBanner, _chips}));

    // Playback also announces every change of the sections.
    _refresher.on(&_playback, &SectionPlayback::changed);
    _refresher.on(&_marking, &SectionMarking::changed);
    _refresher.on(&editor, &SectionTextEditor::takeChanged);
    // Bypasses the refresher: a moving position needs neither the labels compared nor the chips
    // set again.
    connect(&_playback, &SectionPlayback::positionChanged, this, &SectionAudioPanel::showPosition);

    connect(_chips, &VerseChipStrip::verseTapped, &_marking, &SectionMarking::tapVerse);
    connect(_chips, &VerseChipStrip::verseLongPressed, &_marking, &SectionMarking::beginRange);
    connect(_chips, &VerseChipStrip::rangeCancelled, &_marking, &SectionMarking::cancelRange);
    connect(_chips, &VerseChipStrip::removeRequested, &_marking, &SectionMarking::removeMarker);
}

// Runs from the constructor's initializer list, so it may read only members declared before
// `_track`. The handlers use `_playback` later, when a gesture arrives.
VerseMarkerProgress* SectionAudioPanel::createTrack() {
    const VerseTrackActions actions{
        .onSeek = [this](std::chrono::milliseconds to) { _playback.seekTo(to.count()); },
        .onMarkerTap = [this](int index) { _playback.navigateToVerse(index); },
        .onVerseLongPress = [this](int index) { _playback.selectVerse(index); },
        .onRangeSelected = [this](qint64 from, qint64 to) { _playback.selectTimeRange(from, to); },
        .onSelectionTap = [this] { _playback.clearSelection(); }};
    return new VerseMarkerProgress(
        _app.ui, {.labelSurfaceColor = panelColor(), .height = 24, .actions = actions});
}

QWidget* SectionAudioPanel::createTransport() {
    // The inner handler copies `distance`, because it outlives this call. With a step of 5
    // seconds, the backward button gets -5 for both its label and its jump, and the forward one 5.
    const auto seekButton = [this](std::chrono::seconds distance) {
        return new AudioSeekButton(
            {.seconds = static_cast<int>(distance.count()),
             .iconSize = 20,
             .onPressed = [this, distance] { _playback.seekRelative(distance); }});
    };
    auto* transport = new AdaptiveControlRow(
        {.pack = AdaptiveRowPack::Center, .spacing = 0},
        {{_previous}, {seekButton(-seekStep)}, {_play}, {seekButton(seekStep)}, {_next}, {_time}});
    // Kept in a right-to-left interface too, so that Previous stays on the left and the elapsed
    // time stays before the total.
    transport->setLayoutDirection(Qt::LeftToRight);
    _time->setTextDirection(Qt::LeftToRight);
    return transport;
}

// The position is shown here as well, even if it has not moved: its text also holds the take's
// duration, which changes with the take.
void SectionAudioPanel::refresh() {
    showTrack();
    showTransport();
    showPosition();
    showMarking();
}

void SectionAudioPanel::showTrack() {
    // A whole-take layout counts as having no markers, which also clears labels left from an
    // earlier layout.
    const QList<TranslationVerseMarker> markers =
        _editor.isWholeTakeLayout() ? QList<TranslationVerseMarker>() : _editor.texts().markers();
    if (markers != _labelledMarkers) {
        _labels.clear();
        for (const TranslationVerseMarker& marker : markers) {
            _labels.append({marker.label(), marker.positionMs});
        }
        _labelledMarkers = markers;
    }
    // Set on every refresh, even when the labels were kept, because the duration and the selection
    // can change without the markers. Copying `_labels` is cheap, as QList shares its data.
    VerseTrack track{.durationMs = _editor.take().durationMs, .markers = _labels};
    if (const auto& selection = _playback.selection()) {
        track.selectedTime = {selection->startMs, selection->endMs};
    }
    _track->setTrack(std::move(track));
}

void SectionAudioPanel::showTransport() {
    const AppLocalizations& l10n = _app.l10n();
    const bool hasVerses = _app.state.projects().activeProjectType() == ProjectType::ancient;
    _previous->setTooltip(hasVerses ? l10n.previousVerse() : l10n.previousSection());
    _next->setTooltip(hasVerses ? l10n.nextVerse() : l10n.nextSection());
    // Previous is enabled in showPosition() instead, so it is asked again at each move of the
    // position, while Next waits for a refresh.
    _next->setEnabled(_playback.canSkipNext());

    const bool isPlaying = _playback.isPlaying();
    _play->setIcon(isPlaying ? Icon::Pause : Icon::PlayArrow);
    _play->setColor(isPlaying ? colors::playingAccent : colors::scriptureAccent);
    _play->setTooltip(isPlaying ? l10n.pauseTooltip() : l10n.playAllTooltip());
}

void SectionAudioPanel::showPosition() {
    _track->setPositionMs(_playback.positionMs());
    _previous->setEnabled(_playback.canSkipPrevious());
    _time->setText(formatAudioPositionMs(_playback.positionMs()) + " / "_L1 +
                   formatAudioPositionMs(_editor.take().durationMs));
}

void SectionAudioPanel::showMarking() {
    const auto& removed = _marking.removedMarker();
    // The banner stays for as long as marking remembers a removed marker; nothing here times it
    // out.
    _undoBanner->setVisible(removed.has_value());
    if (removed) {
        // In a right-to-left sentence "3–4" would read "4–3".
        _removed->setText(_app.l10n().verseMarkerRemoved(withReferencesIsolated(removed->label())));
        _undo->setText(_app.l10n().undoAction());
    }
    _chips->setVisible(_marking.canEditMarkers());
    // A hidden strip keeps its last state, and the book abbreviations are not looked up for it.
    if (_marking.canEditMarkers()) {
        _chips->setState({.layout = _marking.layout(),
                          .markers = _editor.texts().markers(),
                          .rangeStartVerse = _marking.rangeStartVerse(),
                          .bookAbbreviations = bookAbbreviations(),
                          .selectedVerse = _marking.selectedVerse()});
    }
}

// Returns the cached member itself, which a later call overwrites once the take's reference or the
// language differs.
const BookAbbreviations& SectionAudioPanel::bookAbbreviations() {
    std::pair<QString, QString> of{
        _editor.take().indexReference,
        bookNameLanguageForContent(_app.ui.localization.language()).value_or(u"en"_s)};
    // The lookup reads both strings before they are moved into the key, so these two steps must
    // keep their order.
    if (of != _abbreviated) {
        _bookAbbreviations = VerseChipLayout::bookAbbreviations(of.first, of.second);
        _abbreviated = std::move(of);
    }
    return _bookAbbreviations;
}

} // namespace orvel
