#pragma once

#include "views/kit/refresher.h"
#include "views/reference_player/reference_card.h"

namespace orvel {

class AudioButton;
class ElevatedCard;
class IconButton;
class IconView;
class Label;
class OrvelAssistBadge;
class OtnRichContent;
class ReadingCardHost;
class ScrollColumn;
class StepBadge;
class Tappable;
class TtsControls;
class TtsSentenceHighlight;

/// The card of notes or an explanation that the player reads aloud in place: a header that opens
/// it, and when open the read-aloud bar and the text with the sentence being spoken.
class NotesReferenceCard : public ReferenceCard {
    Q_OBJECT

public:
    explicit NotesReferenceCard(ReferenceAudioPlayer& player);

    void refresh() override;
    void refreshPosition() override {}

private:
    NotesReferenceCard(ReferenceAudioPlayer& player, ElevatedCard* card);

    [[nodiscard]] QString text() const;
    /// The read-aloud bar of the open card.
    void refreshControls(const QString& spoken);
    /// The note's text, rich when it has markup, while the card is open and shows text.
    void refreshText(const QString& spoken, bool textShown);

    /// What the rich text was made from.
    struct RichText {
        QString html;
        QString spoken;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool dropOriginalScripts = false;
        QString contentLanguage;

        bool operator==(const RichText&) const = default;
    };

    ReadingCardHost& _host;
    ElevatedCard* _card;
    Tappable* _header;
    StepBadge* _noteBadge;
    OrvelAssistBadge* _assistBadge;
    Label* _label;
    IconView* _expandIndicator;
    AudioButton* _play;
    IconButton* _listen;
    TtsControls* _controls;
    ScrollColumn* _richScroll;
    OtnRichContent* _rich = nullptr;
    RichText _richMade;
    TtsSentenceHighlight* _plain;
    Refresher _refresher;
};

} // namespace orvel
