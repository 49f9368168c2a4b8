// The brief's page: reading it aloud, its translation into the interface language, and its hints.

#include "app/main_window.h"
#include "l10n/display_text.h"
#include "screens/brief/brief_rigs.h"
#include "services/playback/playback_coordinator.h"
#include "services/speech/tts_service.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "utils/promise.h"
#include "views/kit/controls/label.h"
#include "views/kit/layout/scroll_column.h"
#include "views/speech/auto_scroll_into_view.h"
#include "views/speech/sentence_text.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::firstBrief;
using test::makeAssistUsable;
using test::ScriptedInterviewer;

/// The brief in the words that its page reads aloud.
const QString firstBriefSpoken =
    u"Team and stakeholders\n\nElders\n\nAudience\n\nVillage readers\n\nTranslation approach\n\n"
    "Meaning first\n\nKey terms\n\ngrace\nfaith"_s;

class BriefReadingTest : public testing::Test {
protected:
    void SetUp() override {
        app.state().assist().finalizeBriefVersion(firstBrief);
        BriefViewScreen::push(app.context().brief);
        ASSERT_TRUE(app->waitFor(app.l10n().ttsListen()));
    }

    void clickOn(const QString& word) const {
        for (SentenceText* text : app->all<SentenceText>()) {
            if (const auto at = text->accessibleName().indexOf(word); at >= 0) {
                app->click(*text, text->characterRect(int(at)).center());
                return;
            }
        }
        ADD_FAILURE() << "Not shown: " << word.toStdString();
    }

    [[nodiscard]] QString highlighted() const {
        QString text;
        for (const SentenceText* view : app->all<SentenceText>()) {
            for (const SentenceSpan& span : view->spans()) {
                text += span.background.isValid() ? span.text : QString();
            }
        }
        return text;
    }

    test::TestApp app;
    TtsService& tts = app.context().brief.tts;
    PlaybackCoordinator& coordinator = app.context().brief.playback;
    const QStringList& spoken = app.speech.speech.spoken;
};

TEST_F(BriefReadingTest, ThePlayButtonStopsAtASentenceAndCarriesOnFromIt) {
    EXPECT_TRUE(app->shows(u"Village readers"_s));
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return tts.nativeStarted(); }));
    EXPECT_EQ(spoken, QStringList{firstBriefSpoken});
    EXPECT_TRUE(coordinator.isOwner(u"briefView"_s));

    app.speech.engine->reach(u"Village"_s);
    app->click(app.l10n().ttsPause());
    ASSERT_TRUE(test::waitUntil([&] { return !tts.isActive(); }));
    // Stopped, but the page keeps its turn, so that play goes on where it stopped.
    EXPECT_TRUE(coordinator.isOwner(u"briefView"_s));
    EXPECT_TRUE(test::waitUntil([&] { return highlighted() == u"Village readers"; }))
        << highlighted().toStdString();
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 2 && tts.isPlaying(); }));
    EXPECT_TRUE(spoken[1].startsWith(u"Village readers\n\nTranslation approach"_s)) << spoken[1];

    app->click(app.l10n().ttsSpeechSpeed());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 3; }));
    EXPECT_EQ(spoken[2], spoken[1]);
    EXPECT_EQ(app.state().settings().ttsSpeechRate(), 1.25);
    EXPECT_EQ(tts.speechRate(), 1.25);

    app->click(app.l10n().ttsRestart());
    ASSERT_TRUE(test::waitUntil([&] { return spoken.size() == 4; }));
    EXPECT_EQ(spoken[3], firstBriefSpoken);
}

TEST_F(BriefReadingTest, ASentenceTapReadsFromItAndLeavingStopsTheReading) {
    clickOn(u"Meaning"_s);
    ASSERT_TRUE(test::waitUntil([&] { return tts.nativeStarted(); }));
    EXPECT_EQ(spoken, QStringList{firstBriefSpoken.mid(firstBriefSpoken.indexOf(u"Meaning"))});

    app->click(app.l10n().hideText());
    EXPECT_TRUE(app->waitForGone(u"Village readers"_s));
    EXPECT_TRUE(tts.isPlaying());
    app->click(app.l10n().showText());
    EXPECT_TRUE(app->waitFor(u"Village readers"_s));

    coordinator.activate(u"take"_s);
    EXPECT_TRUE(test::waitUntil([&] { return !tts.isActive(); }));
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return tts.isPlaying(); }));
    app->goBack();
    EXPECT_TRUE(test::waitUntil([&] { return !tts.isActive(); }));
    EXPECT_FALSE(coordinator.activeOwnerId());
}

