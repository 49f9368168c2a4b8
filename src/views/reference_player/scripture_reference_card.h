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

    /// Read aloud when a timeline of the spoken passage is given.
    [[nodiscard]] ScriptureCardState cardState(const std::optional<ScriptureTtsTimeline>& timeline,
                                               bool voiceMissing);
    [[nodiscard]] ScriptureCardActions cardActions(bool ttsMode, bool voiceMissing);

    ScriptureCardHost& _host;
    ScriptureCard* _card;
};

} // namespace orvel
