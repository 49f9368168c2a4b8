#pragma once

#include "models/guides/fia_media_flatten.h"
#include "models/guides/fia_records.h"
#include "services/reference_playback/step_audio_playback.h"
#include "utils/task.h"
#include "views/audio_cards/verse_track.h"
#include "views/kit/layout/deferred_slot.h"
#include "views/kit/refresher.h"
#include "views/kit/ui.h"
#include "views/understand/language_folds.h"
#include "views/understand/understand_conditions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace orvel {

class FiaContentService;
class ListedColumn;
class StepCard;
class TtsService;

/// How the tab's player stands for one study step.
struct StepPlayback {
    /// Its saved state, with the live fields when it is the active card.
    PreservedPlaybackState view;
    /// The stretch picked on its track, when this step holds the shared one.
    std::optional<TrackTimeRange> range;
    bool isDownloading = false;
    /// 0 to 1; none while unknown.
    std::optional<double> downloadProgress;

    bool operator==(const StepPlayback&) const = default;
};

/// How a study step is heard on its card.
struct StepHearing {
    /// Its recording is played; else its text is read aloud.
    bool audioMode = false;
    /// A voice can read its text aloud.
    bool voice = false;
    /// Shown in the focus view, which is always open.
    bool focused = false;
    bool isPinned = false;
};

/// What the section asks of the tab about its steps, beyond the lookups shared by all cards.
struct StudyGuideLookups {
    CardPlaybackLookups cards;
    std::function<StepPlayback(const QString& key)> playback;
    /// The content cache holds a copy of the address.
    std::function<bool(const QString& url)> isCached;
    /// Whether the step is read aloud rather than played, as the player decides it. Without it,
    /// the section decides by the source rule and whether the step's text is being read.
    std::function<bool(const StepAudio& step)> readsAloud;
};

/// What the user does on the study-guide cards, beyond reading their text, which the tab's player
/// carries out.
class StudyGuideSectionActions : public virtual CardReadingActions {
public:
    /// Audio mode: play, pause or resume the step's recording.
    virtual void playStep(const StepAudio& step) = 0;
    virtual void seekStepBy(const StepAudio& step, int seconds) = 0;
    virtual void seekStep(const StepAudio& step, std::chrono::milliseconds to) = 0;
    virtual void selectStepRange(const QString& key, qint64 startMs, qint64 endMs,
                                 qint64 totalMs) = 0;
    virtual void clearStepRange(const QString& key) = 0;
    /// Steps the rate of recorded audio.
    virtual void cycleSpeed() = 0;
    /// Flips the user's choice of showing study-guide text.
    virtual void toggleStudyGuideText() = 0;
    /// With the read-aloud text, empty in audio mode.
    virtual void toggleStepExpanded(const QString& key, const QString& spokenText) = 0;
    /// "Download for offline" was chosen in a step's more-actions sheet.
    virtual void downloadStepAudio(const QString& key, const QString& audioUrl) = 0;
    virtual void cancelStepDownload(const QString& key) = 0;
    /// A key term linked in a step's text: its name, the term if installed, and whether the
    /// language's key terms are installed.
    virtual void openKeyTerm(const QString& name, const std::optional<FiaKeyTerm>& term,
                             bool hasKeyTermsBundle) = 0;
};

/// The study guides of the chosen passage: per content language a header that folds, one group
/// of step cards per guide passage, and the guides' credit line. A card is made when it first
/// scrolls into view, then lives as long as its step is listed and is updated in place; a step's
/// recording plays, or its text is read aloud, as the source rules and the player decide.
class StudyGuideSection : public QWidget {
    Q_OBJECT

public:
    StudyGuideSection(const Ui& ui, TtsService& tts, const FiaContentService& guides,
                      StudyGuideLookups lookups, StudyGuideSectionActions& actions,
                      QWidget* parent = nullptr);
    ~StudyGuideSection() override;

    /// "3:1-8" of "Genesis 3:1-8"; a title in another script stays whole.
    [[nodiscard]] static QString referencePartOfTitle(const QString& title);
    /// The guide language of the interface first, then the others by code.
    [[nodiscard]] static QStringList languagesInUiOrder(const QStringList& languages,
                                                        const QString& uiLanguage);
    /// `pericopes` by language, the languages in the order above.
    [[nodiscard]] static QList<FiaLanguagePericopes>
    pericopesInUiOrder(const QList<FiaPericope>& pericopes, const QString& uiLanguage);
    /// The colour of a step's focus sheet.
    [[nodiscard]] static QColor focusAccent(int stepIndex);

    /// The overlapping guide passages. In the pinned-only form only pinned steps show.
    void setPericopes(const QList<FiaPericope>& pericopes);
    void setPinnedOnly(bool pinnedOnly);
    void setConditions(const UnderstandConditions& conditions);

    /// Asks for every card's playback again, as when the player, the cache or the voices changed.
    void refreshPlayback();
    /// A tick of the player for the step of `key`: only that card moves.
    void setPosition(const QString& key, std::chrono::milliseconds position);

    /// The step of `key` in its focus form, or null when no listed step has that key; kept up to
    /// date until it is destroyed.
    [[nodiscard]] QWidget* createFocusCard(const QString& key);

    /// The keys of the listed steps, in order, also of those further down than the rows made yet.
    [[nodiscard]] QStringList cardKeys() const;
    /// Null until the step's card has been made, as it first scrolls into view.
    [[nodiscard]] StepCard* cardFor(const QString& key) const;
    /// No step is listed.
    [[nodiscard]] bool isEmpty() const;

private:
    class StepView;
    using StepSlot = TabbableDeferredSlot<StepView>;

    void rebuildLayout();
    /// The rows that the column lists, and after them those of the other rows that stand in
    /// the order before the credit line, which are only counted into `later`. Also lists, in
    /// `_listed`, the passages of the open languages in their order.
    [[nodiscard]] QList<LanguageRow> listRows(qsizetype& later);
    [[nodiscard]] bool isListed(const FiaPericope& pericope, int step) const;
    [[nodiscard]] bool hasListedStep(const FiaPericope& pericope) const;
    void appendPericopeRows(QList<LanguageRow>& rows, qsizetype& later, const FiaPericope& pericope,
                            bool withReference);
    [[nodiscard]] QWidget* makeRow(const LanguageRow& item);
    void fillRow(QWidget& widget, const LanguageRow& item, bool severalLanguages);
    void refreshAll();

    Ui _ui;
    TtsService& _tts;
    const FiaContentService& _guides;
    StudyGuideLookups _lookups;
    StudyGuideSectionActions& _actions;
    UnderstandConditions _conditions;
    QList<FiaPericope> _pericopes;
    /// The passages of the open languages as last listed, in their order, of `_pericopes`.
    QList<const FiaPericope*> _listed;
    /// Of the steps of `_listed`, once asked for.
    mutable std::optional<QStringList> _stepKeys;
    bool _pinnedOnly = false;
    LanguageFolds _folds;
    /// A tail stands for the rows after the first until it scrolls into view.
    ListedColumn* _rows;
    QList<QPointer<StepView>> _focusCards;
    /// Follows the read-aloud service, whose changes decide how text cards look.
    Refresher _speechRefresher;
};

} // namespace orvel
