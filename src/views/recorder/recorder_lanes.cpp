/*
 * Stacks the waveform over the verse and term chips and keeps all three in step with the recorder
 * session. Changes of the session go through the refresher to refresh(), which rebuilds the full
 * state of each lane. Playback position and live samples take a shorter path, straight to the
 * waveform. Input travels back by signals to the gestures, the verse marking and the term marking;
 * the lanes do not edit the take themselves.
 */
#include "views/recorder/recorder_lanes.h"

#include "l10n/display_text.h"
#include "services/recorder/recorder_controller.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/kit/layout/surface.h"
#include "views/term_marks/term_mark_strip.h"
#include "views/waveform/verse_chip_strip.h"
#include "views/waveform/waveform_timeline.h"

namespace orvel {
namespace {

// Changes only the look. Whether a lane takes input is set separately in refreshStrips, so the two
// conditions have to be kept in step.
void dimLane(QWidget& lane, bool dim) {
    setOpacity(lane, dim ? opacity::disabled : 1);
}

} // namespace

RecorderLanes::RecorderLanes(const Ui& ui, const Clock& clock, RecorderController& recorder)
    : _recorder(recorder),
      _timeline(new WaveformTimeline(ui)),
      _verses(new VerseChipStrip(ui)),
      _terms(new TermMarkStrip(ui, clock)),
      _refresher(ui, this, [this] { refresh(); }) {
    // The waveform keeps its room while the take has no audio yet, so that the chips and the
    // buttons below it stay where they are when the first recording starts.
    QSizePolicy keepRoom = _timeline->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    _timeline->setSizePolicy(keepRoom);
    // The waveform is a timeline and takes the whole width; the chips keep to the column of the
    // buttons below them.
    setLayout(column({.align = Align::Fill},
                     {_timeline, _gap, column({.maxWidth = readingWidth}, {_verses, _terms})}));
    connectTimeline();
    connectStrips();
    // The abbreviations depend on the language and are kept, since both the waveform and the verse
    // chips read them on every refresh. A language without one for book names falls back to
    // English. The request then brings the new ones on screen, as a change of language does not
    // change the session.
    ui.onLanguage(this, [this, &localization = ui.localization](const AppLocalizations&) {
        _bookAbbreviations = VerseChipLayout::bookAbbreviations(
            _recorder.session().options().indexReference,
            bookNameLanguageForContent(localization.language()).value_or(u"en"_s));
        _refresher.request();
    });
    _refresher.on(&recorder.session(), &RecorderSession::changed);
}

// Tests the same two conditions by which refreshStrips shows each strip, so a change to one
// belongs in the other too.
bool RecorderLanes::hasBothStrips() const {
    return !_recorder.verses().layout().verses.isEmpty() &&
           !_recorder.terms().options().all.isEmpty();
}

void RecorderLanes::setWaveformRoom(int height, int gapBelow) {
    _timeline->setFixedHeight(height);
    _gap->setFixedHeight(gapBelow);
}

void RecorderLanes::connectTimeline() {
    using Duration = std::chrono::microseconds;
    using View = WaveformTimeline;
    // Local pointers, so that the lambdas below can copy them. Captured by reference, they would
    // dangle once this method returns.
    RecorderSession* session = &_recorder.session();
    WaveformGestures* gestures = &_recorder.gestures();

    connect(session, &RecorderSession::revealRequested, _timeline, &View::scrollToPosition);
    // With `this` as the context, Qt drops the connection when the lanes are destroyed. The
    // position goes straight to the waveform, without rebuilding every lane for each step of the
    // playback.
    connect(session, &RecorderSession::playbackPositionChanged, this,
            [this, session] { _timeline->setPlaybackPosition(session->playbackPosition()); });
    // Hands over the newest sample alone. A full refresh passes the whole list, so the waveform
    // ends up with the same samples either way.
    connect(&session->waveforms(), &SegmentWaveforms::liveSampleAdded, this, [this, session] {
        _timeline->appendLiveSample(session->waveforms().liveSamples().last());
    });

    connect(_timeline, &View::pressEnded, &_recorder.playback(),
            &RecorderPlayback::clearStaleResume);
    connect(_timeline, &View::tapped, this, [gestures](Duration at) { gestures->tap(at); });
    connect(_timeline, &View::held, this, [gestures](Duration at) { gestures->hold(at); });
    connect(_timeline, &View::selectionDragged, this,
            [gestures](Duration from, Duration to) { gestures->dragSelection(from, to); });
    connect(_timeline, &View::verseMarkerDragged, this,
            [gestures](int index, qint64 ms) { gestures->dragVerseMarker(index, ms); });
    connect(_timeline, &View::termMarkDragged, this,
            [gestures](int index, qint64 ms) { gestures->dragTermMark(index, ms); });
    // Both kinds of drop end in the same call, which gets neither an index nor a time: the drag
    // calls before it have passed those on.
    connect(_timeline, &View::verseMarkerDropped, this, [gestures] { gestures->drop(); });
    connect(_timeline, &View::termMarkDropped, this, [gestures] { gestures->drop(); });
    connect(_timeline, &View::termMarkOpened, &_recorder.terms(), &TermMarking::openTermMark);
    // The waveform only reports that it refused an edit. The notice is raised on the session,
    // where its other listeners can hear it.
    connect(_timeline, &View::editRefused, session,
            [session] { emit session->noticed({RecorderNotice::Kind::takeBusy}); });
}

void RecorderLanes::connectStrips() {
    // Taken by address for the lambdas, as in connectTimeline. Each chip signal maps to one call,
    // and the strips show the outcome at the next refresh.
    VerseMarking* verses = &_recorder.verses();
    connect(_verses, &VerseChipStrip::verseTapped, this,
            [verses](int verse) { verses->handleVerseChipTap(verse); });
    connect(_verses, &VerseChipStrip::verseLongPressed, this,
            [verses](int verse) { verses->startVerseRange(verse); });
    connect(_verses, &VerseChipStrip::rangeCancelled, this,
            [verses] { verses->cancelVerseRange(); });
    connect(_verses, &VerseChipStrip::removeRequested, this,
            [verses](int verse) { verses->removeChipMarker(verse); });

    TermMarking* terms = &_recorder.terms();
    connect(_terms, &TermMarkStrip::termTapped, terms, &TermMarking::handleTermChipTap);
    connect(_terms, &TermMarkStrip::termLongPressed, terms, &TermMarking::handleTermLongPress);
    connect(_terms, &TermMarkStrip::removeRequested, terms, &TermMarking::removeSelectedTermMark);
    connect(_terms, &TermMarkStrip::catalogRequested, terms,
            [terms] { launch(terms->openTermCatalog()); });
}

void RecorderLanes::refresh() {
    refreshTimeline();
    refreshStrips();
}

// Builds the state afresh each time, so nothing from an earlier take or insert lingers: a field
// that is not set here falls back to its default.
void RecorderLanes::refreshTimeline() {
    const RecorderSession& session = _recorder.session();
    const TakeTimeline& timeline = session.timeline();
    WaveformTimelineState state{
        .storedSamples = session.waveforms().flatAmplitudes(),
        .totalDuration = session.totalDuration(),
        .liveSamples = session.waveforms().liveSamples(),
        .recording = session.editor().isRecording(),
        .playing = session.editor().isPlaying(),
        .playbackPosition = session.playbackPosition(),
        .cursor = timeline.cursor,
        .verseMarkers = timeline.verseMarkers,
        .bookAbbreviations = _bookAbbreviations,
        .termMarks = timeline.terms.marks,
        .busy = session.takeRewriteInFlight(),
        .refining = session.waveforms().isRefining() && !session.isCapturing(),
        .hasKeyTerms = !_recorder.terms().options().all.isEmpty(),
    };
    // Markers made during an insert travel apart from those of the take, together with the
    // position at which the insert began.
    if (timeline.insert) {
        state.insertRecording = true;
        state.insertPosition = timeline.insert->position;
        state.liveMarkers = timeline.insert->markers;
    }
    if (timeline.selection) {
        state.selection = {timeline.selection->start, timeline.selection->end};
    }
    // Captions are appended in the order of the marks, one for each, so the caption at an index
    // belongs to the mark at that index. Skipping a mark here would shift all that follow.
    for (const auto& mark : timeline.terms.marks) {
        const TermFlagPaint caption = _recorder.terms().termMarkCaption(mark);
        state.termCaptions.append({caption.text, caption.isSourceWord});
    }
    _timeline->setState(std::move(state));
    // The first recording has no audio yet, so capturing alone must show the waveform too.
    _timeline->setVisible(session.hasAudio() || session.isCapturing());
}

void RecorderLanes::refreshStrips() {
    const RecorderSession& session = _recorder.session();
    const VerseMarking& verses = _recorder.verses();
    const TermMarking& terms = _recorder.terms();
    // A rewrite of the take blocks both strips. Capturing blocks only the terms, so that verses
    // can still be marked while recording.
    const bool busy = session.takeRewriteInFlight();

    // Unlike the waveform, which gets the take's markers and those of an insert separately, the
    // chips get them all in one list.
    _verses->setState({.layout = verses.layout(),
                       .markers = session.timeline().allMarkers(),
                       .rangeStartVerse = session.verseRangeAnchor(),
                       .bookAbbreviations = _bookAbbreviations,
                       .selectedVerse = verses.removableChipVerse(),
                       .enabled = !busy});
    _verses->setVisible(!verses.layout().verses.isEmpty());
    dimLane(*_verses, busy);

    // The strip offers the terms of the passage, but its visibility depends on all terms. It can
    // thus be shown with no term of its own, which leaves room for the catalog.
    _terms->setState({.options = terms.options().passage,
                      .markCounts = terms.termMarkCounts(),
                      .selectedMark = terms.removableTermMark(),
                      .canOpenCatalog = terms.hasCatalog() && !session.isCapturing(),
                      .enabled = !busy});
    _terms->setVisible(!terms.options().all.isEmpty());
    // Capturing disables the whole widget, while a rewrite only clears the `enabled` field of its
    // state above. The dimming below covers both.
    _terms->setEnabled(!session.isCapturing());
    dimLane(*_terms, busy || session.isCapturing());
}

} // namespace orvel
