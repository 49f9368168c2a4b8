#pragma once

#include "models/assist/ai_requests.h"
#include "models/passages/pericope.h"
#include "views/understand/understand_conditions.h"

#include <QWidget>

namespace orvel {

class PassageExplanationCard;
class SectionHeader;
struct ExplanationCardContext;

/// The assistant's part of the study list, under a header that folds it: the explanation of the
/// passage, offered once the brief says enough.
class ExplanationGroup : public QWidget {
    Q_OBJECT

public:
    /// `backendConfigured`: this build knows the assistant's backend.
    ExplanationGroup(const ExplanationCardContext& app, bool backendConfigured);
    ~ExplanationGroup() override;

    /// Whether the group has anything to offer for the active project.
    [[nodiscard]] bool hasContent() const;
    void setPassage(const Pericope& passage, const ExplainPassageRequest& request,
                    const UnderstandConditions& conditions);

private:
    void refresh();

    const ExplanationCardContext& _app;
    bool _backendConfigured;
    SectionHeader* _header;
    PassageExplanationCard* _card;
};

} // namespace orvel
