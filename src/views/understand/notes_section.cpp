/*
 * Builds the column of notes cards for one passage and keeps it current. Specs enter through
 * setCards; listRows orders them into rows by language, and rebuildLayout syncs those rows into a
 * keyed column whose slots make their cards later. Which cards are open is kept in the section by
 * key, not in the cards, so a card in the column and a focus card work from the same set. Taps
 * leave a card through the shared actions object, and their effects return as new conditions, a
 * change of the speech service or a direct refresh, on which a card derives its whole look again.
 */
#include "views/understand/notes_section.h"

#include "l10n/display_text.h"
#include "models/content_text/notes_text_cache.h"
#include "models/notes/otn_records.h"
#include "models/notes/translation_note_records.h"
#include "models/spoken_text/sentences.h"
#include "services/speech/speech_locales.h"
#include "services/speech/tts_service.h"
#include "services/understand/content_licenses.h"
#include "services/understand/passage_content.h"
#include "utils/async.h"
#include "utils/literals.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/controls/accessibility.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/input/focus_handing.h"
#include "views/kit/layout/elevated_card.h"
#include "views/kit/layout/fitting_scroll_column.h"
#include "views/kit/layout/flex_layout.h"
#include "views/kit/lists/keyed_column.h"
#include "views/kit/lists/listing_tail.h"
#include "views/speech/tts_controls.h"
#include "views/understand/credit_line.h"

