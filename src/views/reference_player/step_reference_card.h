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
struct TtsControlsActions;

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
    /// What the card's controls and its read-aloud bar offer, which changes far less often than
    /// where the player stands.
    struct Offer {
        bool playsRecording = false;
        bool textToggle = false;
        /// The recording's length is known, so a stretch of it can be picked.
        bool rangeSelectable = false;
        bool holdsStretch = false;
        /// The step's text as it is read aloud; empty for a recording.
        QString spoken;
        bool voices = false;

        bool operator==(const Offer&) const = default;
    };

    [[nodiscard]] StepCardState cardState() const;
    /// Makes the actions of the card and its read-aloud bar again when what they offer changed.
    void offerActions();
    [[nodiscard]] StepCardActions cardActions(const Offer& offer) const;
    [[nodiscard]] TtsControlsActions readingBarActions(const Offer& offer) const;
    [[nodiscard]] Callback toggleTextAction(const Offer& offer) const;
    /// The step's text as it is read aloud in place.
    void showReading(StepCardContent& content);
    /// How the reading of the step stands in its read-aloud bar.
    void showReadingBar();
    /// Follows a change of the speech service.
    void followSpeech();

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
    /// What the actions were last made for; none before they are first made.
    std::optional<Offer> _offer;
    Refresher _refresher;
};

} // namespace orvel
