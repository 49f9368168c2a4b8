#include "views/understand/scripture_section.h"

#include "l10n/display_text.h"
#include "utils/literals.h"
#include "views/audio_cards/card_colors.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/lists/keyed_column.h"
#include "views/reference_cards/scripture_card.h"

namespace orvel {
namespace {

constexpr int seekSeconds = 5;

QString keyOf(const ScriptureEntry& entry) {
    return u"scripture:"_s + entry.passage.translation + u':' + entry.passage.reference;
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
    const ScripturePassage& passage = entry.passage;
    const ScripturePlayback playback = _playback ? _playback(passage) : ScripturePlayback();
    const PreservedPlaybackState& view = playback.view;
    const bool playing = view.playerState == PlayerState::playing;
    const bool paused = view.playerState == PlayerState::paused;
    const bool expanded = focused || view.isExpanded;
    const bool readAloud = playback.readAloud;
    const bool audioPossible = !readAloud || !playback.voiceMissing;

    std::chrono::milliseconds duration(playback.totalMs);
    if ((playing || paused) && view.duration.count() > 0) {
        duration = view.duration;
    } else if (!playing && !paused && !expanded) {
        duration = {};
    }
    const QString language = entry.translationInfo ? entry.translationInfo->language : QString();

    ScriptureCardContent content{.passage = passage,
                                 .translationInfo = entry.translationInfo,
                                 .playbackMarkers =
                                     readAloud ? std::optional(playback.markers) : std::nullopt,
                                 .textDirection = contentTextDirection(language, passage.text),
                                 .isImmersive = focused,
                                 .expandOnPlay = true,
                                 .readAloud = readAloud,
                                 .fillHeight = focused};
    if (content != card.content()) {
        card.setContent(content);
    }

    ScriptureCardState state{
        .isPinned = _conditions.isPinned(pinReference(entry)),
        .isActive = playing || paused,
        .isPlaying = playing,
        .isPaused = paused,
        .position = playing || paused || expanded ? view.position : std::chrono::milliseconds(),
        .duration = duration,
        .isExpanded = expanded,
        .speed = readAloud ? _conditions.ttsSpeechRate : _conditions.playbackRate,
        .showText = !audioPossible || _conditions.showScriptureText,
        .voiceMissing = readAloud && playback.voiceMissing};
    if (playback.selectedVerseStart && playback.selectedVerseEnd) {
        state.selectedVerses =
            MarkerRange{*playback.selectedVerseStart, *playback.selectedVerseEnd};
    } else if (playback.selectedTime) {
        state.selectedTime = playback.selectedTime;
    }

    // Every action looks its passage up when it runs, so that a card keeps working while its
    // entry is replaced by a newer value of the same key.
    const QString key = keyOf(entry);
    const auto onPassage = [this, key](auto action) {
        return [this, key, action] {
            const auto found = std::ranges::find(_entries, key, keyOf);
            if (found != _entries.end() && _actions.*action) {
                (_actions.*action)(found->passage);
            }
        };
    };
    const auto withPassage = [this, key](auto run) {
        return [this, key, run](auto... arguments) {
            const auto found = std::ranges::find(_entries, key, keyOf);
            if (found != _entries.end()) {
                run(found->passage, arguments...);
            }
        };
    };
    using Actions = ScriptureSectionActions;
    VerseTrackActions track{
        .onSeek = withPassage([this](const ScripturePassage& at, std::chrono::milliseconds ms) {
            if (_actions.onSeek) {
                _actions.onSeek(at, ms);
            }
        }),
        .onMarkerTap = withPassage([this](const ScripturePassage& at, int index) {
            if (_actions.onMarkerTap) {
                _actions.onMarkerTap(at, index);
            }
        }),
        .onVerseLongPress = withPassage([this](const ScripturePassage& at, int index) {
            if (_actions.onVerseLongPress) {
                _actions.onVerseLongPress(at, index);
            }
        })};
    if (!readAloud) {
        track.onRangeSelected =
            withPassage([this](const ScripturePassage& at, qint64 from, qint64 to) {
                if (_actions.onRangeSelected) {
                    _actions.onRangeSelected(at, from, to);
                }
            });
    }
    if (playback.holdsSelection()) {
        track.onSelectionTap = onPassage(&Actions::onClearSelection);
    }
    const auto seekBy = [this, withPassage](int seconds) {
        return Callback(withPassage([this, seconds](const ScripturePassage& at) {
            if (_actions.onSeekRelative) {
                _actions.onSeekRelative(at, seconds);
            }
        }));
    };
    const auto step = [this, withPassage](int direction) {
        return Callback(withPassage([this, direction](const ScripturePassage& at) {
            if (_actions.onAdjacentVerse) {
                _actions.onAdjacentVerse(at, direction);
            }
        }));
    };
    ScriptureCardActions actions{
        .onTogglePin =
            [this, reference = pinReference(entry)] {
                if (_actions.onTogglePin) {
                    _actions.onTogglePin(reference);
                }
            },
        .onPlayPause = onPassage(&Actions::onPlayPause),
        .onSeekBack = seekBy(-seekSeconds),
        .onSeekForward = seekBy(seekSeconds),
        .onSpeedTap = onPassage(&Actions::onSpeedTap),
        .onPreviousVerse = step(-1),
        .onNextVerse = step(1),
        .track = track,
        .onToggleText = audioPossible ? _actions.onToggleText : Callback(),
        .onToggleExpanded = onPassage(&Actions::onToggleExpanded),
        .onOpenImmersive = focused ? Callback() : Callback(onPassage(&Actions::onOpenFocus)),
        .onChangeVoice = readAloud && _conditions.hasVoices && !playback.voiceMissing
                             ? Callback(onPassage(&Actions::onChangeVoice))
                             : Callback()};
    card.setActions(std::move(actions));
    if (state != card.state()) {
        card.setState(state);
    }
}

} // namespace orvel
