/*
 * Stacks the take's status, its track between two edge times, the transport and the verse texts.
 * setTake() hands each part its piece of the take. The track then leads: its viewChanged signal
 * makes showTrackWindow() rewrite the times and zoom controls, whose buttons in turn zoom the
 * track. A tap on a term mark opens a sheet that can seek the player.
 */
#include "screens/refine/player_card.h"

#include "models/takes/translation_recording.h"
#include "models/term_marks/passage_key_terms.h"
#include "models/term_marks/term_mark_edits.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "screens/refine/refine_context.h"
#include "screens/refine/refine_track.h"
#include "screens/refine/status_button.h"
#include "screens/refine/track_input.h"
#include "screens/refine/transport_row.h"
#include "screens/refine/verse_text_panel.h"
#include "services/refine/refine_player.h"
#include "utils/async.h"
#include "utils/clock_label.h"
#include "views/key_terms/term_mark_group_sheet.h"
#include "views/kit/controls/button.h"
#include "views/kit/controls/label.h"
#include "views/term_marks/term_mark_row.h"
#include "views/waveform/waveform_zoom_controls.h"

#include <cstdlib>

namespace orvel {

namespace {

constexpr QColor cardColor = colors::primaryContainer;
// Used both to draw the edge times and to measure their width in showTrackWindow(), which must
// agree or a time could be cut off.
constexpr TextStyle timeStyle = type::bodySmall.sized(11);
/// Sets the times level with the rail.
constexpr int timeTop = 18;
/// The file and the record may measure one take some milliseconds apart; a larger gap is the file's
/// own length, and shown as such.
constexpr qint64 sameLengthGapMs = 1000;

Label* edgeTime(double opacity, TextAlign align) {
    return new Label({.style = timeStyle.colored(ink(opacity)), .maxLines = 1, .align = align});
}

} // namespace

// The text toggle is made before _verseText is set. Its callback reads the member only when
// tapped, by which time construction is over.
PlayerCard::PlayerCard(const RefineContext& app, RefinePlayer& player, RefineSelection& selection)
    : Surface({.color = cardColor, .radius = 16}),
      _app(app),
      _player(player),
      _status(new StatusButton(app)),
      _track(new RefineTrack(player, selection, cardColor)),
      _leftTime(edgeTime(0.7, TextAlign::Start)),
      _rightTime(edgeTime(0.45, TextAlign::End)),
      _textToggle(new IconButton(
          {.color = ink(0.5),
           .iconSize = 16,
           .size = 32,
           .onTap = [this] { _verseText->setExpanded(!_verseText->isExpanded()); }})),
      _zoom(new WaveformZoomControls(app.ui, true)),
      _verseText(new VerseTextPanel(player, selection)) {
    setObjectName("refineTranslationPlayer");
    new TrackInput(*_track, player, selection);
    setLayout(column({.padding = {6, 6, 10, 2}}, {row({spacer(), _status}), createTrackRow(),
                                                  new TransportRow(app, player), _verseText}));
    connectZoomControls();
    connect(_track, &RefineTrack::viewChanged, this, &PlayerCard::showTrackWindow);
    connect(_verseText, &VerseTextPanel::expandedChanged, this, &PlayerCard::showTextToggle);
    // A single mark goes as a list of one, so both kinds of tap share one path.
    _track->flags().setOnMarkTap([this](const TakeTermMark& mark) { openTermMarks({mark}); });
    _track->flags().setOnGroupTap([this](const auto& marks) { openTermMarks(marks); });
}

QWidget* PlayerCard::createTrackRow() {
    QWidget* view = boxed(
        column({row({.padding = {8, 0, 0, 0}, .spacing = 6, .align = Align::Start},
                    {padded({0, timeTop, 0, 0}, _leftTime), expanded(_track),
                     padded({0, timeTop, 0, 0}, _rightTime), padded({0, 10, 0, 0}, _textToggle)}),
                row({.padding = {0, 4, 8, 0}}, {spacer(), _zoom})}));
    // Time runs from left to right in any language. Mirrored, the row would put the time of the
    // track's left edge at its right.
    view->setLayoutDirection(Qt::LeftToRight);
    return view;
}

void PlayerCard::connectZoomControls() {
    connect(_zoom, &WaveformZoomControls::zoomOutRequested, this,
            [this] { _track->zoomBy(zoomOutButtonFactor); });
    connect(_zoom, &WaveformZoomControls::zoomInRequested, this,
            [this] { _track->zoomBy(zoomInButtonFactor); });
    connect(_zoom, &WaveformZoomControls::fitRequested, _track, &RefineTrack::fitToView);
}

void PlayerCard::setTake(const TranslationRecording& take) {
    // The same take may be set again after a change to it; only a different id resets the zoom and
    // collapses the texts, so the user's view survives an update.
    if (std::exchange(_takeId, take.id) != take.id) {
        _track->resetView();
        _verseText->setExpanded(false);
    }
    _indexReference = take.indexReference;
    _status->setTake(take);
    // No marks are shown while a collection is viewed. Otherwise those beyond the take's recorded
    // duration are left out.
    _track->setTermMarks(_app.state.collections().isViewingCollection()
                             ? QList<TakeTermMark>()
                             : dropTermMarksPastDuration(take.termMarks, take.durationMs));
    _verseText->setMarkers(take.verseMarkers);
    // Needs the new markers in place, since they can change whether there is verse text at all,
    // without the panel being expanded or collapsed.
    showTextToggle();
}

void PlayerCard::showTrackWindow() {
    // Room for the longest time, so that scrolling never resizes the track.
    const int timeWidth = textWidth(edgeTimeText(_player.durationMs()), timeStyle) + 1;
    // Both labels get the same fixed width, so the track between them keeps its own width whatever
    // times they show.
    _leftTime->setFixedWidth(timeWidth);
    _rightTime->setFixedWidth(timeWidth);
    // The times are those at the visible edges, not the playback position: a 60-second take zoomed
    // to its middle half reads 15 and 45 seconds.
    _leftTime->setText(edgeTimeText(_track->msAt(0)));
    _rightTime->setText(edgeTimeText(_track->msAt(_track->width())));
    _zoom->setZoom(_track->zoom(), _track->zoomFloor());
    // Until the player knows a duration there is nothing to zoom.
    _zoom->setVisible(_player.durationMs() > 0);
}

QString PlayerCard::edgeTimeText(qint64 ms) const {
    // The end of the track reads as the take's length does on its cards: the engine's measure can
    // lie just across a whole second from the recorded one.
    const qint64 measured = _player.durationMs();
    const qint64 stored = _player.storedDurationMs();
    const bool isSameTake = stored > 0 && std::abs(stored - measured) < sameLengthGapMs;
    // Only the end is replaced. With 61,020 ms stored and 60,980 measured, the gap of 40 counts as
    // the same take, so 60,980 shows as 61,020 while 30,000 stays as it is. With 65,000 stored and
    // 60,000 measured, the end shows 60,000. A stored length of 0 is never used.
    return formatAudioPositionMs(ms >= measured && isSameTake ? stored : ms);
}

// Runs on the panel's own signal rather than in the toggle's tap, so the icon also follows when
// setTake() or a user of verseText() expands or collapses it. Without verse text both the toggle
// and the panel hide.
void PlayerCard::showTextToggle() {
    const bool isExpanded = _verseText->isExpanded();
    _textToggle->setIcon(isExpanded ? Icon::ExpandLess : Icon::ExpandMore);
    _textToggle->setTooltip(isExpanded ? _app.l10n().collapseText() : _app.l10n().expandText());
    _textToggle->setVisible(_verseText->hasVerseText());
    _verseText->setVisible(_verseText->hasVerseText());
}

void PlayerCard::openTermMarks(const QList<TakeTermMark>& marks) {
    // Read at the tap, so the sheet gets the passage and id from the latest setTake().
    const auto passageInView =
        passageInViewForTerms(_indexReference, _app.state.collections().isViewingCollection());
    launch(openGroupedTermMark(_app.keyTerms, this, marks, passageInView, _takeId,
                               [this](qint64 positionMs) { _player.seekTo(positionMs); }));
}

} // namespace orvel