namespace orvel {
namespace {

// The cap on the text's box of a card on the tab; a focus card passes 0 in its place.
constexpr int textHeightLimit = 220;
/// How long the text's box takes to follow a change of the text's height.
constexpr std::chrono::milliseconds textResize{180};
/// What a card that has not been made yet stands in for: a closed card with a two-line title.
constexpr int placeholderHeight = 72;
// Compared with "more than": 12 new rows are still added in sight, 13 are not.
constexpr int manyNewRows = 12;
constexpr int headerHeight = 44;

// A setting of nothing but blanks counts as empty, which sectionTitle relies on to leave out the
// prefix.
QString setting(const char* value) {
    return QString::fromUtf8(value).trimmed();
}

// Serves both group types, which share the fields read here. The kind decides only the accent.
template <typename Group>
NotesCardSpec specOf(const Group& group, NotesKind kind, NotesTextCache& texts) {
    // When this comes out empty the group gets no card, since setCards drops such specs.
    const QString plain =
        texts.notesPlainText(group.combinedHtml, {.contentLanguage = group.language});
    return {.reference = notesReference(group, texts),
            // Installed content is written elsewhere: no override in it turns its words around,
            // and a label of megabytes would be measured whole by the card's header.
            .title = plainName(group.label),
            .html = group.combinedHtml,
            .accent = notesAccent(kind),
            .locale = ttsLocaleForContentLanguage(group.language),
            .contentLanguage = group.language,
            .plainText = plain};
}

QString creditOf(const AppLocalizations& l10n, NotesKind kind) {
    return kind == NotesKind::translatorNotes ? l10n.otnAttribution()
                                              : l10n.translationNotesAttribution();
}

// The texts are looked up at the tap, so the sheet opens in the language chosen by then.
void showLicenseOf(const Ui& ui, NotesKind kind) {
    const bool translator = kind == NotesKind::translatorNotes;
    showLicenseSheet(ui, {.title = translator ? ui.l10n().otnLicenseTitle()
                                              : ui.l10n().translationNotesLicenseTitle(),
                          .icon = Icon::StickyNote2,
                          .accent = notesAccent(kind),
                          .notice = translator ? translatorNotesLicenseNotice()
                                               : translationNotesLicenseNotice()});
}

} // namespace

using Row = LanguageRow;

NotesCardSpec notesCardSpec(const OtnNoteGroup& group, NotesTextCache& texts) {
    return specOf(group, NotesKind::translatorNotes, texts);
}

NotesCardSpec notesCardSpec(const TranslationNoteGroup& group, NotesTextCache& texts) {
    return specOf(group, NotesKind::translationNotes, texts);
}

QColor notesAccent(NotesKind kind) {
    return kind == NotesKind::translatorNotes ? colors::pink : colors::brown;
}

// The locale must match a key exactly: "zh_Hant" gives "zht", while "pt" or "es_MX" has no entry
// and gives "eng".
QString uiContentLanguage(const QString& uiLocale) {
    static const QHash<QString, QString> languages{
        {u"en"_s, u"eng"_s}, {u"es"_s, u"spa"_s}, {u"fr"_s, u"fra"_s},     {u"hi"_s, u"hin"_s},
        {u"lo"_s, u"lao"_s}, {u"zh"_s, u"zhs"_s}, {u"zh_Hant"_s, u"zht"_s}};
    return languages.value(uiLocale, u"eng"_s);
}

/// One group of notes as a card: its header with the pin, the badge, the title and the listen,
/// focus and fold buttons; when open, the read-aloud bar and the formatted notes.
class NotesSection::Card : public ElevatedCard {
public:
    // The base starts with an empty column because the parts are members, which exist only after
    // the base is constructed; the body below fills it. The callbacks read _spec when they run, so
    // the card is of use only once setSpec has been called.
    Card(NotesSection& section, bool focused)
        : ElevatedCard(column({})),
          _section(section),
          _focused(focused),
          _pin(new ReferencePin([this] { _section._actions.togglePin(_spec.reference); })),
          _badge(new StepBadge(Icon::StickyNote2, colors::pink)),
          _title(new Label({.style = type::bodyLarge.bold(), .maxLines = 2})),
          _play(new AudioButton({.icon = Icon::Campaign, .onPressed = [this] { listen(); }})),
          _listen(new IconButton({.icon = Icon::Campaign, .onTap = [this] { listen(); }})),
          _immersive(new OpenImmersiveButton(
              [this] { _section._actions.openFocus(_spec.reference.key()); })),
          _expand(new ExpandCollapseButton([this] { toggleExpanded(); })),
          _controls(new TtsControls(section._ui, section._tts, {})),
          _textScroll(new FittingScrollColumn(
              {.limit = focused ? 0 : textHeightLimit, .duration = textResize})) {
        // Named by its title, as the other study cards' headers are, so that a reader tells its
        // pin and buttons from those of the notes beside it.
        makeGroup(*this);
        // The whole header folds and unfolds the card, in addition to the fold button inside it.
        auto* header = new Tappable(
            {.decoration = {.radius = 12},
             .onTap =
                 [this] {
                     if (!_focused) {
                         toggleExpanded();
                     }
                 }},
            row({.padding = {12, 8}, .spacing = 4},
                {_pin, _badge, gap(4), expanded(_title), _play, _listen, _immersive, _expand}));
        // The focus form cannot fold, so its header as a whole is no target; the buttons in it
        // still are.
        header->setInteractive(!focused);
        // The column given to the base is taken to be the first item of the card's layout. The
        // cast is unchecked, so a change in how ElevatedCard nests its content has to be followed
        // here.
        auto& body = static_cast<FlexLayout&>(*layout()->itemAt(0)->layout());
        body.add(header);
        body.add(padded({12, 0, 12, 0}, _controls));
        // In the focus form the text takes the height that the header and controls leave; on the
        // tab it keeps its own height up to the limit.
        body.add(focused ? expanded(padded({16, 0, 16, 12}, _textScroll))
                         : FlexItem(padded({16, 0, 16, 12}, _textScroll)));
        section._ui.onLanguage(
            this, [this](const AppLocalizations& l10n) { _listen->setTooltip(l10n.ttsListen()); });
    }

    [[nodiscard]] const QString& key() const { return _key; }

