#include "views/explanation/explanation_group.h"

#include "providers/assist/assist_store.h"
#include "providers/orvel_app_state.h"
#include "services/assist_reports/passage_explanations.h"
#include "views/explanation/explanation_card_context.h"
#include "views/explanation/passage_explanation_card.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

ExplanationGroup::ExplanationGroup(const ExplanationCardContext& app, bool backendConfigured)
    : _app(app),
      _backendConfigured(backendConfigured),
      _header(
          new SectionHeader({.icon = Icon::AutoAwesome,
                             .collapsed = app.explanations.isGroupCollapsed(),
                             .onToggle = [this] { _app.explanations.toggleGroupCollapsed(); }})),
      _card(new PassageExplanationCard(app, false)) {
    setLayout(column({.spacing = 4}, {_header, _card}));
    connect(&app.explanations, &PassageExplanations::changed, this, &ExplanationGroup::refresh);
    app.ui.onLanguage(
        this, [this](const AppLocalizations& l10n) { _header->setTitle(l10n.orvelAssistTitle()); });
    refresh();
}

ExplanationGroup::~ExplanationGroup() = default;

bool ExplanationGroup::hasContent() const {
    const AssistStore& assist = _app.state.assist();
    return assist.assistConfigured(_backendConfigured) && assist.hasMinimalBrief();
}

void ExplanationGroup::setPassage(const Pericope& passage, const ExplainPassageRequest& request,
                                  const UnderstandConditions& conditions) {
    _card->setPassage(passage, request, conditions);
    refresh();
}

void ExplanationGroup::refresh() {
    const bool collapsed = _app.explanations.isGroupCollapsed();
    if (_header->isCollapsed() != collapsed) {
        _header->setCollapsed(collapsed);
    }
    setShown(*_card, hasContent() && !collapsed);
}

} // namespace orvel
