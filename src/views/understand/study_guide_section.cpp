/*
 * Turns guide passages into a column of folding language headers, reference labels, step cards and
 * a credit line, and keeps the cards in step with the player, the speech service and the user's
 * settings. A change in what is listed goes through rebuildLayout, which makes a list of rows and
 * syncs it by key into the column; a change in how cards look goes through refreshAll, which has
 * the cards made so far work out their state again. Cards in the list and in focus are one view
 * type and read the section's shared conditions and lookups. Taps travel the other way, from card
 * callbacks to the actions object. The rows refer to passages by index into `_listed`, which
 * points into `_pericopes`, so new passages need a rebuild before those pointers are read.
 */
#include "views/understand/study_guide_section.h"

#include "l10n/display_text.h"
#include "models/content_text/html_text.h"
#include "models/spoken_text/sentences.h"
#include "services/readers/guides/fia_content_service.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "utils/pattern.h"
#include "utils/remote_url.h"
#include "utils/text.h"
#include "views/content_views/key_term_parts.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/layout/surface.h"
#include "views/kit/lists/listed_column.h"
#include "views/kit/overlays/action_sheet.h"
#include "views/reference_cards/step_card.h"
#include "views/speech/tts_controls.h"
#include "views/understand/credit_line.h"
#include "views/understand/language_folds.h"
#include "views/understand/step_card_state.h"

#include <QSet>

namespace orvel {
namespace {

constexpr int seekSeconds = 5;
constexpr QColor headerAccent = colors::blue;
/// What a step that has not been made yet stands in for: a closed card.
constexpr int placeholderHeight = 72;
constexpr int rowSpacing = 8;

} // namespace

using Row = LanguageRow;

/// A step card with its read-aloud bar, and the texts of the step converted once.
class StudyGuideSection::StepView : public QWidget {
public:
    // Members are initialised in the order they are declared, so `_readAloud` has to stay declared
    // before `_card`, whose constructor is handed it.
    StepView(StudyGuideSection& section, bool focused)
        : _section(section),
          _focused(focused),
          _readAloud(new TtsControls(section._ui, section._tts, {})),
          _card(new StepCard(section._ui, _readAloud)) {
        setLayout(column({_card}));
    }

    [[nodiscard]] StepCard& card() const { return *_card; }
    [[nodiscard]] const QString& key() const { return _key; }

    // Binds the view to a step and refreshes it. A list slot and a focus card both come through
    // here, so a view has its full state as soon as it has a step.
    void setStep(const FiaPericope& pericope, int step) {
        _key = fiaStepSourceId(pericope, step);
        const FiaStep& text = pericope.textSteps.at(step);
        // Filling a row again with an unchanged step skips the conversions. The language is
        // compared too, because it goes into the spoken text and decides the locale.
        if (text.html != _html || pericope.language != _language) {
            _html = text.html;
            _language = pericope.language;
            // This one string is spoken, handed to the reading lookups and searched for a tapped
            // block, so sentence indexes mean the same in each of these places.
            _speech = htmlToPlainText(_html, {.contentLanguage = _language});
            _display = htmlToPlainText(_html, {.forSpeech = false});
            _locale = ttsLocaleForContentLanguage(_language);
        }
        _pericope = pericope;
        _step = step;
        refresh();
    }