// Drawing a long brief's text is what the page spends its time on, so a look at the version
// history, which changes nothing, leaves the text as it was drawn.
TEST_F(BriefReadingTest, TheTextIsNotDrawnAgainAfterALookAtTheHistory) {
    const QList<SentenceText*> drawn = app->all<SentenceText>();
    ASSERT_FALSE(drawn.isEmpty());
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefVersionHistoryButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefVersionLabel(1)));
    app->goBack();
    ASSERT_TRUE(app->waitFor(u"Village readers"_s));
    app->settle();
    EXPECT_EQ(app->all<SentenceText>(), drawn);
}

// Pausing marks the sentence where the reading stopped in the text that is shown, rather than
// making a long text anew.
TEST_F(BriefReadingTest, PausingMarksTheSentenceInTheTextThatIsShown) {
    QList<QPointer<SentenceText>> drawn;
    for (SentenceText* text : app->all<SentenceText>()) {
        drawn.append(text);
    }
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return tts.nativeStarted(); }));
    app.speech.engine->reach(u"Village"_s);
    app->click(app.l10n().ttsPause());
    ASSERT_TRUE(test::waitUntil([&] { return highlighted() == u"Village readers"; }))
        << highlighted().toStdString();
    app->settle();
    EXPECT_TRUE(std::ranges::none_of(drawn, [](const auto& text) { return text.isNull(); }));
}

// A brief far longer than a screen is marked and laid out apart from the window's thread, and its
// sentences then read from where they are tapped as in a short one.
TEST(BriefView, ALongBriefReadsFromTheSentenceTapped) {
    test::TestApp app;
    QString approach;
    for (int n = 0; approach.size() < 150'000; ++n) {
        approach += u"The elders read sentence %1 aloud. "_s.arg(n);
    }
    TranslationBrief brief = firstBrief;
    brief.translationPhilosophy = approach;
    app.state().assist().finalizeBriefVersion(brief);
    BriefViewScreen::push(app.context().brief);
    const QString word = u"sentence 3 "_s;
    SentenceText* shown = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (SentenceText* text : app->all<SentenceText>()) {
            const bool tappable = std::ranges::any_of(
                text->spans(), [](const SentenceSpan& span) { return bool(span.onTap); });
            if (text->accessibleName().contains(word) && text->isLaidOut() && tappable) {
                shown = text;
            }
        }
        return shown != nullptr;
    }));
    const int at = static_cast<int>(shown->laidOutText().indexOf(word));
    app->click(*shown, shown->characterRect(at).center());
    const QStringList& spoken = app.speech.speech.spoken;
    ASSERT_TRUE(test::waitUntil([&] { return !spoken.isEmpty(); }));
    EXPECT_TRUE(spoken.first().startsWith(u"The elders read sentence 3 aloud. The elders"_s))
        << spoken.first().first(80).toStdString();

    // Reading on, far into the paragraph, keeps the sentence being read in view.
    const QString far = u"sentence 2000 "_s;
    app.speech.engine->reach(far);
    const auto inView = [&] {
        const QRect character = shown->characterRect(int(shown->laidOutText().indexOf(far)));
        const QWidget* viewport = scrollColumnAround(*shown)->viewport();
        const QRect seen(viewport->mapToGlobal(QPoint()), viewport->size());
        return character.isValid() && seen.contains(shown->mapToGlobal(character.center()));
    };
    EXPECT_TRUE(test::waitUntil(inView));

    // And it is selected and copied whole.
    QGuiApplication::clipboard()->clear();
    app->press(Qt::Key_A, Qt::ControlModifier);
    app->press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(approach.trimmed()));
}

// A long brief's text is made on a worker; a brief saved meanwhile is the one that shows.
TEST(BriefView, ABriefSavedWhileALongOneIsMadeIsTheOneShown) {
    test::TestApp app;
    TranslationBrief brief = firstBrief;
    for (int n = 0; n < 5'000; ++n) {
        brief.keyTerms.append(u"long term %1"_s.arg(n));
    }
    app.state().assist().finalizeBriefVersion(brief);
    BriefViewScreen::push(app.context().brief);
    ASSERT_TRUE(app->waitFor(app.l10n().ttsListen()));
    app.state().assist().finalizeBriefVersion(test::secondBrief());
    const auto showsTerm = [&](const QString& term) {
        return std::ranges::any_of(app->all<SentenceText>(), [&](const SentenceText* text) {
            return text->accessibleName().contains(term);
        });
    };
    ASSERT_TRUE(test::waitUntil([&] { return showsTerm(u"Young readers"_s); }));
    app->settle();
    EXPECT_FALSE(showsTerm(u"long term"_s));
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return !app.speech.speech.spoken.isEmpty(); }));
    EXPECT_FALSE(app.speech.speech.spoken.first().contains(u"long term"_s));
}

