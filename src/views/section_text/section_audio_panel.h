#pragma once

#include "models/takes/translation_verse_marker.h"
#include "scripture/verse_label.h"
#include "views/audio_cards/verse_track.h"
#include "views/context/state_refresher.h"
#include "views/kit/layout/surface.h"
#include "views/section_text/section_text_context.h"

namespace orvel {

class Button;
class Label;
class SectionMarking;
class SectionPlayback;
class SectionTextEditor;
class TransportButton;
class VerseChipStrip;
class VerseMarkerProgress;

/// The take's track and transport in the text editor, with the verse chips where markers may be
/// placed.
class SectionAudioPanel : public Surface {
    Q_OBJECT

public:
    SectionAudioPanel(const SectionTextContext& app, SectionTextEditor& editor);

private:
    [[nodiscard]] VerseMarkerProgress* createTrack();
    [[nodiscard]] QWidget* createTransport();
    void refresh();
    void showTrack();
    void showTransport();
    void showPosition();
    void showMarking();
    /// The abbreviations of the take's books in the interface's language, found again only when
    /// either changes: playback announces each section it reaches, and a reference from elsewhere
    /// may name thousands of ranges.
    [[nodiscard]] const BookAbbreviations& bookAbbreviations();

    const SectionTextContext& _app;
    SectionTextEditor& _editor;
    SectionPlayback& _playback;
    SectionMarking& _marking;
    VerseMarkerProgress* _track;
    TransportButton* _previous;
    TransportButton* _play;
    TransportButton* _next;
    Label* _time;
    Label* _removed;
    Button* _undo;
    QWidget* _undoBanner;
    VerseChipStrip* _chips;
    /// The markers that the track's labels were last made from: playback announces each section
    /// it reaches, and a take may have thousands.
    QList<TranslationVerseMarker> _labelledMarkers;
    QList<TrackLabel> _labels;
    std::pair<QString, QString> _abbreviated;
    BookAbbreviations _bookAbbreviations;
    StateRefresher _refresher;
};

} // namespace orvel
