#pragma once

#include "screens/translate/take_card_actions.h"
#include "screens/translate/translate_context.h"
#include "services/translate/take_list.h"
#include "views/context/state_refresher.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/day_turn.h"

namespace orvel {

class BusyOverlay;
class FloatingActionButton;
class IconView;
class ListedColumn;
class Label;
class PassageInfoBar;
class ScrollColumn;
class UserImageStrip;

/// The selected passage with its pictures and its takes, under the buttons that add to them.
class TakeListView : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        Callback onRecord;
        Callback onAddMedia;
        TakeCardActions card;
    };

    TakeListView(const TranslateContext& app, const Actions& actions);

    /// Covers the takes, and disables adding media.
    void setBusy(bool busy);
    void setRecordEnabled(bool enabled);
    /// Gives the keyboard's focus to the record button, when it shows.
    void focusRecordButton();
    void pausePlayback();
    void scrollToEnd();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void keepPlaceWhileHidden();
    [[nodiscard]] QWidget* buildNoTakes();
    /// What has changed since the cards were last shown.
    enum class Change : std::uint8_t {
        /// The state, so every card shows its take again.
        state,
        /// Only how many cards are listed: the takes are as they were, and only the new cards
        /// need theirs.
        listing,
    };

    void refresh();
    void showTakes(Change change);
    /// The key of the row that has the keyboard, or empty.
    [[nodiscard]] QString rowHoldingKeyboard() const;
    void showNoTakes(bool shown);

    const TranslateContext& _app;
    TakeCardActions _cardActions;
    PassageInfoBar* _passage;
    UserImageStrip* _images;
    ListedColumn* _rows;
    ScrollColumn* _scroller;
    IconView* _noTakesIcon;
    Label* _noTakesText;
    IconView* _noTakesArrow;
    QWidget* _noTakes;
    QWidget* _body;
    BusyOverlay* _busy;
    FloatingActionButton* _addMedia;
    FloatingActionButton* _record;
    StateRefresher _refresher;
    /// A take's time of day shows alone only while it is today's.
    DayTurn _dayTurn;
    /// The rest of the cards are on their way.
    bool _moreToShow = false;
    /// The passage whose takes the list shows.
    QString _listedPassageId;
    /// What the cards show, as of the last change of the state.
    QList<TakeListEntry> _entries;
    /// Where the list was scrolled to when it was last hidden, until it is scrolled anew.
    std::optional<int> _heldOffset;
    bool _restoringOffset = false;
};

} // namespace orvel