    // Works out the card's content, actions and state afresh from the section's conditions and
    // lookups, then hands over just the parts that differ from what the card has. It may therefore
    // be called freely, on any change of the player, the voices or the settings.
    void refresh() {
        const StudyGuideSection& section = _section;
        const UnderstandConditions& conditions = section._conditions;
        const StudyGuideLookups& lookups = section._lookups;
        // A step without a recording gives an empty address here. play() trims in the same way, so
        // the player is given the address that was looked up in the cache.
        const QString url = _pericope.audioMp3.value(_step).trimmed();
        // A lookup that was not supplied counts as a plain no, here and for the voice and live
        // checks below.
        const bool cached = !url.isEmpty() && lookups.isCached && lookups.isCached(url);
        const bool voice = lookups.cards.hasVoice && lookups.cards.hasVoice(_locale);
        // Needed before the mode is chosen, since a step whose text is being read now stays in
        // reading mode under the source rule.
        const bool live =
            lookups.cards.isLiveReadAloud && lookups.cards.isLiveReadAloud(_key, _speech);
        const bool audioMode = playsAudio(url, cached, voice, live);
        const StepPlayback playback = lookups.playback ? lookups.playback(_key) : StepPlayback();
        const PreservedPlaybackState& view = playback.view;
        _savedDuration = view.duration;
        const InlineReadingState reading = audioMode || !lookups.cards.readAloud
                                               ? InlineReadingState()
                                               : lookups.cards.readAloud(_key, _speech);
        const StepCardState state =
            stepCardState(playback, reading, conditions,
                          {.audioMode = audioMode,
                           .voice = voice,
                           .focused = _focused,
                           .isPinned = conditions.isPinned(fiaStepReference(_pericope, _step))});
        // Gathers what decides which callbacks the card has. For example, while the saved duration
        // is 0 ms no stretch can be picked; once it is 95000 ms rangeSelectable turns true, the
        // shape differs and the actions are made again with onRangeSelected.
        const Shape shape{.audioMode = audioMode,
                          .rangeSelectable = audioMode && view.duration.count() > 0,
                          .holdsRange = playback.range.has_value(),
                          .textToggle = audioMode || voice,
                          .downloadable = isRemoteHttpUrl(url) && !cached && conditions.online &&
                                          !playback.isDownloading,
                          .speakable = !audioMode && !_speech.isEmpty()};
        // The comparison can come out equal only because keyTermLinks returns the same stored
        // lookups each time.
        if (const StepCardContent content = cardContent(audioMode, url);
            content != _card->content()) {
            _card->setContent(content);
        }
        // The shape is empty before the first refresh, so the actions are set at least once.
        if (!_shape || *_shape != shape) {
            _shape = shape;
            _card->setActions(actions(shape));
        }
        if (state != _card->state()) {
            _card->setState(state);
        }
        // The view is the card to the column it stands in.
        setSizePolicy(_card->sizePolicy());
        // In audio mode, or for a step without text, the bar is left as it last was; it is brought
        // up to date by the refresh that makes the step speakable again.
        if (shape.speakable) {
            refreshReadAloudBar(live, state.isExpanded);
        }
    }

private:
    // The flags that choose a card's callbacks. Values that change often, such as the playing
    // position, stay out, or the actions would be replaced over and over.
    struct Shape {
        bool audioMode = false;
        bool rangeSelectable = false;
        bool holdsRange = false;
        bool textToggle = false;
        bool downloadable = false;
        bool speakable = false;

        // A flag added to the struct is compared without further work. One that actions() used
        // without its being here would leave old callbacks on the card.
        bool operator==(const Shape&) const = default;
    };

    /// The step's recording is played rather than its text read aloud: as the player decides
    /// it, or else by the source rule unless its text is being read now.
    [[nodiscard]] bool playsAudio(const QString& url, bool cached, bool voice, bool live) const {
        const StudyGuideLookups& lookups = _section._lookups;
        // The player's answer settles the matter, and the address, cache, voice and live arguments
        // then go unused.
        if (lookups.readsAloud) {
            return !lookups.readsAloud(play());
        }
        const UnderstandConditions& conditions = _section._conditions;
        const bool preferReading =
            audioShouldUseTts({.audioUrl = url,
                               .preference = conditions.audioSourcePreference,
                               .cached = cached,
                               .online = conditions.online,
                               .unmetered = conditions.unmetered,
                               .voiceAvailable = voice});
        // With a recording preferred but the text being read at this moment, this is false: the
        // card keeps its reading controls until that reading is no longer live.
        return !preferReading && !live;
    }