// A brief is the team's own words: what looks like markup in them is shown as it was written,
// never taken as markup or left out.
TEST(BriefView, ShowsMarkupInTheTeamsWordsAsWritten) {
    test::TestApp app;
    TranslationBrief brief = firstBrief;
    brief.targetAudience = u"Readers <b>young</b> & old <script>alert(1)</script>"_s;
    brief.keyTerms = {u"x < y, y > z"_s};
    app.state().assist().finalizeBriefVersion(brief);
    BriefViewScreen::push(app.context().brief);
    ASSERT_TRUE(app->waitFor(app.l10n().ttsListen()));
    QStringList shown;
    for (const SentenceText* text : app->all<SentenceText>()) {
        shown.append(text->accessibleName());
    }
    EXPECT_TRUE(shown.contains(brief.targetAudience)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(u"x < y, y > z"_s)) << shown.join(u'|').toStdString();
}

/// The assistant's translations of the brief, answered when the test says so.
struct ScriptedTranslator {
    struct Request {
        TranslationBrief brief;
        QString language;
    };

    QList<Request> requests;
    Promise<TranslationBrief> answer;

    QCoro::Task<TranslationBrief> translate(TranslationBrief brief, QString language) {
        requests.append({std::move(brief), std::move(language)});
        co_return co_await answer.task();
    }

    [[nodiscard]] BriefContext offeredIn(test::TestApp& app) {
        makeAssistUsable(app);
        BriefContext context = app.context().brief;
        context.backendConfigured = true;
        context.translate = [this](TranslationBrief brief, QString language) {
            return translate(std::move(brief), std::move(language));
        };
        return context;
    }
};

const TranslationBrief frenchBrief = {.targetAudience = u"Lecteurs du village"_s,
                                      .translationPhilosophy = u"Le sens d'abord"_s,
                                      .completenessScore = 40};

/// The brief is written while the interface speaks French, which then turns to English; its page
/// is then opened with `assistant` to translate it.
BriefContext offerFrenchBriefInEnglish(test::TestApp& app, ScriptedTranslator& assistant) {
    app.state().settings().setUiLanguage(u"fr"_s);
    app.state().assist().finalizeBriefVersion(frenchBrief);
    app.state().settings().setUiLanguage(u"en"_s);
    return assistant.offeredIn(app);
}

class BriefTranslation : public testing::Test {
protected:
    test::TestApp app;
    ScriptedTranslator assistant;
    BriefContext context = offerFrenchBriefInEnglish(app, assistant);
};

// In a narrow window the offer to translate wraps, not a word of the note beside it.
TEST_F(BriefTranslation, ANarrowNoteKeepsItsWordsWholeBesideTheOffer) {
    app.state().settings().setUiLanguage(u"pt"_s);
    app->resize(360, 560);
    BriefViewScreen::push(context);
    const QString note = app.l10n().briefWrittenInLanguage(contentLanguageEndonym(u"fr"_s));
    ASSERT_TRUE(app->waitFor(note));
    const auto& shown = dynamic_cast<const Label&>(app->find(note));
    const QFontMetricsF metrics(shown.textStyle().font());
    EXPECT_GE(shown.width(), metrics.horizontalAdvance(u"Français"_s));
}

