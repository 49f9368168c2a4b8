/*
 * Declares the screen that owns the controllers of the refine stage and the views built on them. A
 * refresher and a day turn lead into one refresh(), which decides what is shown.
 */
#pragma once

#include "screens/refine/refine_context.h"
#include "services/refine/comment_composer.h"
#include "services/refine/refine_player.h"
#include "services/refine/refine_selection.h"
#include "views/context/stage_tab.h"
#include "views/context/state_refresher.h"
#include "views/kit/day_turn.h"

namespace orvel {

class AiToolsBar;
class CommentThread;
class ComposerBar;
class EmptyState;
class NoPassageSelected;
class PassageInfoBar;
class PlayerCard;
class ScrollColumn;
struct Pericope;

/// The stage at which a team listens to one take of the selected passage and discusses it.
class RefineScreen : public StageTab {
    Q_OBJECT

public:
    explicit RefineScreen(const RefineContext& app);
    ~RefineScreen() override;

    [[nodiscard]] const RefinePlayer& player() const { return _player; }

private:
    void createChat();
    void connectControllers();
    void refresh();
    [[nodiscard]] std::optional<TranslationRecording> takeToRefine();
    void showTake(const Pericope& passage, const TranslationRecording& take);

    void playReference(const RefineComment& comment);
    void openQuote(const RefineComment& comment);
    void replyTo(const RefineComment& comment);

    const RefineContext& _app;
    // The selection stands before the player and the composer because both take a reference to it
    // when they are constructed, and members are constructed in this order.
    RefineSelection _selection;
    RefinePlayer _player;
    CommentComposer _composer;
    // The take last shown. It outlives a spell without one, so that a real change of take can be
    // told from a repeated refresh.
    QString _takeId;

    NoPassageSelected* _noPassage;
    EmptyState* _noTake;
    // This and the views below are null until createChat() has run in the constructor.
    QWidget* _chat = nullptr;
    AiToolsBar* _tools = nullptr;
    PassageInfoBar* _infoBar = nullptr;
    ScrollColumn* _page = nullptr;
    PlayerCard* _card = nullptr;
    CommentThread* _thread = nullptr;
    ComposerBar* _composerBar = nullptr;
    StateRefresher _refresher{_app, this, takeListTopics | Topic::takeSelection | Topic::comments,
                              [this] { refresh(); }};
    /// The times of today's take and comments show alone only while they are today's.
    DayTurn _dayTurn{_app.clock};
};

} // namespace orvel
