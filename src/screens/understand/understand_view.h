#pragma once

#include "models/assist/ai_requests.h"
#include "services/understand/understand_rules.h"
#include "views/kit/refresher.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace orvel {

class EmptyState;
class ExplanationGroup;
class PassageExplanationCard;
class PassageExplanations;
struct ExplanationCardContext;
class FlexLayout;
class NoPassageSelected;
class NoPinnedItemsHint;
class OrvelLoadingIndicator;
class PassageInfoBar;
class ReferenceAudioPlayer;
class ScrollColumn;
class Sheet;
class SourceEngines;
class UnderstandFrame;
class UnderstandSections;
struct UnderstandContext;

/// Everything the device holds about the selected passage, as a list of cards that play and can be
/// pinned for translating; or, in its place, why there is nothing to show. It is the study tab's
/// body and, pinned-only, a panel of the Refine tab. Its sections and cards live as long as they
/// are listed and follow each change in place.
class UnderstandView : public QWidget {
    Q_OBJECT

public:
    UnderstandView(const UnderstandContext& app, UnderstandViewOptions options);
    ~UnderstandView() override;

    [[nodiscard]] UnderstandFrame& frame() const { return *_frame; }
    /// What scrolls the list; none in a panel, whose host scrolls it.
    [[nodiscard]] ScrollColumn* scroller() const { return _scroller; }
    /// Opens the Get Content page on the passage's book, and shows what came once it closes.
    void openGetContent();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showBody();
    void showList();
    void showState(QWidget* shown);
    void createSections();
    void updateSection(UnderstandSection section);
    [[nodiscard]] bool focusResolves(const QString& key) const;
    [[nodiscard]] ExplanationCardContext explanationContext();
    /// What the assistant would be asked about the shown passage.
    [[nodiscard]] ExplainPassageRequest explanationRequest() const;
    /// Hands an explanation card the passage and what the assistant would be asked about it.
    void updateExplanation(PassageExplanationCard& card) const;
    void followFocus();
    void updateFocusedCard();

    const UnderstandContext& _app;
    std::unique_ptr<SourceEngines> _engines;
    UnderstandFrame* _frame;
    UnderstandSections* _content;
    PassageExplanations* _explanations;
    std::unique_ptr<ExplanationCardContext> _explanationContext;
    ExplanationGroup* _explanationGroup = nullptr;
    PassageExplanationCard* _pinnedExplanation = nullptr;

    FlexLayout* _stack;
    OrvelLoadingIndicator* _loading;
    EmptyState* _failed;
    NoPassageSelected* _noPassage = nullptr;
    EmptyState* _noContent;
    QWidget* _list;
    ScrollColumn* _scroller = nullptr;
    PassageInfoBar* _header = nullptr;
    FlexLayout* _sections;
    /// Each section that this view shows, in the order of the list; made once and kept.
    QHash<UnderstandSection, QWidget*> _sectionWidgets;
    NoPinnedItemsHint* _noPinned = nullptr;

    QPointer<Sheet> _focusSheet;
    std::optional<QString> _shownFocusKey;
    QPointer<ReferenceAudioPlayer> _focusedSource;
    /// The control that held the keyboard as a reload hid it.
    QPointer<QWidget> _keyboardCameFrom;
    QPointer<PassageExplanationCard> _focusedExplanation;

    Refresher _refresher;
};

} // namespace orvel
