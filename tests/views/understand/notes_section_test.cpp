/*
 * Drives a section of note cards, read aloud on request, together with the steps that turn note
 * groups into cards and the licence notices below them. Cards go in as a list; the section groups
 * them by language, makes widgets as they scroll into view and reports presses through an actions
 * object, which here writes them down as short strings. Whether a card is being read and whether a
 * voice exists are answered by callbacks that look at fixture fields, so a test can change the
 * answers as it goes. The test's speech engine is moved along by hand.
 */
#include "app/app_scope.h"
#include "models/content_text/notes_text_cache.h"
#include "models/notes/otn_records.h"
#include "services/readers/notes/otn_content_service.h"
#include "services/readers/notes/translation_notes_service.h"
#include "services/speech/speech_services.h"
#include "services/understand/notes_languages.h"
#include "support/app/test_app.h"
#include "support/waiting.h"
#include "views/audio_cards/card_buttons.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/controls/section_header.h"
#include "views/kit/input/focus_order.h"
#include "views/kit/layout/scroll_column.h"
#include "views/kit/lists/listing_tail.h"
#include "views/kit/theme/motion.h"
#include "views/speech/speed_chip.h"
#include "views/speech/tts_controls.h"
#include "views/understand/credit_line.h"
#include "views/understand/notes_section.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

NotesCardSpec notes(const QString& language, int verse, const QString& text = {}) {
    // Both places marked %1 are filled by the one call, padded to three digits: verse 5 gives
    // 01001005-01001005. With the language in front this makes the card's key, so two cards of one
    // language and verse would share a key.
    const QString range = u"01001%1-01001%1"_s.arg(verse, 3, 10, QChar(u'0'));
    const QString plain = text.isEmpty() ? u"A note on verse %1."_s.arg(verse) : text;
    return {.reference = {.type = ReferenceKind::otn,
                          .sourceId = language + u':' + range,
                          .label = u"Genesis 1:%1"_s.arg(verse)},
            .title = u"Genesis 1:%1"_s.arg(verse),
            .html = u"<p>"_s + plain + u"</p>"_s,
            .accent = notesAccent(NotesKind::translatorNotes),
            .locale = u"en-US"_s,
            .contentLanguage = language,
            .plainText = plain};
}

class NotesSectionTest : public testing::Test {
protected:
    // Members are built before this body runs, and the actions object comes before the section
    // that refers to it. It can therefore learn of the section only here, and counts cards as
    // closed until then.
    NotesSectionTest() {
        presses.section = section;
        scroll->setFixedHeight(500);
        app.show(scroll);
        section->setConditions(conditions);
    }

    /// Lists `card` alone, opens it, and reads its text aloud up to its second sentence.
    void readToSecondSentence(const NotesCardSpec& card) {
        // The assertions here leave only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        section->setCards({card});
        ASSERT_TRUE(test::waitUntil([&] { return !section->madeCardKeys().isEmpty(); }));
        app->click(*section->findChild<ExpandCollapseButton*>());
        ASSERT_TRUE(test::await(tts().initialize(u"en-US"_s)));
        ASSERT_TRUE(test::await(tts().speak(card.plainText)));
        ASSERT_TRUE(test::waitUntil([&] { return tts().nativeStarted(); }));
        // The engine is moved to the word Two, so the card's second sentence has to begin with it.
        // The index counts from zero, hence 1.
        app.speech.engine->reach(u"Two"_s);
        ASSERT_TRUE(test::waitUntil([&] { return tts().currentSentenceIndex() == 1; }));
    }

    [[nodiscard]] TtsService& tts() const { return app.context().speech.sharedRuntimeInstance(); }

    [[nodiscard]] QStringList headerTitles() const {
        QStringList titles;
        for (auto* header : section->findChildren<SectionHeader*>()) {
            // Visibility is asked relative to the section: a folded child counts as hidden,
            // whatever the state of the window around it.
            if (header->isVisibleTo(section)) {
                titles.append(header->accessibleName());
            }
        }
        return titles;
    }