    // Audio mode alone does not give hasAudio: with an empty address the content has neither a
    // recording nor spoken text. The texts and the speech service are given only in reading mode.
    [[nodiscard]] StepCardContent cardContent(bool audioMode, const QString& url) const {
        return {.step = _pericope.textSteps.at(_step),
                .stepIndex = _step,
                .contentLanguage = _language,
                .keyTerms = keyTermLinks(),
                .hasAudio = audioMode && !url.isEmpty(),
                .spokenText = audioMode ? std::nullopt : std::optional(_speech),
                .displayText = audioMode ? std::nullopt : std::optional(_display),
                .ttsService = audioMode ? nullptr : &_section._tts,
                .textDirection = contentTextDirection(_language),
                .fillHeight = _focused,
                .isImmersive = _focused,
                .expandOnPlay = true};
    }

    // Built from the fields at the moment of the call. Callbacks call it when tapped, so they pass
    // the step as setStep last left it, even if they were made earlier.
    [[nodiscard]] StepAudio play() const {
        return {.key = _key,
                .audioUrl = _pericope.audioMp3.value(_step).trimmed(),
                .language = _language,
                .locale = _locale,
                .speechText = _speech};
    }

    [[nodiscard]] InlineText text() const {
        return {.key = _key, .text = _speech, .locale = _locale};
    }

    [[nodiscard]] KeyTermLinks keyTermLinks() const {
        if (_keyTerms) {
            return *_keyTerms;
        }
        // Made once for each step: the content compares it by its lookups, and they stay.
        StudyGuideSection& section = _section;
        // Copied because the callback below is stored and outlives this call, and so must not
        // refer to a local or to a field that setStep may change.
        const QString language = _language;
        _keyTerms = keyTermLinksFrom(
            section._guides, language,
            [&section, language](const QString& label, const std::optional<FiaKeyTerm>& term) {
                // Whether the key terms are installed is asked at the tap, so a bundle installed
                // after the links were made is noticed.
                section._actions.openKeyTerm(label, term,
                                             section._guides.hasKeyTermsBundle(language));
            });
        return *_keyTerms;
    }

    [[nodiscard]] StepCardActions actions(const Shape& shape) {
        // Capturing this reference by reference in the callbacks binds them to the actions object
        // itself, not to a local of this function, so they stay valid after it returns.
        StudyGuideSectionActions& on = _section._actions;
        StepCardActions actions{
            .onTogglePin = [this, &on] { on.togglePin(fiaStepReference(_pericope, _step)); },
            .onSpeedTap = [&on] { on.cycleSpeed(); },
            .onToggleExpanded =
                [this, &on] {
                    // The shape is read at the tap rather than captured, so the text passed
                    // follows the mode the card is in then.
                    on.toggleStepExpanded(_key, _shape && _shape->audioMode ? QString() : _speech);
                },
            .onOpenImmersive =
                _focused ? Callback() : Callback([this, &on] { on.openFocus(_key); }),
            .onToggleText =
                shape.textToggle ? Callback([&on] { on.toggleStudyGuideText(); }) : Callback(),
            .onCancelDownload = [this, &on] { on.cancelStepDownload(_key); }};
        // The recording and reading callbacks exclude each other, because speakable is only true
        // outside audio mode.
        if (shape.audioMode) {
            addRecordingActions(actions, shape);
        }
        if (shape.speakable) {
            addReadingActions(actions);
        }
        // Offered just for a remote recording that is not yet cached, while online and with no
        // download running; when one of these changes, the next refresh adds or drops the button's
        // callback.
        if (shape.downloadable) {
            actions.onMoreActions = [this] { offerDownload(); };
        }
        return actions;
    }