    // Runs again on the same card whenever the section refills its slot, so it must not assume a
    // fresh card. The key is set before the refresh, which looks up the fold and the reading by
    // it.
    void setSpec(const NotesCardSpec& spec) {
        _spec = spec;
        _key = spec.reference.key();
        refresh();
    }

    void refresh() {
        // Listening turns its button into the pause of what it reads, in the header or in the
        // controls that it opens, and back once that ends.
        QWidget* pause = _controls->playPause();
        // The parts are refreshed inside this call because hiding a focused button is what would
        // lose the focus. Each pair names the button that may vanish and the one that takes over
        // from it.
        handFocusOn([this] { refreshParts(); },
                    {{_listen, _play}, {_listen, pause}, {_play, _listen}, {pause, _listen}});
    }

private:
    // Derives what shows from the fold, the reading state and whether a voice exists. A closed
    // card with text shows the listen button; once its reading is active the play button replaces
    // it; when the card opens both hide and the controls take over.
    void refreshParts() {
        const NotesSection& section = _section;
        const CardPlaybackLookups& lookups = section._lookups;
        const QString& text = _spec.plainText;
        // A focus card is open whatever the set says and never writes to it, so the fold of the
        // card on the tab stays as it was.
        const bool expanded = _focused || section._expanded.contains(_key);
        // The lookups are optional: without one, the card looks idle, not live, or without a
        // voice.
        const InlineReadingState view =
            lookups.readAloud ? lookups.readAloud(_key, text) : InlineReadingState();
        const bool live = lookups.isLiveReadAloud && lookups.isLiveReadAloud(_key, text);
        const bool audioPossible = lookups.hasVoice && lookups.hasVoice(_spec.locale);
        // The choice to hide the text counts only where the notes can be heard. With no voice for
        // the locale the text shows even when showNotesText is false, or the open card would offer
        // nothing.
        const bool textShown =
            expanded && !text.isEmpty() && (!audioPossible || section._conditions.showNotesText);

        _pin->setPinned(section._conditions.isPinned(_spec.reference));
        _badge->setAccent(_spec.accent);
        _badge->setActive(view.active);
        // The title keeps to the side of its badge, as on every card, whatever its script.
        _title->setText(_spec.title);
        setAccessibleName(_spec.title);
        _play->setIdleLook(_spec.accent, Icon::Campaign);
        // A paused reading is passed as not playing, so the two flags are never both true.
        _play->setPlayback(view.playing && !view.paused, view.paused);
        _listen->setColor(_spec.accent);
        setShown(*_play, !expanded && view.active);
        setShown(*_listen, !expanded && !text.isEmpty() && !view.active);
        setShown(*_immersive, expanded && !_focused);
        setShown(*_expand, !_focused);
        _expand->setExpanded(expanded);
        setElevation(view.active ? raisedElevation : restingElevation);

        setShown(*_controls, expanded);
        // Closed cards skip this work; their controls catch up in the refresh that opens them.
        if (expanded) {
            refreshControls(live, audioPossible);
        }
        // This must come before setShown, which changes the answer. Asking relative to the card,
        // rather than the screen, keeps a card on a hidden tab from counting as newly opened.
        if (textShown && !_textScroll->isVisibleTo(this)) {
            // The text opens downwards from the header.
            _textScroll->close();
        }
        setShown(*_textScroll, textShown);
        // A focus card whose text is hidden gives up the free height, as nothing in it would fill
        // the space.
        setTakesFreeHeight(*this, _focused && textShown);
        if (textShown) {
            // The content has to be in place before fit(), which sizes the box to it.
            refreshText();
            _textScroll->fit();
        }
    }

    // Built anew for each action, so a reading starts with the text of the latest spec.
    [[nodiscard]] InlineText cardText() const {
        return {.key = _key, .text = _spec.plainText, .locale = _spec.locale};
    }

    void toggleExpanded() { _section.toggleExpanded(_key, _spec.plainText); }