    [[nodiscard]] bool hasCredit() const {
        const auto credits = section->findChildren<CreditLine*>();
        return std::ranges::any_of(credits,
                                   [&](CreditLine* line) { return line->isVisibleTo(section); });
    }

    template <typename T>
    [[nodiscard]] bool shows() const {
        const auto found = section->findChildren<T*>();
        return std::ranges::any_of(found, [&](T* child) { return child->isVisibleTo(section); });
    }

    test::TestApp app;
    UnderstandConditions conditions{.uiLanguage = u"en"_s};
    bool voices = true;
    QString live;
    /// Notes the presses that the tests look for, with whether the card was open then.
    struct Presses final : NotesSectionActions {
        void toggleReadAloud(const InlineText& text) override {
            // How the card stood is written down at the moment of the press, which lets a test
            // tell opening before reading from opening after it.
            intents.append(u"read %1 %2"_s.arg(text.key).arg(openness(text.key)));
        }
        void readFromSentence(const InlineText& text, int sentence) override {
            intents.append(u"from %1 %2"_s.arg(text.key).arg(sentence));
        }
        void beforeReadAloud() override {}
        QCoro::Task<> cycleSpeechRate() override {
            intents.append(u"speed"_s);
            co_return;
        }
        void changeVoice(std::function<void()> onChosen) override {
            onVoiceChosen = std::move(onChosen);
        }
        void toggleNotesText() override {}
        QCoro::Task<> pauseForCollapse(const QString& key, const QString&) override {
            intents.append(u"pause %1 %2"_s.arg(key).arg(openness(key)));
            co_return;
        }
        void openFocus(const QString&) override {}
        void togglePin(const ReferenceAudio&) override {}

        [[nodiscard]] QString openness(const QString& key) const {
            return section && section->isExpanded(key) ? u"open"_s : u"closed"_s;
        }

        const NotesSection* section = nullptr;
        QStringList intents;
        std::function<void()> onVoiceChosen;
    };

    Presses presses;
    QStringList& intents = presses.intents;
    // The callbacks capture the fixture and read its fields at each call, so a test can change the
    // voices or the reading card after the section is made; the change alone sends the section no
    // notice.
    NotesSection* section = new NotesSection(
        app.context().ui, app.context().speech.sharedRuntimeInstance(), NotesKind::translatorNotes,
        {.readAloud =
             [this](const QString& key, const QString&) {
                 return InlineReadingState{.active = key == live, .playing = key == live};
             },
         .isLiveReadAloud = [this](const QString& key, const QString&) { return key == live; },
         .hasVoice = [this](const QString&) { return voices; }},
        presses);
    ScrollColumn* scroll = new ScrollColumn({}, {section});
};

TEST_F(NotesSectionTest, CardsAreMadeOnlyAsTheyScrollIntoView) {
    QList<NotesCardSpec> cards;
    for (int verse = 1; verse <= 300; ++verse) {
        cards.append(notes(u"eng"_s, verse));
    }
    section->setCards(cards);
    ASSERT_TRUE(test::waitUntil([&] { return !section->madeCardKeys().isEmpty(); }));
    app->settle();
    EXPECT_LT(section->madeCardKeys().size(), 20);
    EXPECT_EQ(section->cardKeys().size(), 300);

    // At the end of what is listed, more is listed, until the last card comes into view.
    const QString last = cards.last().reference.key();
    // The end moves down as more cards are listed, so each poll scrolls again; one jump would stop
    // at the end of the first batch.
    EXPECT_TRUE(test::waitUntil([&] {
        scroll->scrollToEnd();
        return section->madeCardKeys().contains(last);
    }));
    // Reaching the last card must not make those that were jumped over, so the number made stays
    // far below 300.
    EXPECT_LT(section->madeCardKeys().size(), 60);
}