    /// The transport of the step's recording, and its track's stretches.
    void addRecordingActions(StepCardActions& actions, const Shape& shape) {
        StudyGuideSectionActions& on = _section._actions;
        actions.onPlayPause = [this, &on] { on.playStep(play()); };
        // Passes -5 for back and 5 for forward. Nothing is clamped here at the start or end of the
        // recording.
        actions.onSeekBack = [this, &on] { on.seekStepBy(play(), -seekSeconds); };
        actions.onSeekForward = [this, &on] { on.seekStepBy(play(), seekSeconds); };
        actions.onSeek = [this, &on](std::chrono::milliseconds at) { on.seekStep(play(), at); };
        if (shape.rangeSelectable) {
            // The total length is read when the stretch is picked, so a length learned by a later
            // refresh is used without making the actions again.
            actions.onRangeSelected = [this, &on](qint64 start, qint64 end) {
                on.selectStepRange(_key, start, end, _savedDuration.count());
            };
        }
        if (shape.holdsRange) {
            actions.onSelectionTap = [this, &on] { on.clearStepRange(_key); };
        }
    }

    /// The step's text read aloud, from its start or from a sentence or block tapped.
    void addReadingActions(StepCardActions& actions) {
        actions.onSpeak = [this] { _section._actions.toggleReadAloud(text()); };
        actions.onSentenceTap = [this](int sentence) { readFrom(sentence); };
        actions.onBlockTap = [this](const QString& block) {
            // The card reports a tapped block by its text, which is turned into a sentence index
            // so that both kinds of tap start reading in the same way.
            readFrom(sentenceIndexForBlockText(_speech, block));
        };
    }

    /// The step's more-actions sheet, whose one row downloads the recording for offline use.
    void offerDownload() {
        const Ui& ui = _section._ui;
        // The recording's address is taken when the row is chosen, not when the sheet opens.
        launch(showActionSheet(
            ui, this,
            {{.icon = Icon::Download,
              .label = ui.l10n().downloadForOfflineTooltip(),
              .action = [this] { _section._actions.downloadStepAudio(_key, play().audioUrl); }}}));
    }

    void readFrom(int sentence) { _section._actions.readFromSentence(text(), sentence); }

    void refreshReadAloudBar(bool live, bool expanded) {
        const StudyGuideSection& section = _section;
        _readAloud->setState({.text = _speech,
                              .locale = _locale,
                              .color = StepCard::stepColorForIndex(_step),
                              .speechRate = section._conditions.ttsSpeechRate,
                              .textVisible = section._conditions.showStudyGuideText,
                              .isOwner = live});
        const bool voices = section._conditions.hasVoices;
        // Only these two flags decide which of the bar's callbacks exist, so its actions are
        // replaced just when one flips. With voices but a closed card, for instance, the voice can
        // be changed but the text toggle is absent. The empty first value differs from any pair,
        // which sets them the first time.
        if (_barShape != std::pair(voices, expanded)) {
            _barShape = {voices, expanded};
            StudyGuideSectionActions& on = _section._actions;
            _readAloud->setActions(
                {.onCycleSpeed = [&on] { launch(on.cycleSpeechRate()); },
                 .onRestart = [this] { readFrom(0); },
                 .onBeforePlay = [&on] { on.beforeReadAloud(); },
                 .onTogglePlayPause = [this, &on] { on.toggleReadAloud(text()); },
                 .onChangeVoice = voices ? Callback([&on] { on.changeVoice({}); }) : Callback(),
                 .onToggleText =
                     expanded ? Callback([&on] { on.toggleStudyGuideText(); }) : Callback()});
        }
    }

