#pragma once

#include "models/assist/ai_requests.h"
#include "models/assist/passage_explanation.h"
#include "models/passages/pericope.h"
#include "views/explanation/explanation_card_state.h"
#include "views/kit/layout/elevated_card.h"
#include "views/kit/refresher.h"
#include "views/understand/understand_conditions.h"

#include <optional>
#include <tuple>

namespace orvel {

class ExpandCollapseButton;
class FlexLayout;
class IconButton;
class Label;
class OpenImmersiveButton;
class OrvelAssistBadge;
class OtnRichContent;
class ReferencePin;
class FittingScrollColumn;
class TtsControls;
struct ExplanationCardContext;
struct TtsControlsActions;

/// The assistant's explanation of the chosen passage in light of the brief: it asks when first
/// opened, shows what it waits for, reads the explanation aloud in place, copies and regenerates
/// it, offers one in another language, and can be pinned for recording and opened alone.
class PassageExplanationCard : public ElevatedCard {
    Q_OBJECT

public:
    /// `focused`: the card fills the focus view, open and without its own fold.
    PassageExplanationCard(const ExplanationCardContext& app, bool focused);
    ~PassageExplanationCard() override;

    /// The passage, what the assistant would be asked about it, and how the tab's cards look.
    void setPassage(const Pericope& passage, const ExplainPassageRequest& request,
                    const UnderstandConditions& conditions);
    [[nodiscard]] const QString& key() const { return _key; }

private:
    void refresh();
    void refreshBody(ExplanationBody body, const std::optional<CachedPassageExplanation>& shown);
    void refreshReading(bool audioPossible, bool textShown);
    [[nodiscard]] TtsControlsActions readingActions(bool voices, bool textToggle);
    /// `afterWait` says that the card waited for an explanation just before.
    [[nodiscard]] QWidget* makeBody(ExplanationBody body,
                                    const std::optional<CachedPassageExplanation>& shown,
                                    bool afterWait);
    [[nodiscard]] QWidget* makeWaitingBody();
    [[nodiscard]] QWidget*
    makeExplanationBody(const std::optional<CachedPassageExplanation>& shown);
    [[nodiscard]] QWidget* makePromptBody(bool afterWait);
    [[nodiscard]] InlineText cardText() const;
    void toggleExpanded();
    void listen();
    void readFrom(int sentence);
    void reSpeakIfLive();
    [[nodiscard]] QCoro::Task<> cycleSpeed();
    void changeVoice();
    void showActions();

    const ExplanationCardContext& _app;
    bool _focused;
    Pericope _passage;
    ExplainPassageRequest _request;
    UnderstandConditions _conditions;
    QString _key;
    std::optional<ReferenceAudio> _reference;
    /// The passage, explanation and interface language that `_reference` was made from.
    std::optional<std::tuple<QString, std::optional<CachedPassageExplanation>, QString>>
        _referenceMadeFrom;
    QString _locale;
    QString _contentLanguage;

    ReferencePin* _pin;
    OrvelAssistBadge* _badge;
    Label* _title;
    IconButton* _listen;
    IconButton* _more;
    OpenImmersiveButton* _immersive;
    ExpandCollapseButton* _expand;
    FlexLayout* _bodyBox;
    QWidget* _body = nullptr;
    std::optional<std::pair<ExplanationBody, QString>> _bodyShape;
    TtsControls* _controls = nullptr;
    /// Whether a voice can be chosen and the text toggled, as the bar's actions were last made.
    std::optional<std::pair<bool, bool>> _controlsShape;
    /// On the tab the text's box follows the height of its text; the focus view shows it whole.
    FittingScrollColumn* _textScroll = nullptr;
    OtnRichContent* _text = nullptr;
    Refresher _refresher;
};

} // namespace orvel
