#pragma once

#include "views/reference_player/reference_card.h"

namespace orvel {

class AudioButton;
class AudioControls;
class AudioProgress;
class ElevatedCard;
class IconButton;
class IconView;
class Label;
class OpenImmersiveButton;
class ReferencePin;
class SourcePillBadge;
class StepBadge;
class Tappable;
class VerseMarkerProgress;
class VerseTextList;

/// The card of a take or a source recording: its badge and title, its progress over its verse
/// markers, the transport row and, when open, the texts of its verses. The study tab's layout puts
/// the pin first and the title on a line of its own; the recording tab's keeps all in one row.
class RecordingReferenceCard : public ReferenceCard {
    Q_OBJECT

public:
    explicit RecordingReferenceCard(ReferenceAudioPlayer& player);

    void refresh() override;
    void refreshPosition() override;
    [[nodiscard]] QWidget& heading() override;

private:
    RecordingReferenceCard(ReferenceAudioPlayer& player, ElevatedCard* card);

    struct Derived {
        bool active = false;
        bool playing = false;
        bool paused = false;
        qint64 durationMs = 0;
        bool hasMarkers = false;
        bool hasVerseText = false;
        bool isSourceCard = false;
        bool showProgress = false;
    };
    [[nodiscard]] Derived derive() const;
    /// The pin, the badge, the title and the buttons of the card's top row.
    void refreshHeader(const Derived& d, bool expanded);
    /// The take's track with its verse markers and the picked verses or stretch.
    void refreshTrack(const Derived& d);
    void refreshControls(const Derived& d);
    void buildHeader(bool stepCardStyle);
    /// Seeks, verse taps and stretches picked on either form of the take's track.
    void connectTrack();

    ElevatedCard* _card;
    ReferencePin* _pin;
    StepBadge* _takeBadge;
    SourcePillBadge* _sourceBadge;
    /// The free space after a take's badge, in the study tab's layout only.
    QWidget* _takeGap = nullptr;
    Label* _title;
    IconView* _expandIndicator;
    OpenImmersiveButton* _immersive;
    IconButton* _more;
    AudioButton* _play;
    Label* _elapsed;
    VerseMarkerProgress* _markerTrack;
    Label* _total;
    QWidget* _markerRow;
    AudioProgress* _plainProgress;
    AudioControls* _controls;
    VerseTextList* _verseTexts;
    /// The tappable area of the header, the title line and the track.
    Tappable* _heading = nullptr;
};

} // namespace orvel
