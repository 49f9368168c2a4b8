#pragma once

#include "screens/translate/take_card_actions.h"
#include "screens/translate/translate_context.h"
#include "services/translate/take_list.h"
#include "views/kit/overlays/action_sheet.h"

namespace orvel {

class TakePlayback;

/// What can be done to the take of one card, and the flows that do it.
class TakeMenu : public QObject {
public:
    /// All but `app` are the card's, and follow the take as it changes.
    TakeMenu(const TranslateContext& app, const TakeListEntry& entry,
             const TakeCardActions& actions, TakePlayback& playback);

    [[nodiscard]] bool isEmpty() { return rows().isEmpty(); }
    void show();

    void openInRefine() const;
    void openVerseText(const QString& kind) const;
    [[nodiscard]] QCoro::Task<> pickWorkflow();

private:
    [[nodiscard]] QList<SheetAction> rows();
    QCoro::Task<> rename();
    QCoro::Task<> copyToMine();
    QCoro::Task<> share();

    const TranslateContext& _app;
    const TakeListEntry& _entry;
    const TakeCardActions& _actions;
    TakePlayback& _playback;
};

} // namespace orvel
