#pragma once

#include "views/reference_player/reference_card.h"

#include <optional>

namespace orvel {

class ScriptureCard;
class ScriptureCardHost;
struct ScriptureCardActions;
struct ScriptureCardState;
struct ScriptureTtsTimeline;

/// A Bible passage in the player: the scripture card, fed from the player, played or read aloud.
class ScriptureReferenceCard : public ReferenceCard {
    Q_OBJECT

public:
    explicit ScriptureReferenceCard(ReferenceAudioPlayer& player);

    void refresh() override;
    void refreshPosition() override;

private:
    ScriptureReferenceCard(ReferenceAudioPlayer& player, ScriptureCard* card);

    /// What the card's controls offer, which changes far less often than where the player stands.
    struct Offer {
        bool readAloud = false;
        bool textToggle = false;
        bool voices = false;

        bool operator==(const Offer&) const = default;
    };

    /// Read aloud when a timeline of the spoken passage is given.
    [[nodiscard]] ScriptureCardState cardState(const std::optional<ScriptureTtsTimeline>& timeline,
                                               bool voiceMissing) const;
    [[nodiscard]] ScriptureCardActions cardActions(const Offer& offer) const;

    ScriptureCardHost& _host;
    ScriptureCard* _card;
    /// What the card's actions were made for; none before they are first made.
    std::optional<Offer> _offer;
};

} // namespace orvel
