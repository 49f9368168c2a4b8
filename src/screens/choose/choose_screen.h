#pragma once

#include "screens/choose/choose_context.h"
#include "screens/choose/passage_actions.h"
#include "services/passages/passage_chooser.h"
#include "views/context/stage_tab.h"
#include "views/kit/refresher.h"

namespace orvel {

class DivisionSelector;
class EmptyState;
class FloatingActionButton;
class PassageCoverageView;
class PassageList;
class PassageOrganizer;
class PassageSearchRow;
class RecentRecordingsView;
class StateView;

/// The first stage: finding the passage to work on, in one of several divisions.
class ChooseScreen : public StageTab {
    Q_OBJECT

public:
    explicit ChooseScreen(const ChooseContext& app);
    ~ChooseScreen() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshControls();
    /// Fills the body of the current division, and says which that is.
    QWidget* fillBody();
    void fillRecent();
    void fillEmptyState();
    void showActions(const Pericope& pericope);
    void revealSelection();
    /// The button that switched organise mode has gone; the keyboard goes on from its counterpart.
    void keepFocusAcrossOrganizing(bool hadFocus);

    const ChooseContext& _app;
    PassageChooser _chooser;
    PassageActions _actions{_app, _chooser};
    DivisionSelector* _selector;
    PassageSearchRow* _search;
    PassageList* _list;
    RecentRecordingsView* _recent;
    PassageCoverageView* _coverage;
    PassageOrganizer* _organizer;
    EmptyState* _empty;
    StateView* _frame = nullptr;
    FloatingActionButton* _add = nullptr;
    /// The user has been on another tab since the selected passage was last brought into view.
    bool _wasAway;
    bool _wasOrganizing = false;
    Refresher _refresher;
};

} // namespace orvel