    // Conditions, lookups and actions are reached through this reference, so the view must not be
    // refreshed or tapped once the section is gone.
    StudyGuideSection& _section;
    // Fixed for the view's life; a focused card fills the height and has no callback for opening
    // the focus view again.
    bool _focused;
    TtsControls* _readAloud;
    StepCard* _card;
    // A copy, so a focus card keeps its step even after setPericopes has replaced the section's
    // passages.
    FiaPericope _pericope;
    int _step = 0;
    QString _key;
    QString _html;
    QString _language;
    QString _speech;
    QString _display;
    QString _locale;
    /// The length of the step's recording as its saved state knows it, which a picked stretch is
    /// measured against.
    std::chrono::milliseconds _savedDuration{};
    // Mutable because the const keyTermLinks fills it on first use.
    mutable std::optional<KeyTermLinks> _keyTerms;
    std::optional<Shape> _shape;
    // Whether voices exist and whether the card is expanded, as of the bar's last set of actions.
    std::optional<std::pair<bool, bool>> _barShape;
};

StudyGuideSection::StudyGuideSection(const Ui& ui, TtsService& tts, const FiaContentService& guides,
                                     StudyGuideLookups lookups, StudyGuideSectionActions& actions,
                                     QWidget* parent)
    : QWidget(parent),
      _ui(ui),
      _tts(tts),
      _guides(guides),
      _lookups(std::move(lookups)),
      _actions(actions),
      _rows(new ListedColumn([this] { rebuildLayout(); }, {.spacing = rowSpacing})),
      _speechRefresher(ui, this, [this] { refreshAll(); }) {
    setLayout(column({_rows}));
    _speechRefresher.on(&tts, &TtsService::changed);
    // A refresh of the cards would not do for a new app language, since the header titles and the
    // credit text are written in fillRow.
    ui.onLanguage(this, [this](const AppLocalizations&) { rebuildLayout(); });
}

// Defined here, where StepView is a complete type; the header only declares it.
StudyGuideSection::~StudyGuideSection() = default;

QString StudyGuideSection::referencePartOfTitle(const QString& title) {
    // Takes an optional leading digit, words of unaccented Latin letters and the space before the
    // next digit. In "1 Samuel 17:1-11" the match ends at offset 9, which leaves "17:1-11". A
    // title without a digit after its words, or with an accented letter in the name, does not
    // match and is returned whole.
    static const Pattern bookName(uR"(^\d?\s*[A-Za-z]+(?:\s+[A-Za-z]+)*\s+(?=\d))");
    if (const auto match = bookName.firstMatch(title)) {
        return title.mid(match->capturedEnd());
    }
    return title;
}

QStringList StudyGuideSection::languagesInUiOrder(const QStringList& languages,
                                                  const QString& uiLanguage) {
    const QString first = FiaContentService::fiaLanguageFor(uiLanguage);
    QStringList others;
    bool hasFirst = false;
    for (const QString& language : languages) {
        if (language == first) {
            // Only noted here and put in front after the sort, so it appears once however often it
            // occurs. With "eng" as the first language, "swh", "eng", "arb", "eng" become "eng",
            // "arb", "swh".
            hasFirst = true;
        } else if (!others.contains(language)) {
            others.append(language);
        }
    }
    std::ranges::sort(others);
    // A guide language that is not among those given is not added.
    if (hasFirst) {
        others.prepend(first);
    }
    return others;
}

QList<FiaLanguagePericopes>
StudyGuideSection::pericopesInUiOrder(const QList<FiaPericope>& pericopes,
                                      const QString& uiLanguage) {
    QList<FiaLanguagePericopes> byLanguage = fiaPericopesByLanguage(pericopes);
    // Points at the elements of `byLanguage`, which must therefore not grow or be copied on write
    // until the loop below has emptied it.
    QHash<QString, FiaLanguagePericopes*> found;
    for (FiaLanguagePericopes& language : byLanguage) {
        found.insert(language.language, &language);
    }
    QList<FiaLanguagePericopes> ordered;
    for (const QString& language : languagesInUiOrder(found.keys(), uiLanguage)) {
        // The names come from the hash's own keys, so the pointer is never null, and each occurs
        // once, so no entry is moved from twice.
        ordered.append(std::move(*found.value(language)));
    }
    return ordered;
}

QColor StudyGuideSection::focusAccent(int stepIndex) {
    return StepCard::stepColorForIndex(stepIndex);
}

void StudyGuideSection::setPericopes(const QList<FiaPericope>& pericopes) {
    // Other guides start at the top; the same ones keep what they have listed.
    QSet<std::pair<QString, QString>> shown;
    shown.reserve(_pericopes.size());
    for (const FiaPericope& pericope : std::as_const(_pericopes)) {
        shown.insert({pericope.language, pericope.id});
    }
    // One shared passage is enough to keep the place: going from passages 1 and 2 to 2 and 3 of
    // the same language does not start over. An empty new list counts as other guides.
    const bool others = std::ranges::none_of(pericopes, [&shown](const FiaPericope& pericope) {
        return shown.contains({pericope.language, pericope.id});
    });
    if (others) {
        // Comes before the rebuild, which takes the room for its rows from the column's listed
        // count.
        _rows->listFromStart();
    }
    // From here until rebuildLayout has listed the passages again, the pointers in `_listed` may
    // dangle, so nothing that reads them may be put between the two lines.
    _pericopes = pericopes;
    rebuildLayout();
}

void StudyGuideSection::setPinnedOnly(bool pinnedOnly) {
    // Stores the new value and compares the old one in a single step; an unchanged value costs no
    // rebuild.
    if (std::exchange(_pinnedOnly, pinnedOnly) != pinnedOnly) {
        rebuildLayout();
    }
}

void StudyGuideSection::setConditions(const UnderstandConditions& conditions) {
    if (conditions == _conditions) {
        return;
    }
    // Pins decide which rows exist only in the pinned-only form. Pinning a step in the full list
    // just refreshes the cards, while in the pinned-only list it adds or removes a row. This needs
    // the old conditions, so it is worked out before they are replaced.
    const bool relisted = _pinnedOnly ? conditions.pinnedKeys != _conditions.pinnedKeys ||
                                            conditions.uiLanguage != _conditions.uiLanguage
                                      : conditions.uiLanguage != _conditions.uiLanguage;
    _conditions = conditions;
    if (relisted) {
        rebuildLayout();
    } else {
        refreshAll();
    }
}

void StudyGuideSection::refreshPlayback() {
    refreshAll();
}

void StudyGuideSection::refreshAll() {
    for (const QString& key : _rows->keys()) {
        // Headers, labels and the credit line fail the cast, and a slot whose card is not made yet
        // has no widget. Such a card misses nothing, because setStep refreshes it when it is made.
        if (auto* slot = dynamic_cast<StepSlot*>(_rows->rowFor(key)); slot && slot->widget()) {
            slot->widget()->refresh();
        }
    }
    // Focus cards are destroyed by whoever shows them, so dead entries are dropped first and the
    // loop below can do without a null check.
    _focusCards.removeIf([](const QPointer<StepView>& view) { return view.isNull(); });
    for (const auto& view : std::as_const(_focusCards)) {
        view->refresh();
    }
}

void StudyGuideSection::setPosition(const QString& key, std::chrono::milliseconds position) {
    // Moves the position directly, without the full refresh, as ticks come often. The key is
    // compared because the focus cards may show other steps, and a card that is inactive or
    // without a recording ignores the tick.
    const auto follow = [&](StepView* view) {
        if (view && view->key() == key && view->card().state().isActive &&
            view->card().content().hasAudio) {
            view->card().setPosition(position);
        }
    };
    if (auto* slot = dynamic_cast<StepSlot*>(_rows->rowFor(key))) {
        follow(slot->widget());
    }
    // Destroyed cards may still be in this list, as only refreshAll removes them; the null check
    // in `follow` covers them.
    for (const auto& view : std::as_const(_focusCards)) {
        follow(view.data());
    }
}

QWidget* StudyGuideSection::createFocusCard(const QString& key) {
    // Searches all passages held, so a step in a folded language is found as well. The const view
    // keeps the shared list from detaching, which would move the passages that `_listed` points
    // at.
    for (const FiaPericope& pericope : std::as_const(_pericopes)) {
        for (int step = 0; step < pericope.textSteps.size(); ++step) {
            if (fiaStepSourceId(pericope, step) == key) {
                // Made without a parent: the caller has to place it or delete it, and the list
                // only watches it through a QPointer.
                auto* view = new StepView(*this, true);
                view->setStep(pericope, step);
                _focusCards.append(view);
                return view;
            }
        }
    }
    return nullptr;
}

QStringList StudyGuideSection::cardKeys() const {
    // Made on first request and kept until listRows resets it. That is enough because a change of
    // the passages, the pinned-only form or the pins that matter leads to a rebuild.
    if (!_stepKeys) {
        QStringList keys;
        // Walks the passages rather than the column's rows, which may stop short of the end in a
        // long guide.
        for (const FiaPericope* pericope : _listed) {
            for (int step = 0; step < pericope->textSteps.size(); ++step) {
                if (isListed(*pericope, step)) {
                    keys.append(fiaStepSourceId(*pericope, step));
                }
            }
        }
        _stepKeys = std::move(keys);
    }
    return *_stepKeys;
}

StepCard* StudyGuideSection::cardFor(const QString& key) const {
    auto* slot = dynamic_cast<StepSlot*>(_rows->rowFor(key));
    return slot && slot->widget() ? &slot->widget()->card() : nullptr;
}

// Looks at steps and not at `_listed` being empty, since a passage without steps is entered there
// too.
bool StudyGuideSection::isEmpty() const {
    return std::ranges::none_of(
        _listed, [this](const FiaPericope* pericope) { return hasListedStep(*pericope); });
}

QList<LanguageRow> StudyGuideSection::listRows(qsizetype& later) {
    // The passages that have something to show, by language.
    QHash<QString, FiaPericopeRefs> shown;
    QStringList languages;
    for (auto& [language, pericopes] : pericopesInUiOrder(_pericopes, _conditions.uiLanguage)) {
        // Outside the pinned-only form a passage stays even when it has no steps, and its language
        // is then still passed to the folds.
        pericopes.removeIf([this](const FiaPericope* pericope) {
            return _pinnedOnly && !hasListedStep(*pericope);
        });
        if (!pericopes.isEmpty()) {
            languages.append(language);
            shown.insert(language, pericopes);
        }
    }
    // Must be emptied before the folds ask for rows, because that fills it anew and each row's
    // group is an index into it.
    _listed.clear();
    _stepKeys.reset();
    later = 0;
    return _folds.rows(languages, [&](const QString& language, QList<Row>& rows) {
        FiaPericopeRefs& pericopes = shown[language];
        // Stable, so passages with the same index reference keep the order they came in.
        std::ranges::stable_sort(pericopes, {}, &FiaPericope::indexReference);
        for (const FiaPericope* pericope : std::as_const(pericopes)) {
            // A reference label is shown only when the language has more than one passage to tell
            // apart.
            appendPericopeRows(rows, later, *pericope, pericopes.size() > 1);
        }
    });
}

bool StudyGuideSection::isListed(const FiaPericope& pericope, int step) const {
    return !_pinnedOnly || _conditions.isPinned(fiaStepReference(pericope, step));
}

bool StudyGuideSection::hasListedStep(const FiaPericope& pericope) const {
    return std::ranges::any_of(std::views::iota(0, int(pericope.textSteps.size())),
                               [&](int step) { return isListed(pericope, step); });
}

void StudyGuideSection::appendPericopeRows(QList<Row>& rows, qsizetype& later,
                                           const FiaPericope& pericope, bool withReference) {
    // Taken before the append, so it is this passage's own index: the third passage gets 2, and
    // fillRow finds it again with that number.
    const auto group = int(_listed.size());
    // Entered even when no row is made for it below, as cardKeys and isEmpty count on passages
    // beyond the listed rows.
    _listed.append(&pericope);
    auto steps = std::views::iota(0, int(pericope.textSteps.size())) |
                 std::views::filter([&](int step) { return isListed(pericope, step); });
    const auto count = qsizetype(std::ranges::distance(steps));
    // A passage without steps shows nothing, not even its reference.
    if (count == 0) {
        return;
    }
    // A guide of thousands of steps would hold the window while a row is made for each: past
    // those that the column lists, the rows are only counted, and listed as the user scrolls.
    const qsizetype total = count + (withReference ? 1 : 0);
    // With 50 rows listed, 45 already made and a passage of 10 steps plus its label, the total is
    // 11 and the room 5: the label and 4 steps become rows, and 6 are added to `later`. Once the
    // rows reach the listed count, the clamp turns a negative difference into 0.
    const qsizetype room = std::clamp<qsizetype>(_rows->listedCount() - rows.size(), 0, total);
    later += total - room;
    if (room > 0 && withReference) {
        rows.append({.kind = Row::Kind::label,
                     .key = u"pill:"_s + pericope.language + u':' + pericope.id,
                     .language = pericope.language,
                     .group = group});
    }
    // The label has used one place of the room. With no room left the difference would be -1,
    // which take does not accept, hence the lower bound of 0.
    for (const int step :
         steps | std::views::take(std::max<qsizetype>(0, room - (withReference ? 1 : 0)))) {
        // The key is the step's source id, the same one the player's ticks and cardFor use to find
        // the row.
        rows.append({.kind = Row::Kind::item,
                     .key = fiaStepSourceId(pericope, step),
                     .language = pericope.language,
                     .group = group,
                     .item = step});
    }
}

void StudyGuideSection::rebuildLayout() {
    qsizetype later = 0;
    // Has to run before the sync: it sets `later` and fills `_listed`, which fillRow reads by the
    // row's group.
    const QList<Row> rows = listRows(later);
    const bool severalLanguages = std::ranges::count(rows, Row::Kind::header, &Row::kind) > 1;
    _rows->syncListed(
        rows, &Row::key, [this](const Row& item) { return makeRow(item); },
        [this, severalLanguages](QWidget& widget, const Row& item) {
            fillRow(widget, item, severalLanguages);
        },
        later);
}

// Makes the widget for a row's kind; the texts that depend on the passage are left to fillRow,
// which can run again on the same widget.
QWidget* StudyGuideSection::makeRow(const Row& item) {
    switch (item.kind) {
    case Row::Kind::header:
        return _folds.makeHeader(item.language, item.collapsed, Icon::School, headerAccent,
                                 [this] { rebuildLayout(); });
    case Row::Kind::label:
        // The title is the bundle's to choose; two lines hold any passage's reference.
        return boxed(row(
            {.padding = {16, 4, 16, 0}},
            {new Surface({.color = colors::tertiaryContainer, .radius = 8},
                         row({.padding = {10, 4}},
                             {new Label({.style = type::labelMedium.semiBold(), .maxLines = 2})})),
             spacer()}));
    case Row::Kind::item:
        // The slot holds the place at a fixed height and calls the factory later, so a long list
        // does not make its cards at once.
        return new StepSlot(placeholderHeight, true, [this] { return new StepView(*this, false); });
    case Row::Kind::credit:
        return new CreditLine(studyGuideCredit(_ui), [this] { showStudyGuideLicense(_ui); });
    case Row::Kind::tail:
        // The column makes its own.
        break;
    }
    return nullptr;
}

void StudyGuideSection::fillRow(QWidget& widget, const Row& item, bool severalLanguages) {
    // The static casts rely on makeRow having made the widget for the same kind, so the two
    // switches must change together.
    switch (item.kind) {
    case Row::Kind::header:
        LanguageFolds::updateHeader(static_cast<SectionHeader&>(widget), _ui.l10n().fiaGuides(),
                                    item.language, severalLanguages, item.collapsed);
        break;
    case Row::Kind::label:
        widget.findChild<Label*>()->setText(
            referencePartOfTitle(printableName(_listed.at(item.group)->title)));
        break;
    case Row::Kind::item:
        // The passage is copied into the callback because the slot may run it only when the card
        // is made, by which time the pointer in `_listed` may no longer be valid.
        static_cast<StepSlot&>(widget).fill([pericope = *_listed.at(item.group), step = item.item](
                                                StepView& view) { view.setStep(pericope, step); });
        break;
    case Row::Kind::credit:
        static_cast<CreditLine&>(widget).setText(studyGuideCredit(_ui));
        break;
    case Row::Kind::tail:
        break;
    }
}

} // namespace orvel
