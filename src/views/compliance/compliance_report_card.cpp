/*
 * Builds a card whose header is permanent and whose report view exists only while the card is
 * open. The pointer to that view is itself the open or folded state, so there is no separate flag
 * to keep in step. The view hands its actions menu up through a callback, and the card keeps the
 * latest inputs so that a new view or the sheet can start from them.
 */
#include "views/compliance/compliance_report_card.h"

#include "utils/async.h"
#include "views/audio_cards/card_buttons.h"
#include "views/branding/logo.h"
#include "views/compliance/compliance_report_context.h"
#include "views/compliance/compliance_report_view.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/kit/overlays/immersive_sheet.h"

namespace orvel {
namespace {

constexpr int badgeSize = 34;
constexpr double badgeTint = 0.15;

QWidget* assistBadge() {
    auto* badge = new Surface({.color = faded(colors::primary, badgeTint), .radius = fullyRound},
                              centered(orvelLogo(20)));
    badge->setFixedSize(badgeSize, badgeSize);
    return badge;
}

} // namespace

// `_body` is the column handed to the base class, fetched back as the first item of the card's own
// layout. The static cast relies on ElevatedCard keeping it there.
ComplianceReportCard::ComplianceReportCard(const ComplianceReportContext& app,
                                           ComplianceCheckInputs inputs)
    : ElevatedCard(column({}), {12, 4}),
      _app(app),
      _inputs(std::move(inputs)),
      _body(static_cast<FlexLayout*>(layout()->itemAt(0)->layout())),
      _more(new IconButton({.icon = Icon::MoreVert,
                            .color = colors::onSurfaceVariant,
                            .onTap =
                                [this] {
                                    if (_showActions) {
                                        _showActions();
                                    }
                                }})),
      _immersive(new OpenImmersiveButton([this] { maximize(); })),
      _expand(new ExpandCollapseButton([this] { setExpanded(!isExpanded()); })) {
    auto* title = new Label({.style = type::bodyLarge.semiBold(), .maxLines = 2});
    _body->add(new Tappable(
        {.decoration = {.radius = 12}, .onTap = [this] { setExpanded(!isExpanded()); }},
        row({.padding = {12, 8}},
            {expanded(new AdaptiveControlRow(
                {.pack = AdaptiveRowPack::Header, .spacing = 4, .titleMayWrap = true},
                {{.view = assistBadge(), .withTitle = true},
                 {.view = title, .flexible = true, .gapBefore = 8},
                 {.view = _more, .gapBefore = 0},
                 _immersive->headerControl(),
                 {.view = _expand, .gapBefore = 0}}))})));
    app.ui.onLanguage(this, [this, title](const AppLocalizations& l10n) {
        title->setText(l10n.refineCheckBackTranslationTitle());
        _more->setTooltip(l10n.moreActions());
        _expand->setExpanded(isExpanded());
    });
    refresh();
}

ComplianceReportCard::~ComplianceReportCard() = default;

bool ComplianceReportCard::isExpanded() const {
    return !_view.isNull();
}

// The card's copy is made before the move, and is kept while folded too, so that the next view
// opens with the newest inputs.
void ComplianceReportCard::setInputs(ComplianceCheckInputs inputs) {
    _inputs = inputs;
    if (_view) {
        _view->setInputs(std::move(inputs));
    }
}

void ComplianceReportCard::setExpanded(bool expanded) {
    if (expanded == isExpanded()) {
        return;
    }
    if (expanded) {
        _view = new ComplianceReportView(_app, _inputs,
                                         {.onActionsChanged = [this](Callback showActions) {
                                             // An empty callback means that there is no report to
                                             // act on, and the refresh then hides the menu button.
                                             _showActions = std::move(showActions);
                                             refresh();
                                         }});
        _body->add(_view.data());
    } else {
        // The check goes with the view, and an answer that it waited for with it.
        _showActions = {};
        // The view is hidden at once because deleteLater leaves it alive until the event loop
        // comes round. Clearing the pointer now makes isExpanded() false for the refresh below.
        // The callback is dropped as well, since it points into the view.
        _view->hide();
        _view->deleteLater();
        _view.clear();
    }
    refresh();
}

void ComplianceReportCard::maximize() {
    // Folding first ends the card's own check, so that it does not run beside the sheet's.
    // `_inputs` belongs to the card and outlasts the view.
    setExpanded(false);
    showComplianceReportSheet(_app, _inputs);
}

void ComplianceReportCard::refresh() {
    const bool open = isExpanded();
    setShown(*_more, open && _showActions);
    setShown(*_immersive, open);
    _expand->setExpanded(open);
}

void showComplianceReportSheet(const ComplianceReportContext& app, ComplianceCheckInputs inputs) {
    // The sheet has no card header around it, so the view shows its own, with the actions menu in
    // it.
    launch(
        showImmersiveSheet(app.ui, colors::primary,
                           new ComplianceReportView(app, std::move(inputs),
                                                    {.showsHeader = true, .fillsHeight = true})));
}

} // namespace orvel
