#pragma once

#include "views/kit/controls/pressable.h"
#include "views/kit/refresher.h"
#include "views/reference_player/reference_card.h"

#include <optional>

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
    /// How the reading of the step stands, in the card and its read-aloud bar.
    void showReadingState(StepCardState& state);
    /// Follows a change of the speech service.
    void followSpeech();
    [[nodiscard]] Callback toggleTextAction() const;

    StepCardHost& _host;
    TtsControls* _readAloud;
    StepCard* _card;
    /// The card last showed the step read aloud, so the end of the reading must redraw it.
    bool _readAloudShown = false;
    /// A step's text as it is read aloud and as it is shown.
    struct StepTexts {
        QString html;
        QString contentLanguage;
        QString spoken;
        QString shown;
    };
    /// Those of the step last shown read aloud.
    std::optional<StepTexts> _texts;
    /// Whether the card was last given a toggle of its text.
    bool _textToggles = false;
    Refresher _refresher;
};

} // namespace orvel