TEST_F(BriefTranslation, IsShownWhileTheBriefIsUnchangedAndOfferedAgainAfterAChange) {
    BriefViewScreen::push(context);
    const QString french = contentLanguageEndonym(u"fr"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().briefWrittenInLanguage(french)));
    EXPECT_TRUE(app->shows(u"Lecteurs du village"_s));
    EXPECT_FALSE(
        test::alertsShown(app.window()).contains(app.l10n().briefWrittenInLanguage(french)));

    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    ASSERT_TRUE(app->waitForGone(app.l10n().briefTranslateToLanguage(u"English"_s)));
    EXPECT_TRUE(test::alertsShown(app.window()).contains(app.l10n().assistGenerating()))
        << "a reader hears that the translation runs";
    ASSERT_EQ(assistant.requests.size(), 1);
    EXPECT_EQ(assistant.requests[0].brief, frenchBrief);
    EXPECT_EQ(assistant.requests[0].language, u"en");
    TranslationBrief english = frenchBrief;
    english.targetAudience = u"Village readers"_s;
    english.translationPhilosophy = u"Meaning first"_s;
    assistant.answer.resolve(english);
    ASSERT_TRUE(app->waitFor(app.l10n().briefTranslatedFromLanguage(french)));
    EXPECT_TRUE(
        test::alertsShown(app.window()).contains(app.l10n().briefTranslatedFromLanguage(french)));
    EXPECT_TRUE(app->shows(u"Village readers"_s));
    EXPECT_FALSE(app->shows(u"Lecteurs du village"_s));
    EXPECT_EQ(app.state().assist().briefTranslationForCurrentLanguage(), english);

    TranslationBrief amended = frenchBrief;
    amended.styleRegister = u"Parlé"_s;
    app.state().settings().setUiLanguage(u"fr"_s);
    app.state().assist().finalizeBriefVersion(amended);
    app.state().settings().setUiLanguage(u"en"_s);
    ASSERT_TRUE(app->waitFor(app.l10n().briefTranslateToLanguage(u"English"_s)));
    EXPECT_TRUE(app->shows(u"Lecteurs du village"_s));
    EXPECT_FALSE(app->shows(u"Village readers"_s));
}

TEST_F(BriefTranslation, AFailureOffersARetryAndALateAnswerIsDropped) {
    BriefViewScreen::push(context);
    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    assistant.answer.reject(std::runtime_error("unreachable"));
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    EXPECT_TRUE(test::alertsShown(app.window()).contains(app.l10n().assistError()));
    EXPECT_FALSE(app.state().assist().briefTranslationForCurrentLanguage());

    assistant.answer = {};
    app->click(app.l10n().retryButton());
    ASSERT_TRUE(app->waitForGone(app.l10n().retryButton()));
    app->goBack();
    app->settle();
    assistant.answer.resolve(frenchBrief);
    app->settle();
    EXPECT_EQ(assistant.requests.size(), 2);
    EXPECT_FALSE(app.state().assist().briefTranslationForCurrentLanguage());

    app.network.setKinds({ConnectionKind::none});
    BriefViewScreen::push(context);
    ASSERT_TRUE(app->waitFor(app.l10n().briefWrittenInLanguage(contentLanguageEndonym(u"fr"_s))));
    EXPECT_FALSE(app->shows(app.l10n().briefTranslateToLanguage(u"English"_s)));
}

// The translation takes the place of the words being read: the reading of the words that went
// stops, rather than go on under the new ones with its marks on sentences they do not hold.
TEST_F(BriefTranslation, StopsReadingTheWordsThatATranslationReplaces) {
    BriefViewScreen::push(context);
    app->click(app.l10n().ttsListen());
    ASSERT_TRUE(test::waitUntil([&] { return context.tts.nativeStarted(); }));
    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    TranslationBrief english = frenchBrief;
    english.targetAudience = u"Village readers"_s;
    assistant.answer.resolve(english);
    ASSERT_TRUE(
        app->waitFor(app.l10n().briefTranslatedFromLanguage(contentLanguageEndonym(u"fr"_s))));
    EXPECT_TRUE(test::waitUntil([&] { return !context.tts.isActive(); }));
    EXPECT_FALSE(context.playback.isOwner(u"briefView"_s));
    EXPECT_TRUE(app->waitFor(app.l10n().ttsListen()));
}

// Deleting the brief takes its translations with it: one that comes afterwards would put the
// brief's words back into the project.
TEST_F(BriefTranslation, AnAnswerThatComesAfterTheBriefWasDeletedIsDropped) {
    BriefViewScreen::push(context);
    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    ASSERT_TRUE(app->waitForGone(app.l10n().briefTranslateToLanguage(u"English"_s)));
    app->click(app.l10n().moreActions());
    app->click(app.l10n().briefDeleteButton());
    app->click(app.l10n().briefDeleteButton());
    ASSERT_TRUE(app->waitFor(app.l10n().briefEmptyState()));

    TranslationBrief english = frenchBrief;
    english.targetAudience = u"Village readers"_s;
    assistant.answer.resolve(english);
    app->settle();
    EXPECT_TRUE(app.state().projects().activeProject()->briefTranslations.isEmpty());
    EXPECT_TRUE(app->shows(app.l10n().briefEmptyState()));
}