TEST_F(NotesSectionTest, TabGoesDownThroughCardsNotMadeNorListedYet) {
    QList<NotesCardSpec> cards;
    for (int verse = 1; verse <= rowsListedPerTurn * 2 + 5; ++verse) {
        cards.append(notes(u"eng"_s, verse));
    }
    section->setCards(cards);
    ASSERT_TRUE(test::waitUntil([&] { return !section->madeCardKeys().isEmpty(); }));
    focusStops(*section).first()->setFocus(Qt::TabFocusReason);
    const auto depth = [&] {
        const QWidget* focused = QApplication::focusWidget();
        return focused && section->isAncestorOf(focused) ? focused->mapTo(section, QPoint()).y()
                                                         : -1;
    };
    // Down to the credit line below the last card, without a card passed over on the way.
    int steps = 0;
    // Going down, the depth stays or grows. It falls when the focus wraps to the top or leaves the
    // section, where it is -1, and that ends the walk; 2000 steps is a stop for a focus that never
    // comes round.
    for (int last = depth(); steps < 2000; ++steps) {
        app->press(Qt::Key_Tab);
        if (depth() < last) {
            break;
        }
        last = depth();
    }
    EXPECT_TRUE(section->madeCardKeys().contains(cards.last().reference.key()));
    // One stop per card is the least there can be, so fewer steps would mean that a card was
    // passed over. The last check tells a wrap inside the section from a focus that left it.
    EXPECT_GE(steps, cards.size());
    EXPECT_TRUE(QApplication::focusWidget() && section->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(NotesSectionTest, LanguagesKeepTheirOrderAndTheCreditFollowsTheOpenOnes) {
    NotesCardSpec silent = notes(u"eng"_s, 5);
    // Only the plain text is emptied; the markup stays, so it is the text to be read that decides
    // whether a card is listed.
    silent.plainText.clear();
    section->setCards(
        {notes(u"fra"_s, 1), notes(u"eng"_s, 2), notes(u"fra"_s, 3), notes(u"xyz"_s, 4), silent});
    app->settle();
    const QString title = app.l10n().otnNotes();
    // Languages stand in the order in which they first appear, so French leads though the
    // interface is English. A code without a known name is shown as it is.
    EXPECT_EQ(headerTitles(), (QStringList{title + u" · Français"_s, title + u" · English"_s,
                                           title + u" · xyz"_s}));
    EXPECT_EQ(section->cardKeys().size(), 4) << "a group without text has no card";
    EXPECT_TRUE(hasCredit());
    // Clicking each header folds its group, and with no group open the credit goes too; opening
    // just the last brings it back.
    for (auto* header : section->findChildren<SectionHeader*>()) {
        app->click(*header);
    }
    EXPECT_FALSE(hasCredit());
    app->click(*section->findChildren<SectionHeader*>().last());
    EXPECT_TRUE(hasCredit());
}

TEST_F(NotesSectionTest, ListeningOpensTheCardFirstAndFoldingPausesFirst) {
    const NotesCardSpec card = notes(u"eng"_s, 1, u"First sentence. Second sentence."_s);
    const QString key = card.reference.key();
    section->setCards({card});
    ASSERT_TRUE(test::waitUntil([&] { return !section->madeCardKeys().isEmpty(); }));
    app->click(app.l10n().ttsListen());
    EXPECT_EQ(intents, QStringList{u"read %1 open"_s.arg(key)});
    EXPECT_TRUE(section->isExpanded(key));

    intents.clear();
    app->click(*section->findChild<ExpandCollapseButton*>());
    EXPECT_TRUE(test::waitUntil([&] { return !section->isExpanded(key); }));
    // The fold waits for the pause: the entry says open although the card is closed by now.
    EXPECT_EQ(intents, QStringList{u"pause %1 open"_s.arg(key)});
}

TEST_F(NotesSectionTest, TheTextShowsByChoiceOnlyWhileItCanBeHeard) {
    section->setCards({notes(u"eng"_s, 1)});
    ASSERT_TRUE(test::waitUntil([&] { return !section->madeCardKeys().isEmpty(); }));
    app->click(*section->findChild<ExpandCollapseButton*>());
    app->settle();
    EXPECT_TRUE(shows<TtsControls>());
    EXPECT_FALSE(shows<OtnRichContent>());

    conditions.showNotesText = true;
    section->setConditions(conditions);
    EXPECT_TRUE(shows<OtnRichContent>());

    // The wish is withdrawn and the voice is gone as well. The text must show regardless, or the
    // open card would offer nothing to hear or read.
    conditions.showNotesText = false;
    voices = false;
    section->setConditions(conditions);
    section->refreshPlayback();
    EXPECT_TRUE(shows<OtnRichContent>());
}

TEST_F(NotesSectionTest, TheTextsBoxEasesToEachNewHeightOfItsText) {
    conditions.showNotesText = true;
    section->setConditions(conditions);
    NotesCardSpec card = notes(u"eng"_s, 1, u"A short note."_s);
    section->setCards({card});
    ASSERT_TRUE(test::waitUntil([&] { return !section->madeCardKeys().isEmpty(); }));
    app->click(*section->findChild<ExpandCollapseButton*>());
    app->settle();
    // The box that the text scrolls in.
    ScrollColumn* box = nullptr;
    // The walk starts at the text and stops at the nearest ScrollColumn, as the section itself
    // stands in another one further out.
    for (QWidget* up = section->findChild<OtnRichContent*>(); up != nullptr && box == nullptr;
         up = up->parentWidget()) {
        box = qobject_cast<ScrollColumn*>(up);
    }
    ASSERT_NE(box, nullptr);
    const auto fits = [box] {
        // The box is as high as its text needs at this width, up to 220: a text of 90 gives 90 and
        // one of 300 gives 220.
        return box->height() == std::min(box->heightForWidth(box->width()), 220);
    };
    ASSERT_TRUE(test::waitUntil(fits));
    const int shortHeight = box->height();

    setMotionEnabled(*box->window(), true);
    card.plainText = u"It grows. "_s.repeated(30);
    card.html = u"<p>"_s + card.plainText + u"</p>"_s;
    // The reference, and with it the key, is unchanged, so the open card takes the new text and
    // the box pointer found above stays good.
    section->setCards({card});
    settleLayouts();
    EXPECT_LT(box->height(), std::min(box->heightForWidth(box->width()), 220))
        << "the box does not jump to the new height";
    EXPECT_TRUE(test::waitUntil(fits));
    EXPECT_GT(box->height(), shortHeight);
    EXPECT_LE(box->height(), 220);
}

TEST_F(NotesSectionTest, ANewSpeedIsHeardAtOnceOnlyFromTheCardThatReads) {
    const NotesCardSpec card = notes(u"eng"_s, 1, u"One fish. Two fish. Red fish."_s);
    ASSERT_NO_FATAL_FAILURE(readToSecondSentence(card));

    intents.clear();
    // No key is set as live yet, so the speech service reads this card's text but the card does
    // not count as its reader. Only the speed may change.
    app->click(*section->findChild<SpeedChip*>());
    EXPECT_TRUE(test::waitUntil([&] { return intents.size() == 1; }));
    app->settle();
    EXPECT_EQ(intents, QStringList{u"speed"_s}) << "the card does not own the reading";

    live = card.reference.key();
    intents.clear();
    app->click(*section->findChild<SpeedChip*>());
    EXPECT_TRUE(test::waitUntil([&] { return intents.size() == 2; }));
    // Once the card owns the reading, the new speed is followed by a restart from sentence 1,
    // counted from zero, which is Two fish.
    EXPECT_EQ(intents, (QStringList{u"speed"_s, u"from %1 1"_s.arg(live)}));
    test::await(tts().stop());
}

TEST_F(NotesSectionTest, ANewVoiceIsHeardOnceItIsChosen) {
    const NotesCardSpec card = notes(u"eng"_s, 1, u"One fish. Two fish. Red fish."_s);
    conditions.hasVoices = true;
    section->setConditions(conditions);
    ASSERT_NO_FATAL_FAILURE(readToSecondSentence(card));

    live = card.reference.key();
    intents.clear();
    app->click(app.l10n().ttsChangeVoice());
    // The list of voices is open from the press until the kept callback runs, so the restart must
    // come from the callback and not from the press.
    ASSERT_TRUE(presses.onVoiceChosen);
    app->settle();
    EXPECT_TRUE(intents.isEmpty()) << "nothing is read again while the list is open";
    presses.onVoiceChosen();
    EXPECT_EQ(intents, QStringList{u"from %1 1"_s.arg(live)});
    test::await(tts().stop());
}

TEST_F(NotesSectionTest, AFocusCardIsOpenWithoutAFold) {
    const NotesCardSpec card = notes(u"eng"_s, 1);
    section->setCards({card});
    QWidget* focus = section->createFocusCard(card.reference.key());
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(section->createFocusCard(u"otn:eng:nothing"_s), nullptr);
    app.show(focus);
    live = card.reference.key();
    section->refreshPlayback();
    app->settle();
    // The focus form is always open, and has no fold.
    EXPECT_TRUE(focus->findChild<TtsControls*>()->isVisibleTo(focus));
    EXPECT_FALSE(focus->findChild<ExpandCollapseButton*>()->isVisibleTo(focus));
}

TEST(NotesTexts, TheInterfaceLanguageGivesTheContentLanguage) {
    // Traditional and simplified Chinese part ways on the script in the locale. Arabic and Hausa
    // have no content language of their own here and fall back to English.
    const std::pair<QString, QString> cases[] = {{u"en"_s, u"eng"_s},      {u"es"_s, u"spa"_s},
                                                 {u"zh_Hant"_s, u"zht"_s}, {u"zh"_s, u"zhs"_s},
                                                 {u"ar"_s, u"eng"_s},      {u"ha"_s, u"eng"_s}};
    for (const auto& [locale, language] : cases) {
        EXPECT_EQ(uiContentLanguage(locale), language) << locale.toStdString();
    }
}

TEST(NotesTexts, AGroupBecomesACardWhoseKeyIsItsReference) {
    NotesTextCache texts;
    const OtnNoteGroup group{.reference = u"01001001-01001003"_s,
                             .language = u"eng"_s,
                             .label = u"Genesis 1:1–3"_s,
                             .combinedHtml = u"<p>In the <b>beginning</b>.</p>"_s};
    const NotesCardSpec spec = notesCardSpec(group, texts);
    EXPECT_EQ(spec.reference.key(), u"otn:eng:01001001-01001003"_s);
    EXPECT_EQ(spec.plainText, u"In the beginning."_s);
    EXPECT_EQ(spec.reference.speakableText, spec.plainText);
    EXPECT_TRUE(spec.reference.dropOriginalScripts);
    EXPECT_EQ(texts.size(), 1U);

    // Installed content is written elsewhere: no override turns its title around.
    OtnNoteGroup odd = group;
    odd.label = u"\u202Esiseneg\u202C 1:1–3"_s;
    EXPECT_EQ(notesCardSpec(odd, texts).title, u"siseneg 1:1–3"_s);

    // Nor does a label of megabytes reach the card's header whole, which would measure all of it.
    odd.label = u"Genesis "_s.repeated(400'000);
    const QString title = notesCardSpec(odd, texts).title;
    EXPECT_TRUE(title.startsWith(u"Genesis Genesis"_s));
    EXPECT_LT(title.size(), 1'000);
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST(NotesLanguages, TheReadersFollowTheInterfaceLanguageAndTheTextsStartAfresh) {
    test::TestApp app;
    OtnContentService& translatorNotes = app.context().content.translatorNotes;
    TranslationNotesService& translationNotes = app.context().content.translationNotes;
    NotesTextCache cache;
    // The readers start in English.
    std::ignore = test::await(ensureNotesServiceLanguages(translatorNotes, translationNotes, cache,
                                                          u"en"_s, std::nullopt));
    // A scope is opened and one text put in, so that its clearing by the change of language can be
    // seen.
    cache.beginScope({.indexReference = u"01001001-01001005"_s, .uiLanguage = u"en"_s});
    std::ignore = cache.notesPlainText(u"<p>Kept.</p>"_s);
    ASSERT_EQ(cache.size(), 1U);

    // True reports that a language changed. Only the translation notes go over to Spanish; the
    // translator notes stay in English, and the text kept for the old language is dropped.
    EXPECT_TRUE(test::await(ensureNotesServiceLanguages(translatorNotes, translationNotes, cache,
                                                        u"es"_s, u"01001001-01001005"_s)));
    EXPECT_EQ(translationNotes.language(), u"spa"_s);
    EXPECT_EQ(translatorNotes.language(), u"eng"_s);
    EXPECT_EQ(cache.size(), 0U);

    std::ignore = cache.notesPlainText(u"<p>Kept.</p>"_s);
    // Asked again for the language already set, the call reports no change and must leave the
    // cache alone, or each call would throw away its texts.
    EXPECT_FALSE(test::await(ensureNotesServiceLanguages(translatorNotes, translationNotes, cache,
                                                         u"es"_s, u"01001001-01001005"_s)));
    EXPECT_EQ(cache.size(), 1U);
}

} // namespace
} // namespace orvel

namespace orvel {
namespace {

TEST(NotesLicences, EachKindOpensItsNoticeInTheInterfaceLanguage) {
    // Arabic sets the sheet's title apart from the English name of the work, so a notice that
    // mixed them up would not pass.
    test::TestApp app{{.language = u"ar"_s}};
    struct Ignored final : NotesSectionActions {
        void toggleReadAloud(const InlineText&) override {}
        void readFromSentence(const InlineText&, int) override {}
        void beforeReadAloud() override {}
        QCoro::Task<> cycleSpeechRate() override { co_return; }
        void changeVoice(std::function<void()>) override {}
        void toggleNotesText() override {}
        QCoro::Task<> pauseForCollapse(const QString&, const QString&) override { co_return; }
        void openFocus(const QString&) override {}
        void togglePin(const ReferenceAudio&) override {}
    } ignored;
    const auto opened = [&](NotesKind kind) {
        auto* section =
            new NotesSection(app.context().ui, app.context().speech.sharedRuntimeInstance(), kind,
                             {.hasVoice = [](const QString&) { return true; }}, ignored);
        app.show(new ScrollColumn({}, {section}));
        section->setCards({notes(u"eng"_s, 1)});
        app->settle();
        app->click(*section->findChild<CreditLine*>());
        app->settle();
        return app->visibleTexts();
    };
    const auto startingWith = [](const QStringList& texts, const QString& start) {
        return std::ranges::any_of(texts, [&](const QString& text) {
            return text.startsWith(start) && text.contains(u"CC BY-SA 4.0"_s);
        });
    };

    // The work is named in English whatever the interface language; the sheet's title is not.
    const QStringList translatorNotes = opened(NotesKind::translatorNotes);
    EXPECT_TRUE(translatorNotes.contains(app.l10n().otnLicenseTitle()));
    EXPECT_TRUE(startingWith(translatorNotes, AppLocalizations().otnLicenseTitle() + u'\n'));
    // The first notice is closed before the second section is opened, or its texts would still be
    // among the visible ones.
    app->goBack();

    const QStringList translationNotes = opened(NotesKind::translationNotes);
    EXPECT_TRUE(translationNotes.contains(app.l10n().translationNotesLicenseTitle()));
    // The notice of this kind opens with the holder's line, with no title of the work above it.
    EXPECT_TRUE(startingWith(translationNotes, u"© 2022"_s));
}

} // namespace
} // namespace orvel
