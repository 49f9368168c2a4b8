#pragma once

#include "models/passages/division_type.h"
#include "screens/progress/progress_context.h"
#include "views/kit/overlays/page.h"

namespace orvel {

class AiWaitIndicator;
class AppLocalizations;
class BriefUnlockCard;
class FlexLayout;
class IconButton;
class Label;
class PassageCoverageView;
class ProgressWorkbooks;
class SegmentedButton;
class TabBar;
struct Pericope;

/// "Project Progress": for a scripture project, the coverage of a division of the user's choice
/// with its workbooks, and the assistant's summary; for any other project the summary alone.
class ProgressSummaryScreen final : public Page {
    Q_OBJECT

public:
    static void push(const ProgressContext& app);

    static constexpr int coverageTab = 0;
    static constexpr int summaryTab = 1;

private:
    explicit ProgressSummaryScreen(const ProgressContext& app);

    [[nodiscard]] bool isScripture() const;
    /// Whether the assistant's summary is offered at all.
    [[nodiscard]] bool offersSummary() const;
    /// Whether the screen shows the Coverage and Summary tabs, rather than one page alone.
    [[nodiscard]] bool hasTabs() const;
    [[nodiscard]] bool showsCoverage() const;
    [[nodiscard]] QWidget* createCoverageTab();
    [[nodiscard]] QWidget* createSummaryTab();
    void createUnlockCard();
    /// Follows the summary, the workbooks and the app state.
    void listenToServices();
    void retranslate(const AppLocalizations& l10n);
    void chooseTab(int index);
    void refresh();
    void refreshActions();
    void showSummary();
    /// A new waiting line for each wait, so that each counts from its start.
    void showWait(bool loading);
    void showFailure(bool failed);
    void addSummary(FlexLayout& content, const ProgressSummaryCacheEntry& summary);
    [[nodiscard]] QWidget* checkedHeader(const ProgressSummaryCacheEntry& summary) const;
    void copySummary();
    void showCoverageActions();

    void selectCoverageDivision(DivisionType division);
    QCoro::Task<> loadCoveragePassages();
    void openPassage(const Pericope& passage);

    void snack(const QString& text);

    const ProgressContext& _app;
    ProgressSummaryController* _controller;
    ProgressWorkbooks* _workbooks;
    int _tabIndex = coverageTab;
    DivisionType _coverageDivision;
    /// Counts the loads of the coverage tab's passages: only the latest shows.
    int _coverageLoad = 0;
    bool _coverageLoaded = false;
    bool _unlockDismissed = false;

    IconButton* _more;
    IconButton* _copy;
    IconButton* _regenerate;
    QWidget* _tabBand;
    TabBar* _tabs;
    QWidget* _coveragePage;
    SegmentedButton* _divisions;
    QWidget* _coverageSpinner;
    PassageCoverageView* _coverage;
    QWidget* _summaryPage;
    FlexLayout* _unlockBox;
    BriefUnlockCard* _unlock = nullptr;
    AiWaitIndicator* _wait = nullptr;
    FlexLayout* _waitLine;
    QWidget* _waitBox;
    /// Why no summary shows, in the middle of the tab.
    Label* _message;
    /// How the last request for a summary failed, in its place.
    Label* _failure;
    bool _failureHeard = false;
    QWidget* _messageBox;
    FlexLayout* _summaryContent;
    QWidget* _summaryScroll;
};

} // namespace orvel