// An answer that holds none of the brief would stand in for all of it: the page would say that
// it shows the brief translated, and show nothing.
TEST_F(BriefTranslation, AnAnswerWithNothingInItIsAFailure) {
    BriefViewScreen::push(context);
    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    assistant.answer.resolve(TranslationBrief{.stakeholders = {u" "_s}, .completenessScore = 40});
    ASSERT_TRUE(app->waitFor(app.l10n().assistError()));
    EXPECT_TRUE(app->shows(app.l10n().retryButton()));
    EXPECT_TRUE(app->shows(u"Lecteurs du village"_s));
    EXPECT_FALSE(app.state().assist().briefTranslationForCurrentLanguage());
}

// The translate button makes way for a ring while the assistant works, and the ring for "Retry".
TEST_F(BriefTranslation, TheKeyboardWaitsOnThePageWhileItTranslatesAndGoesOnToTheRetry) {
    BriefViewScreen::push(context);
    const AppLocalizations& l10n = app.l10n();
    app->find(l10n.briefTranslateToLanguage(u"English"_s)).setFocus(Qt::TabFocusReason);
    app->press(Qt::Key_Space);
    ASSERT_TRUE(app->waitForGone(l10n.briefTranslateToLanguage(u"English"_s)));
    app->settle();
    const QWidget* waiting = QApplication::focusWidget();
    EXPECT_EQ(waiting, &app->find<BriefViewScreen>())
        << (waiting ? waiting->metaObject()->className() : "nothing");

    assistant.answer.reject(std::runtime_error("unreachable"));
    ASSERT_TRUE(app->waitFor(l10n.retryButton()));
    EXPECT_TRUE(test::waitUntil(
        [&] { return QApplication::focusWidget() == &app->find(l10n.retryButton()); }));
}

TEST_F(BriefTranslation, WithoutAnAssistantSaysSoAndShowsNoNoticeForItsOwnLanguage) {
    context.translate = {};
    BriefViewScreen::push(context);
    app->click(app.l10n().briefTranslateToLanguage(u"English"_s));
    EXPECT_TRUE(app->waitFor(app.l10n().assistUnavailable()));

    app->goBack();
    app.state().assist().finalizeBriefVersion(firstBrief);
    BriefViewScreen::push(context);
    ASSERT_TRUE(app->waitFor(u"Version 2 · 67% complete"_s));
    EXPECT_FALSE(app->shows(app.l10n().briefTranslateToLanguage(u"English"_s)));
    EXPECT_FALSE(app->shows(app.l10n().briefWrittenInLanguage(u"English"_s)));
}

/// The page of the French brief, which is under sixty percent complete, shown with an interviewer
/// at hand.
struct FrenchBriefPage {
    FrenchBriefPage() {
        app.state().assist().finalizeBriefVersion(frenchBrief);
        BriefViewScreen::push(context);
    }

    test::TestApp app;
    ScriptedInterviewer assistant;
    // Pages keep their context until the window that holds them goes.
    const BriefContext context = assistant.offeredIn(app);
};

// The page is drawn again as the connection comes and goes; the keyboard stays on the control
// that it was on, rather than go back to the start of the page.
TEST(BriefView, KeepsTheKeyboardInPlaceWhenItIsDrawnAgain) {
    FrenchBriefPage page;
    test::TestApp& app = page.app;
    ASSERT_TRUE(app->waitFor(app.l10n().briefAmendButton()));
    app->find(app.l10n().briefAmendButton()).setFocus(Qt::TabFocusReason);

    app.network.setKinds({ConnectionKind::none});
    ASSERT_TRUE(app->waitFor(app.l10n().briefSharpenOfflineHint()));
    EXPECT_TRUE(test::waitUntil(
        [&] { return QApplication::focusWidget() == &app->find(app.l10n().briefAmendButton()); }));
}

TEST(BriefView, InvitesDetailBelowSixtyPercentAndOffersAmendingOffline) {
    FrenchBriefPage page;
    test::TestApp& app = page.app;
    ASSERT_TRUE(app->waitFor(app.l10n().briefSharpenHint()));
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));

    app.network.setKinds({ConnectionKind::none});
    ASSERT_TRUE(app->waitFor(app.l10n().briefSharpenOfflineHint()));
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));
    app.state().assist().finalizeBriefVersion(firstBrief);
    EXPECT_TRUE(app->waitForGone(app.l10n().briefSharpenOfflineHint()));
    EXPECT_TRUE(app->shows(app.l10n().briefAmendButton()));
    EXPECT_TRUE(page.assistant.requests.isEmpty());
}

} // namespace
} // namespace orvel
