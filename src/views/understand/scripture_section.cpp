/*
 * Keeps one card per entry in step with the player and the conditions, and sends what the user
 * does back out. New entries, new conditions and a playback refresh all end in refreshCard, which
 * works out a card's content, controls and state and hands over just the parts that differ. A
 * position tick takes a shorter path, straight to the cards of one key. Presses run the other way:
 * a callback looks its passage up in _entries by key and passes it to ScriptureSectionActions.
 * Cards in the column and focus cards shown elsewhere share all of this.
 */
#include "views/understand/scripture_section.h"

#include "models/references/reference_audio.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/lists/keyed_column.h"
#include "views/reference_cards/scripture_card.h"
#include "views/understand/scripture_card_state.h"

namespace orvel {
namespace {

constexpr int seekSeconds = 5;

// The one identity of an entry here: column rows, focus cards and press callbacks are all matched
// by it. If two entries had the same key, the searches would stop at the first.
QString keyOf(const ScriptureEntry& entry) {
    return scripturePassageKey(entry.passage);
}

/// Runs with the passage of `key` as it stands when the action runs, so that a card keeps working
/// while its entry is replaced by a newer value of the same key.
template <typename Run>
auto withPassage(const QList<ScriptureEntry>& entries, const QString& key, Run run) {
    // The list is held by reference and the key by value, so the callable must not outlive the
    // list. Once the key has left the list, a press does nothing.
    return [&entries, key, run](auto... arguments) {
        const auto found = std::ranges::find(entries, key, keyOf);
        if (found != entries.end()) {
            run(found->passage, arguments...);
        }
    };
}

} // namespace

ScriptureSection::ScriptureSection(
    const Ui& ui, const Clock& clock,
    std::function<ScripturePlayback(const ScripturePassage&)> playback,
    ScriptureSectionActions& actions, QWidget* parent)
    : QWidget(parent),
      _ui(ui),
      _clock(clock),
      _playback(std::move(playback)),
      _actions(actions),
      _header(new SectionHeader({.icon = Icon::MenuBook,
                                 .accent = colors::scriptureAccent,
                                 .onToggle =
                                     [this] {
                                         // Folds first, so that the signal carries the new value.
                                         // setCollapsed itself emits nothing, so an owner that
                                         // calls it gets no signal back.
                                         setCollapsed(!_collapsed);
                                         emit collapseToggled(_collapsed);
                                     }})),
      _cards(new KeyedColumn({.spacing = 4})) {
    setLayout(column({.spacing = 4}, {_header, _cards}));
    ui.onLanguage(
        this, [this](const AppLocalizations& l10n) { _header->setTitle(l10n.referenceBibles()); });
}

ScriptureSection::~ScriptureSection() = default;

QColor ScriptureSection::focusAccent() {
    return colors::scriptureAccent;
}

void ScriptureSection::setEntries(const QList<ScriptureEntry>& entries) {
    // Stored before the sync, because press callbacks search this list and not the argument.
    _entries = entries;
    _cards->sync(
        _entries, keyOf, [this](const ScriptureEntry&) { return makeCard(); },
        [this](ScriptureCard& card, const ScriptureEntry& entry) {
            refreshCard(card, entry, false);
        });
    // Reaches the focus cards, which the column does not hold. Cards the sync has just filled
    // compare equal here and are left alone, as long as their playback is still the same.
    refreshAll();
}

void ScriptureSection::setConditions(const UnderstandConditions& conditions) {
    // The exchange stores the new value and yields the old one for the comparison, so equal
    // conditions refresh nothing.
    if (std::exchange(_conditions, conditions) != conditions) {
        refreshAll();
    }
}

// Folding does not stop the refreshes: the cards keep following playback and conditions, and are
// up to date when the section opens again.
void ScriptureSection::setCollapsed(bool collapsed) {
    _collapsed = collapsed;
    _header->setCollapsed(collapsed);
    setShown(*_cards, !collapsed);
}

void ScriptureSection::refreshPlayback() {
    refreshAll();
}

void ScriptureSection::refreshAll() {
    for (const ScriptureEntry& entry : std::as_const(_entries)) {
        if (auto* card = cardFor(keyOf(entry))) {
            refreshCard(*card, entry, false);
        }
    }
    // A focus card can be destroyed from outside, which turns its QPointer null. Those must go
    // first, as the loop below dereferences without a test.
    _focusCards.removeIf([](const auto& focus) { return focus.second.isNull(); });
    for (const auto& [key, card] : _focusCards) {
        const auto entry = std::ranges::find(_entries, key, keyOf);
        // A focus card whose entry has left the list stays as it was last filled, and is refreshed
        // again if the key returns.
        if (entry != _entries.end()) {
            refreshCard(*card, *entry, true);
        }
    }
}

void ScriptureSection::setPosition(const QString& key, std::chrono::milliseconds position) {
    const auto follows = [&](ScriptureCard& card) {
        const ScriptureCardState& state = card.state();
        // An idle, closed card ignores the tick. An open one takes it even when it is not active.
        if (state.isActive || state.isExpanded) {
            card.setPosition(position);
        }
    };
    if (auto* card = cardFor(key)) {
        follows(*card);
    }
    for (const auto& [focusKey, card] : _focusCards) {
        // The pointer is tested here because dead focus cards are dropped in refreshAll, and a
        // tick may come before the next one.
        if (focusKey == key && card) {
            follows(*card);
        }
    }
}

QWidget* ScriptureSection::createFocusCard(const QString& scriptureKey) {
    const auto entry = std::ranges::find(_entries, scriptureKey, keyOf);
    if (entry == _entries.end()) {
        return nullptr;
    }
    ScriptureCard* card = makeCard();
    // Each call adds another card, so one key may have several. The section keeps a QPointer and
    // gives the card no parent: placing it is up to the caller.
    _focusCards.append({scriptureKey, card});
    refreshCard(*card, *entry, true);
    return card;
}

QStringList ScriptureSection::cardKeys() const {
    return _cards->keys();
}

ScriptureCard* ScriptureSection::cardFor(const QString& scriptureKey) const {
    // The cast holds because makeCard makes every row of this column. Focus cards are not found
    // here.
    return static_cast<ScriptureCard*>(_cards->rowFor(scriptureKey));
}

// Offers are stored by card address. A leftover offer equal to the new card's would make
// refreshCard skip setActions and leave the card without callbacks, hence the removal.
ScriptureCard* ScriptureSection::makeCard() {
    auto* card = new ScriptureCard(
        _ui, _clock, [this](const BibleTranslationInfo& info) { _actions.openCopyright(info); });
    // A new card may take the place of one that is gone.
    _offers.remove(card);
    return card;
}

void ScriptureSection::refreshCard(ScriptureCard& card, const ScriptureEntry& entry, bool focused) {
    // Without a playback function the card is shown from default values: nothing read aloud and no
    // selection.
    const ScripturePlayback playback = _playback ? _playback(entry.passage) : ScripturePlayback();
    const ScriptureCardContent content = scriptureCardContent(entry, playback, focused);
    if (content != card.content()) {
        card.setContent(content);
    }
    const ScriptureCardState state = scriptureCardState(
        playback, _conditions,
        _conditions.isPinned(scripturePin(entry.passage, entry.translationInfo)), focused);
    // For a passage read aloud with voices at hand, textToggle and voices are both true. If
    // voiceMissing then turns true, both become false, the offer differs from the stored one, and
    // the actions are made again without those two controls.
    const Offer offer{.readAloud = playback.readAloud,
                      .holdsSelection = playback.holdsSelection(),
                      .textToggle = canBeHeard(playback),
                      .voices =
                          playback.readAloud && _conditions.hasVoices && !playback.voiceMissing,
                      .focused = focused};
    // Passage callbacks find their entry at press time, so a changed passage under the same key
    // needs no new ones. A card with no stored offer gets its first actions here.
    if (const auto made = _offers.constFind(&card); made == _offers.cend() || *made != offer) {
        _offers.insert(&card, offer);
        card.setActions(cardActions(entry, offer));
    }
    if (state != card.state()) {
        card.setState(state);
    }
}

VerseTrackActions ScriptureSection::trackActions(const QString& key, const Offer& offer) const {
    // The callbacks refer to the object behind _actions and not to this local name, so that object
    // must live as long as the cards can call it.
    ScriptureSectionActions& on = _actions;
    VerseTrackActions track{
        .onSeek = withPassage(_entries, key,
                              [&on](const ScripturePassage& at, std::chrono::milliseconds to) {
                                  on.seekScripture(at, to);
                              }),
        .onMarkerTap =
            withPassage(_entries, key,
                        [&on](const ScripturePassage& at, int index) { on.goToVerse(at, index); }),
        .onVerseLongPress =
            withPassage(_entries, key, [&on](const ScripturePassage& at, int index) {
                on.longPressVerse(at, index);
            })};
    // In read-aloud mode the timeline is an estimate, and onRangeSelected stays empty.
    if (!offer.readAloud) {
        track.onRangeSelected = withPassage(
            _entries, key, [&on](const ScripturePassage& at, qint64 startMs, qint64 endMs) {
                on.selectScriptureRange(at, startMs, endMs);
            });
    }
    // Set while this card holds the selection. Gaining or losing it changes the offer, which
    // brings a new set of track actions.
    if (offer.holdsSelection) {
        track.onSelectionTap = withPassage(
            _entries, key, [&on](const ScripturePassage& at) { on.clearScriptureSelection(at); });
    }
    return track;
}

ScriptureCardActions ScriptureSection::cardActions(const ScriptureEntry& entry,
                                                   const Offer& offer) const {
    // A local is enough: press refers to it, but withPassage copies it into each callback before
    // this method returns.
    const QString key = keyOf(entry);
    ScriptureSectionActions& on = _actions;
    // A press on the card, with its passage as it stands then.
    const auto press = [this, &key](auto run) { return Callback(withPassage(_entries, key, run)); };
    // An empty Callback stands for a control that is not offered. A focus card gets none for
    // opening the focus view, as it is already shown there. The voice change passes an empty
    // onChosen, since nothing has to run after the choice.
    return {
        .onTogglePin =
            [&on, reference = scripturePin(entry.passage, entry.translationInfo)] {
                on.togglePin(reference);
            },
        .onPlayPause = press([&on](const ScripturePassage& at) { on.playScripture(at); }),
        .onSeekBack =
            press([&on](const ScripturePassage& at) { on.seekScriptureBy(at, -seekSeconds); }),
        .onSeekForward =
            press([&on](const ScripturePassage& at) { on.seekScriptureBy(at, seekSeconds); }),
        .onSpeedTap = press([&on](const ScripturePassage& at) { on.tapScriptureSpeed(at); }),
        .onPreviousVerse =
            press([&on](const ScripturePassage& at) { on.goToAdjacentVerse(at, -1); }),
        .onNextVerse = press([&on](const ScripturePassage& at) { on.goToAdjacentVerse(at, 1); }),
        .track = trackActions(key, offer),
        .onToggleText =
            offer.textToggle ? Callback([&on] { on.toggleScriptureText(); }) : Callback(),
        .onToggleExpanded =
            press([&on](const ScripturePassage& at) { on.toggleScriptureExpanded(at); }),
        .onOpenImmersive = offer.focused ? Callback() : press([&on](const ScripturePassage& at) {
            on.openScriptureFocus(at);
        }),
        .onChangeVoice = offer.voices ? Callback([&on] { on.changeVoice({}); }) : Callback()};
}

} // namespace orvel
