#pragma once

#include "views/reference_player/reference_card.h"

namespace orvel {

class AudioButton;
class AudioProgress;
class ElevatedCard;
class Label;
class StepBadge;

/// The card of a reference that is only an audio file or stream: a badge, its label and a play
/// button, with the progress under them while it plays.
class MinimalReferenceCard : public ReferenceCard {
    Q_OBJECT

public:
    explicit MinimalReferenceCard(ReferenceAudioPlayer& player);

    void refresh() override;
    void refreshPosition() override;

private:
    MinimalReferenceCard(ReferenceAudioPlayer& player, ElevatedCard* card);

    StepBadge* _badge;
    Label* _label;
    AudioButton* _play;
    AudioProgress* _progress;
};

} // namespace orvel