    /// Opens the card first, then plays or pauses its reading.
    void listen() {
        // Only ever opens: a second press pauses the reading but leaves the card open. The refresh
        // brings up the controls, so their pause button can take the focus from the listen button
        // before the reading starts.
        if (!_focused && !_section._expanded.contains(_key)) {
            _section._expanded.insert(_key);
            refresh();
        }
        _section._actions.toggleReadAloud(cardText());
    }

    // Sentences count from 0, which is what the restart button passes.
    void readFrom(int sentence) { _section._actions.readFromSentence(cardText(), sentence); }

    // The state is set on each refresh, the callbacks only when a different set of buttons is due.
    // They read _spec when they run, so a new spec alone does not call for new ones.
    void refreshControls(bool live, bool audioPossible) {
        const NotesSection& section = _section;
        _controls->setState({.text = _spec.plainText,
                             .locale = _spec.locale,
                             .color = _spec.accent,
                             .speechRate = section._conditions.ttsSpeechRate,
                             .textVisible = section._conditions.showNotesText,
                             .icon = Icon::Campaign,
                             .isOwner = live,
                             .allowSpeedWhilePlaying = true});
        // The voice button shows only while there is a voice to pick and a way to pick it.
        const bool voices = section._conditions.hasVoices;
        // The stored shape is empty at first and so differs from any pair, which makes the first
        // call set the actions. Going from (true, true) to (true, false) keeps the voice button
        // and drops the text toggle.
        const auto shape = std::pair(voices, audioPossible);
        if (_controlsShape == shape) {
            return;
        }
        _controlsShape = shape;
        // The lambdas capture this reference by reference, which binds them to the actions object
        // and not to the local name, so they stay valid after this call for as long as that object
        // lives.
        NotesSectionActions& on = _section._actions;
        _controls->setActions(
            {.onCycleSpeed = [this] { launch(cycleSpeed()); },
             .onRestart = [this] { readFrom(0); },
             .onBeforePlay = [&on] { on.beforeReadAloud(); },
             .onTogglePlayPause = [this, &on] { on.toggleReadAloud(cardText()); },
             .onChangeVoice = shape.first ? Callback([this] { changeVoice(); }) : Callback(),
             .onToggleText =
                 audioPossible ? Callback([&on] { on.toggleNotesText(); }) : Callback()});
    }

    // Makes the rich text when it first shows and keeps it from then on. Refreshes come with each
    // change of the reading, so the options are handed over again only when the html differs from
    // what was last given.
    void refreshText() {
        const QString spoken = _spec.plainText;
        OtnRichContentOptions options{
            .html = _spec.html,
            .onBlockTap =
                [this](const QString& block) {
                    // A blank block has no words to find a sentence by, so a tap on it does
                    // nothing.
                    if (!block.trimmed().isEmpty()) {
                        readFrom(sentenceIndexForBlockText(_spec.plainText, block));
                    }
                },
            .spokenText = spoken,
            .onSentenceTap = [this](int sentence) { readFrom(sentence); },
            .textDirection = contentTextDirection(_spec.contentLanguage),
            .dropOriginalScripts = true,
            .contentLanguage = _spec.contentLanguage,
            .links = _section._links};
        if (_rich == nullptr) {
            _rich = new OtnRichContent(_section._ui, _section._tts, std::move(options));
            _textScroll->content().add(_rich);
            _richHtml = _spec.html;
        } else if (_richHtml != _spec.html) {
            _rich->setOptions(std::move(options));
            _richHtml = _spec.html;
        }
        _textScroll->setLayoutDirection(contentTextDirection(_spec.contentLanguage));
    }

    // Waits for the change of rate to end, so that the restarted reading uses the new one.
    QCoro::Task<> cycleSpeed() {
        co_await guarded(this, _section._actions.cycleSpeechRate());
        reSpeakIfLive();
    }

