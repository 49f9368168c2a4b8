#pragma once

#include "models/passages/scripture_passage.h"
#include "models/references/bible_translation_info.h"
#include "utils/task.h"
#include "views/audio_cards/verse_track.h"
#include "views/kit/ui.h"
#include "views/understand/understand_conditions.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace orvel {

class Clock;
class KeyedColumn;
class ScriptureCard;
struct ScriptureCardActions;
struct VerseTrackActions;
class SectionHeader;

/// One installed translation's text of the chosen passage.
struct ScriptureEntry {
    ScripturePassage passage;
    std::optional<BibleTranslationInfo> translationInfo;

    bool operator==(const ScriptureEntry&) const = default;
};

/// How the tab's player stands for one scripture card.
struct ScripturePlayback {
    /// What the card shows: its saved state, with the live fields when it is active.
    PreservedPlaybackState view;
    /// The passage is read aloud rather than played.
    bool readAloud = false;
    /// The card's timeline: in read-aloud mode the estimate of the spoken passage.
    QList<VerseMarker> markers;
    qint64 totalMs = 0;
    /// The selection, when this card holds it: verses, or else a stretch of time.
    std::optional<int> selectedVerseStart;
    std::optional<int> selectedVerseEnd;
    std::optional<TrackTimeRange> selectedTime;
    /// In read-aloud mode: the service is unavailable or has no voice for the passage.
    bool voiceMissing = false;

    [[nodiscard]] bool holdsSelection() const {
        return (selectedVerseStart && selectedVerseEnd) || selectedTime.has_value();
    }

    bool operator==(const ScripturePlayback&) const = default;
};

/// What the user does on a scripture card, which the tab's player carries out. Each gets the
/// card's passage as it stands when the press comes.
class ScriptureSectionActions {
public:
    virtual ~ScriptureSectionActions() = default;

    virtual void playScripture(const ScripturePassage& passage) = 0;
    virtual void seekScriptureBy(const ScripturePassage& passage, int seconds) = 0;
    virtual void seekScripture(const ScripturePassage& passage, std::chrono::milliseconds to) = 0;
    /// -1 for the previous verse, +1 for the next.
    virtual void goToAdjacentVerse(const ScripturePassage& passage, int direction) = 0;
    /// Indices count the card's markers in order of offset.
    virtual void goToVerse(const ScripturePassage& passage, int index) = 0;
    virtual void longPressVerse(const ScripturePassage& passage, int index) = 0;
    virtual void selectScriptureRange(const ScripturePassage& passage, qint64 startMs,
                                      qint64 endMs) = 0;
    /// A tap inside the selection: it clears it.
    virtual void clearScriptureSelection(const ScripturePassage& passage) = 0;
    /// The speed chip: the speech rate in read-aloud mode, else the playback rate.
    virtual void tapScriptureSpeed(const ScripturePassage& passage) = 0;
    /// Flips the user's choice of showing scripture text.
    virtual void toggleScriptureText() = 0;
    virtual void toggleScriptureExpanded(const ScripturePassage& passage) = 0;
    /// Opens the focus view on the card's scripture key.
    virtual void openScriptureFocus(const ScripturePassage& passage) = 0;
    /// Lets the user pick a voice; `onChosen` runs once one is applied, and never when the list
    /// closes without a choice.
    virtual void changeVoice(std::function<void()> onChosen) = 0;
    virtual void togglePin(const ReferenceAudio& reference) = 0;
    /// The translation badge was tapped.
    virtual void openCopyright(const BibleTranslationInfo& info) = 0;
};

/// The installed Bibles of the chosen passage under their section header: one scripture card per
/// translation, kept alive while its translation stays, so that a new list, new conditions or new
/// playback update the cards in place. The section plays nothing: it shows what it is handed and
/// reports every press.
class ScriptureSection : public QWidget {
    Q_OBJECT

public:
    ScriptureSection(const Ui& ui, const Clock& clock,
                     std::function<ScripturePlayback(const ScripturePassage&)> playback,
                     ScriptureSectionActions& actions, QWidget* parent = nullptr);
    ~ScriptureSection() override;

    /// In query order.
    void setEntries(const QList<ScriptureEntry>& entries);
    void setConditions(const UnderstandConditions& conditions);
    /// The header's fold, which the owner keeps for every passage.
    void setCollapsed(bool collapsed);
    [[nodiscard]] bool isCollapsed() const { return _collapsed; }

    /// Asks for every card's playback again.
    void refreshPlayback();
    /// A tick of the player for the card of `key`: only that card moves.
    void setPosition(const QString& key, std::chrono::milliseconds position);

    /// The card of `scriptureKey` in its focus form, or null when no entry has that key. The
    /// section keeps it up to date until it is destroyed.
    [[nodiscard]] QWidget* createFocusCard(const QString& scriptureKey);
    /// The accent of a scripture card's focus sheet.
    [[nodiscard]] static QColor focusAccent();

    [[nodiscard]] QStringList cardKeys() const;
    [[nodiscard]] ScriptureCard* cardFor(const QString& scriptureKey) const;

signals:
    /// The header was tapped and folded or opened the section, which the owner keeps for the
    /// next passage.
    void collapseToggled(bool collapsed);

private:
    /// Which of a card's controls are offered, as its playback decides.
    struct Offer {
        bool readAloud = false;
        bool holdsSelection = false;
        bool textToggle = false;
        bool voices = false;
        bool focused = false;

        bool operator==(const Offer&) const = default;
    };

    [[nodiscard]] ScriptureCard* makeCard();
    /// The card's actions are made again only when what it offers changes.
    void refreshCard(ScriptureCard& card, const ScriptureEntry& entry, bool focused);
    [[nodiscard]] ScriptureCardActions cardActions(const ScriptureEntry& entry,
                                                   const Offer& offer) const;
    [[nodiscard]] VerseTrackActions trackActions(const QString& key, const Offer& offer) const;
    void refreshAll();

    Ui _ui;
    const Clock& _clock;
    std::function<ScripturePlayback(const ScripturePassage&)> _playback;
    ScriptureSectionActions& _actions;
    UnderstandConditions _conditions;
    QList<ScriptureEntry> _entries;
    bool _collapsed = false;
    SectionHeader* _header;
    KeyedColumn* _cards;
    QList<std::pair<QString, QPointer<ScriptureCard>>> _focusCards;
    QHash<const ScriptureCard*, Offer> _offers;
};

} // namespace orvel
