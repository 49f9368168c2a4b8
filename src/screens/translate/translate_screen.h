#pragma once

#include "screens/translate/take_card_actions.h"
#include "screens/translate/translate_context.h"
#include "services/translate/passage_imports.h"
#include "services/translate/pending_take_recovery.h"
#include "services/translate/recorder_hosting.h"
#include "services/translate/translate_references.h"
#include "utils/promise.h"
#include "views/context/stage_tab.h"
#include "views/context/state_refresher.h"

namespace orvel {

class FlexLayout;
class IconButton;
class NoPassageSelected;
class RecorderReferenceLayout;
class RecordingPanel;
class ReferenceAudioPlayer;
class TakeListView;

/// The Translate tab: the takes of the selected passage or, in their place, the recorder.
class TranslateScreen : public StageTab, private PendingTakeQuestions {
    Q_OBJECT

public:
    explicit TranslateScreen(const TranslateContext& app);
    ~TranslateScreen() override;

    /// Ends once the tab has looked for the takes that an earlier run left unsaved and has had its
    /// answers about them, or has found that it is not to ask in this run. It looks only once.
    [[nodiscard]] QCoro::Task<> leftOverTakesOffered() const {
        return _leftOverTakesOffered.task();
    }

private:
    [[nodiscard]] TakeCardActions cardActions();
    void connectRecorder();
    void connectImports();
    void refresh();
    void showBusy();

    void showRecorder();
    void removeRecorder();
    /// The references on offer above the recorder, the chosen one in the player.
    void showReferences();
    /// Beside the recorder or above it, with the height that its place allows.
    void showReferencePlayer(const ReferenceAudio& chosen);
    void offerEndUserTerms(const QString& indexReference);
    void offerUndo();
    QCoro::Task<> offerPendingTake();
    QCoro::Task<> offerLeftOverTakes();
    [[nodiscard]] bool mayOfferTake() const override;
    [[nodiscard]] QCoro::Task<std::optional<PendingTakeAnswer>>
    askAboutTake(const PendingTake& take) override;
    void setRecovering(bool recovering) override;

    void showMediaSheet();
    void offerMarkers(const QString& takeId);

    const TranslateContext& _app;
    TakeFiling _filing;
    RecorderHosting _recorder;
    PassageImports _imports;
    std::optional<PendingTakeRecovery> _recovery;
    Promise<> _leftOverTakesOffered;
    bool _recovering = false;

    IconButton* _showAll;
    NoPassageSelected* _noPassage;
    TakeListView* _list;
    FlexLayout* _views;
    RecordingPanel* _panel = nullptr;
    TranslateReferences _references;
    RecorderReferenceLayout* _recorderView = nullptr;
    ReferenceAudioPlayer* _referencePlayer = nullptr;
    /// Once per visit of the tab.
    bool _endUserTermsOffered = false;
    /// The recorder closes on a discard whose undo is on offer.
    bool _closesForUndo = false;
    StateRefresher _refresher;
};

} // namespace orvel