    // The callback may come after the card is gone; the guarded pointer then turns it into
    // nothing.
    void changeVoice() {
        _section._actions.changeVoice([self = QPointer(this)] {
            if (self) {
                self->reSpeakIfLive();
            }
        });
    }

    /// A new speed or voice is heard at once: the reading starts again from its sentence.
    void reSpeakIfLive() {
        // Restarts only a reading of this very card while its section is visible. A change made on
        // a card that is not being read leaves the other reading alone.
        const TtsService& tts = _section._tts;
        const auto& live = _section._lookups.isLiveReadAloud;
        if (_section.isVisible() && tts.isPlaying() && live && live(_key, _spec.plainText)) {
            // A negative index, such as -1, becomes 0 and starts from the first sentence.
            readFrom(std::max(0, tts.currentSentenceIndex()));
        }
    }

    // Must outlive the card. That needs care with focus cards, which the section creates but does
    // not own.
    NotesSection& _section;
    // Fixed for the card's life: the two forms are separate widgets, never one turned into the
    // other.
    bool _focused;
    NotesCardSpec _spec;
    // Taken from the spec's reference; setSpec is the one place that changes either.
    QString _key;
    ReferencePin* _pin;
    StepBadge* _badge;
    Label* _title;
    AudioButton* _play;
    IconButton* _listen;
    OpenImmersiveButton* _immersive;
    ExpandCollapseButton* _expand;
    TtsControls* _controls;
    /// On the tab the text's box follows the height of its text; the focus view shows it whole.
    FittingScrollColumn* _textScroll;
    // Null until the text first shows, so a card that stays closed never pays for formatting its
    // notes.
    OtnRichContent* _rich = nullptr;
    // The html that _rich was last given, which may lag behind the spec while the text is hidden.
    QString _richHtml;
    // Whether there are voices and whether audio is possible, as of the last setActions; empty
    // before the first.
    std::optional<std::pair<bool, bool>> _controlsShape;
};

// The speech service and the actions are held by reference and must outlive the section.
NotesSection::NotesSection(const Ui& ui, TtsService& tts, NotesKind kind,
                           CardPlaybackLookups lookups, NotesSectionActions& actions,
                           NotesLinks links, QWidget* parent)
    : QWidget(parent),
      _ui(ui),
      _tts(tts),
      _kind(kind),
      _lookups(std::move(lookups)),
      _actions(actions),
      _links(std::move(links)),
      _rows(new KeyedColumn({.spacing = 4})),
      _speechRefresher(ui, this, [this] { refreshPlayback(); }) {
    setLayout(column({_rows}));
    _speechRefresher.on(&tts, &TtsService::changed);
    // A playback refresh would not do here: header titles and the credit carry translated words,
    // which only refilling the rows replaces.
    ui.onLanguage(this, [this](const AppLocalizations&) { rebuildLayout(); });
}

NotesSection::~NotesSection() = default;

// One key in common with the listed rows makes it the same passage. An empty list has none and so
// counts as another, which resets the number of listed rows. The set of open cards is not cleared,
// so a card whose key returns is open again.
void NotesSection::setCards(const QList<NotesCardSpec>& cards) {
    // Another passage starts at the top; the same one keeps what it has listed.
    const bool another = std::ranges::none_of(cards, [this](const NotesCardSpec& card) {
        return _rows->rowFor(card.reference.key()) != nullptr;
    });
    if (another) {
        _listedRows = rowsListedPerTurn;
    }
    _cards.clear();
    for (const NotesCardSpec& card : cards) {
        if (!card.plainText.isEmpty()) {
            _cards.append(card);
        }
    }
    rebuildLayout();
}

// The exchange stores the new conditions and compares the old ones, so setting equal conditions
// refreshes nothing.
void NotesSection::setConditions(const UnderstandConditions& conditions) {
    if (std::exchange(_conditions, conditions) != conditions) {
        refreshPlayback();
    }
}

void NotesSection::refreshPlayback() {
    for (const QString& key : _rows->keys()) {
        // Headers, credit and tail fail the cast, and a slot whose card is not made has no widget.
        // Such a card needs no refresh, since setSpec brings it up to date when it is made.
        if (auto* slot = dynamic_cast<Slot*>(_rows->rowFor(key)); slot && slot->widget()) {
            slot->widget()->refresh();
        }
    }
    // Focus cards are destroyed by their owner, so the dead ones are dropped first and the loop
    // can use each pointer unchecked.
    _focusCards.removeIf([](const QPointer<Card>& card) { return card.isNull(); });
    for (const auto& card : std::as_const(_focusCards)) {
        card->refresh();
    }
}

// Searches the specs and not the rows, so it also finds a card that is folded away or has not
// scrolled into view.
QWidget* NotesSection::createFocusCard(const QString& key) {
    const auto spec = std::ranges::find(
        _cards, key, [](const NotesCardSpec& card) { return card.reference.key(); });
    if (spec == _cards.end()) {
        return nullptr;
    }
    // Made without a parent: the caller takes it over, and the section keeps only a guarded
    // pointer for refreshes.
    auto* card = new Card(*this, true);
    card->setSpec(*spec);
    _focusCards.append(card);
    return card;
}

QStringList NotesSection::cardKeys() const {
    QStringList keys;
    for (const NotesCardSpec& card : _cards) {
        keys.append(card.reference.key());
    }
    return keys;
}

QStringList NotesSection::madeCardKeys() const {
    QStringList keys;
    for (const QString& key : _rows->keys()) {
        if (auto* slot = dynamic_cast<Slot*>(_rows->rowFor(key)); slot && slot->widget()) {
            keys.append(key);
        }
    }
    return keys;
}

// With the initials "AB" the title is "AB", a space and the type's name; without them it is the
// name alone, with no leading space.
QString NotesSection::sectionTitle() const {
    const AppLocalizations& l10n = _ui.l10n();
    if (_kind == NotesKind::translationNotes) {
        const QString initials = setting(ORVEL_TRANSLATION_NOTES_INITIALS);
        return initials.isEmpty() ? l10n.translationNotesType()
                                  : initials + u' ' + l10n.translationNotesType();
    }
    const QString publisher = setting(ORVEL_NOTES_SHORT_NAME);
    return publisher.isEmpty() ? l10n.otnNotes() : publisher + u' ' + l10n.otnNotes();
}

// Opening takes effect at once, while folding first waits for the reading to pause.
void NotesSection::toggleExpanded(const QString& key, const QString& text) {
    if (_expanded.contains(key)) {
        launch(collapse(key, text));
        return;
    }
    _expanded.insert(key);
    refreshPlayback();
}

// Key and text are taken by value because the coroutine can run on after the caller's references
// are gone. The key leaves the set only after the pause, so the card stays open meanwhile, and
// another tap in that time starts a second collapse instead of reopening it.
QCoro::Task<> NotesSection::collapse(QString key, QString text) {
    co_await guarded(this, _actions.pauseForCollapse(key, text));
    _expanded.remove(key);
    refreshPlayback();
}

QList<LanguageRow> NotesSection::listRows() const {
    // Cards in eng, spa, eng give the languages eng, spa: the third card joins the first under one
    // header, in the order of the specs.
    const QStringList languages =
        languagesInFirstAppearance(_cards, &NotesCardSpec::contentLanguage);
    QList<Row> rows = _folds.rows(languages, [this](const QString& language, QList<Row>& rows) {
        for (const NotesCardSpec& card : std::as_const(_cards)) {
            if (card.contentLanguage == language) {
                rows.append({.kind = Row::Kind::item, .key = card.reference.key()});
            }
        }
    });
    // Rows cut off here have no widgets to measure, so their heights are estimates: 72 for a card,
    // 44 for any other row.
    endInTail(rows, _listedRows, [](const Row& item) {
        return item.kind == Row::Kind::item ? placeholderHeight : headerHeight;
    });
    return rows;
}

// Brings the column in line with the specs, the folds and the number of listed rows. Rows are
// matched by key, so a widget whose key remains is refilled and not made again.
void NotesSection::rebuildLayout(bool mayHide) {
    const QList<Row> rows = listRows();
    // Counted over all cards and not over the listed rows, so the headers do not change as more
    // rows are listed.
    const bool severalLanguages =
        languagesInFirstAppearance(_cards, &NotesCardSpec::contentLanguage).size() > 1;
    // Rows that are added while the column shows lay it out one by one; many new ones, as for a
    // new passage, are added out of sight and laid out once. Few keep the focus where it is.
    const auto added = std::ranges::count_if(
        rows, [this](const Row& item) { return _rows->rowFor(item.key) == nullptr; });
    // A column that is not visible is left as it is, so the show() at the end undoes only a hide()
    // made here.
    const bool outOfSight = mayHide && added > manyNewRows && _rows->isVisible();
    if (outOfSight) {
        _rows->hide();
    }
    // The pointers lead into _cards and hold only for this call, during which the list must not
    // change.
    QHash<QString, const NotesCardSpec*> specs;
    specs.reserve(_cards.size());
    for (const NotesCardSpec& card : std::as_const(_cards)) {
        specs.insert(card.reference.key(), &card);
    }
    const QString title = sectionTitle();
    _rows->sync(
        rows, &Row::key, [this](const Row& item) { return makeRow(item); },
        [&](QWidget& widget, const Row& item) {
            if (item.kind == Row::Kind::item) {
                // The lookup cannot miss, as the keys of card rows come from _cards. The spec is
                // copied into the function because a slot may keep it until its card is made, long
                // after this map is gone.
                static_cast<Slot&>(widget).fill(
                    [spec = *specs.value(item.key)](Card& card) { card.setSpec(spec); });
            } else {
                fillRow(widget, item, title, severalLanguages);
            }
        });
    if (outOfSight) {
        _rows->show();
    }
}

QWidget* NotesSection::makeRow(const Row& item) {
    switch (item.kind) {
    case Row::Kind::header:
        return _folds.makeHeader(item.language, item.collapsed, Icon::StickyNote2,
                                 notesAccent(_kind), [this] { rebuildLayout(); });
    case Row::Kind::item:
        // Holds the height of a closed card until the slot makes the real one.
        return new Slot(placeholderHeight, true, [this] { return new Card(*this, false); });
    case Row::Kind::credit:
        return new CreditLine(creditOf(_ui.l10n(), _kind), [this] { showLicenseOf(_ui, _kind); });
    case Row::Kind::tail:
        // Listing more of the same list passes false, so the column is not hidden under the user
        // who scrolls it, however many rows are added.
        return new ListingTail([this](bool all) {
            _listedRows = rowsListedAfter(_listedRows, all);
            rebuildLayout(false);
        });
    case Row::Kind::label:
        break;
    }
    return nullptr;
}

/// Every row but a card, which is filled from its spec.
void NotesSection::fillRow(QWidget& widget, const Row& item, const QString& title,
                           bool severalLanguages) {
    // The casts are unchecked: each kind must get the type that makeRow creates for it.
    switch (item.kind) {
    case Row::Kind::header:
        LanguageFolds::updateHeader(static_cast<SectionHeader&>(widget), title, item.language,
                                    severalLanguages, item.collapsed);
        break;
    case Row::Kind::item:
        break;
    case Row::Kind::credit:
        // Set again on each rebuild, since after a change of language the row is kept and only its
        // words are new.
        static_cast<CreditLine&>(widget).setText(creditOf(_ui.l10n(), _kind));
        break;
    case Row::Kind::tail:
        static_cast<ListingTail&>(widget).setStandIn(item.height);
        break;
    case Row::Kind::label:
        break;
    }
}

} // namespace orvel
