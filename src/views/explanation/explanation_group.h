#pragma once

#include "models/assist/ai_requests.h"
#include "models/passages/pericope.h"
#include "views/understand/understand_conditions.h"

#include <QWidget>

namespace orvel {

class BriefUnlockCard;
class FlexLayout;
class HelperChatChip;
class Navigator;
class PassageExplanationCard;
class SectionHeader;
struct ExplanationCardContext;
struct HelperChatContext;

/// The assistant's part of the study list, under a header that folds it: the explanation of the
/// passage once the brief says enough, else an invitation to write one, and the way into the
/// helper chat about the passage.
class ExplanationGroup : public QWidget {
    Q_OBJECT

public:
    ExplanationGroup(const ExplanationCardContext& app, Navigator& navigator,
                     const HelperChatContext& helperChat);
    ~ExplanationGroup() override;

    /// Whether the group has anything to offer for the active project.
    [[nodiscard]] bool hasContent() const;
    void setPassage(const Pericope& passage, const ExplainPassageRequest& request,
                    const UnderstandConditions& conditions);

private:
    void refresh();
    [[nodiscard]] bool showsCard() const;
    [[nodiscard]] bool showsUnlock() const;
    [[nodiscard]] bool showsChip() const;
    void openChat();
    /// The invitation in the present language.
    void makeUnlockCard();

    const ExplanationCardContext& _app;
    Navigator& _navigator;
    const HelperChatContext& _helperChat;
    Pericope _passage;
    HelperChatChip* _chip;
    SectionHeader* _header;
    PassageExplanationCard* _card;
    FlexLayout* _unlockBox;
    BriefUnlockCard* _unlock = nullptr;
};

} // namespace orvel
