#include "views/understand/scripture_section.h"

#include "utils/literals.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/lists/keyed_column.h"
#include "views/reference_cards/scripture_card.h"
#include "views/understand/scripture_card_state.h"

namespace orvel {
namespace {

constexpr int seekSeconds = 5;

using Actions = ScriptureSectionActions;

QString keyOf(const ScriptureEntry& entry) {
    return u"scripture:"_s + entry.passage.translation + u':' + entry.passage.reference;
}

template <typename Action, typename... Arguments>
void callIfSet(const Action& action, const Arguments&... arguments) {
    if (action) {
        action(arguments...);
    }
}

/// Runs with the passage of `key` as it stands when the action runs, so that a card keeps working
/// while its entry is replaced by a newer value of the same key.
template <typename Run>
auto withPassage(const QList<ScriptureEntry>& entries, const QString& key, Run run) {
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
    ScriptureSectionActions actions, QWidget* parent)
    : QWidget(parent),
      _ui(ui),
      _clock(clock),
      _playback(std::move(playback)),
      _actions(std::move(actions)),
      _header(new SectionHeader({.icon = Icon::MenuBook,
                                 .accent = colors::scriptureAccent,
                                 .onToggle =
                                     [this] {
                                         setCollapsed(!_collapsed);
                                         emit collapseToggled(_collapsed);
                                     }})),
      _cards(new KeyedColumn({.spacing = 4})) {
    setLayout(column({.spacing = 4}, {_header, _cards}));
    ui.onLanguage(
        this, [this](const AppLocalizations& l10n) { _header->setTitle(l10n.referenceBibles()); });
}

ScriptureSection::~ScriptureSection() = default;

ReferenceAudio ScriptureSection::pinReference(const ScriptureEntry& entry) {
    const auto& info = entry.translationInfo;
    return {.type = ReferenceKind::scripture,
            .sourceId = entry.passage.translation.toLower(),
            .label = info && !info->name.isEmpty() ? info->name : entry.passage.translation};
}

QColor ScriptureSection::focusAccent() {
    return colors::scriptureAccent;
}

void ScriptureSection::setEntries(const QList<ScriptureEntry>& entries) {
    _entries = entries;
    _cards->sync(
        _entries, keyOf,
        [this](const ScriptureEntry&) {
            return new ScriptureCard(_ui, _clock, [this](const BibleTranslationInfo& info) {
                if (_actions.onOpenCopyright) {
                    _actions.onOpenCopyright(info);
                }
            });
        },
        [this](ScriptureCard& card, const ScriptureEntry& entry) {
            refreshCard(card, entry, false);
        });
    refreshAll();
}

void ScriptureSection::setConditions(const UnderstandConditions& conditions) {
    if (std::exchange(_conditions, conditions) != conditions) {
        refreshAll();
    }
}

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
    _focusCards.removeIf([](const auto& focus) { return focus.second.isNull(); });
    for (const auto& [key, card] : _focusCards) {
        const auto entry = std::ranges::find(_entries, key, keyOf);
        if (entry != _entries.end()) {
            refreshCard(*card, *entry, true);
        }
    }
}

void ScriptureSection::setPosition(const QString& key, std::chrono::milliseconds position) {
    const auto follows = [&](ScriptureCard& card) {
        const ScriptureCardState& state = card.state();
        if (state.isActive || state.isExpanded) {
            card.setPosition(position);
        }
    };
    if (auto* card = cardFor(key)) {
        follows(*card);
    }
    for (const auto& [focusKey, card] : _focusCards) {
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
    auto* card = new ScriptureCard(_ui, _clock, [this](const BibleTranslationInfo& info) {
        if (_actions.onOpenCopyright) {
            _actions.onOpenCopyright(info);
        }
    });
    _focusCards.append({scriptureKey, card});
    refreshCard(*card, *entry, true);
    return card;
}

QStringList ScriptureSection::cardKeys() const {
    return _cards->keys();
}

ScriptureCard* ScriptureSection::cardFor(const QString& scriptureKey) const {
    return static_cast<ScriptureCard*>(_cards->rowFor(scriptureKey));
}

void ScriptureSection::refreshCard(ScriptureCard& card, const ScriptureEntry& entry, bool focused) {
    const ScripturePlayback playback = _playback ? _playback(entry.passage) : ScripturePlayback();
    const ScriptureCardContent content = scriptureCardContent(entry, playback, focused);
    if (content != card.content()) {
        card.setContent(content);
    }
    const ScriptureCardState state = scriptureCardState(
        playback, _conditions, _conditions.isPinned(pinReference(entry)), focused);
    card.setActions(cardActions(entry, playback, focused));
    if (state != card.state()) {
        card.setState(state);
    }
}

VerseTrackActions ScriptureSection::trackActions(const QString& key,
                                                 const ScripturePlayback& playback) const {
    const auto forward = [this, &key](auto action) {
        return withPassage(_entries, key,
                           [this, action](const ScripturePassage& at, auto... arguments) {
                               callIfSet(_actions.*action, at, arguments...);
                           });
    };
    VerseTrackActions track{.onSeek = forward(&Actions::onSeek),
                            .onMarkerTap = forward(&Actions::onMarkerTap),
                            .onVerseLongPress = forward(&Actions::onVerseLongPress)};
    if (!playback.readAloud) {
        track.onRangeSelected = forward(&Actions::onRangeSelected);
    }
    if (playback.holdsSelection()) {
        track.onSelectionTap = forward(&Actions::onClearSelection);
    }
    return track;
}

ScriptureCardActions ScriptureSection::cardActions(const ScriptureEntry& entry,
                                                   const ScripturePlayback& playback,
                                                   bool focused) const {
    const QString key = keyOf(entry);
    // An action of the section with the card's passage and the values bound here.
    const auto forward = [this, &key](auto action, auto... bound) {
        return Callback(
            withPassage(_entries, key, [this, action, bound...](const ScripturePassage& at) {
                callIfSet(_actions.*action, at, bound...);
            }));
    };
    const bool offersVoices = playback.readAloud && _conditions.hasVoices && !playback.voiceMissing;
    return {.onTogglePin = [this, reference = pinReference(
                                      entry)] { callIfSet(_actions.onTogglePin, reference); },
            .onPlayPause = forward(&Actions::onPlayPause),
            .onSeekBack = forward(&Actions::onSeekRelative, -seekSeconds),
            .onSeekForward = forward(&Actions::onSeekRelative, seekSeconds),
            .onSpeedTap = forward(&Actions::onSpeedTap),
            .onPreviousVerse = forward(&Actions::onAdjacentVerse, -1),
            .onNextVerse = forward(&Actions::onAdjacentVerse, 1),
            .track = trackActions(key, playback),
            .onToggleText = canBeHeard(playback) ? _actions.onToggleText : Callback(),
            .onToggleExpanded = forward(&Actions::onToggleExpanded),
            .onOpenImmersive = focused ? Callback() : forward(&Actions::onOpenFocus),
            .onChangeVoice = offersVoices ? forward(&Actions::onChangeVoice) : Callback()};
}

} // namespace orvel
