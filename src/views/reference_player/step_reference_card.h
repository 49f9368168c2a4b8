#pragma once

#include "views/kit/refresher.h"
#include "views/reference_player/reference_card.h"

namespace orvel {

class StepCard;
class StepCardHost;
struct StepCardActions;
struct StepCardContent;
struct StepCardState;
class TtsControls;

/// A study step in the player: its recording, or the step read aloud in place.
class StepReferenceCard : public ReferenceCard {
    Q_OBJECT

public:
    explicit StepReferenceCard(ReferenceAudioPlayer& player);

    void refresh() override;
    void refreshPosition() override;

private:
    StepReferenceCard(ReferenceAudioPlayer& player, TtsControls* readAloud);
    StepReferenceCard(ReferenceAudioPlayer& player, TtsControls* readAloud, StepCard* card);

    [[nodiscard]] bool isAudioMode() const;
    /// The recording's transport and track.
    void showRecording(StepCardState& state, StepCardActions& actions);
    /// The step's text read aloud in place, and its read-aloud bar.
    void showReading(StepCardContent& content, StepCardState& state, StepCardActions& actions);

    StepCardHost& _host;
    TtsControls* _readAloud;
    StepCard* _card;
    /// The card last showed the step read aloud, so the end of the reading must redraw it.
    bool _readAloudShown = false;
    Refresher _refresher;
};

} // namespace orvel
