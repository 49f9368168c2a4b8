#include "app/app_scope.h"
#include "support/app/test_app.h"
#include "support/ui/accessible_controls.h"
#include "support/ui/test_window.h"
#include "support/ui/text_line.h"
#include "utils/clock.h"
#include "utils/text.h"
#include "views/audio_cards/audio_controls.h"
#include "views/audio_cards/audio_progress.h"
#include "views/audio_cards/card_buttons.h"
#include "views/audio_cards/transport_buttons.h"
#include "views/kit/controls/label.h"
#include "views/kit/controls/pills.h"
#include "views/kit/layout/adaptive_control_row.h"
#include "views/reference_cards/card_header.h"
#include "views/reference_cards/copyright_sheet.h"
#include "views/reference_cards/scripture_card.h"
#include "views/reference_cards/shown_buttons.h"
#include "views/reference_cards/step_card.h"
#include "views/reference_cards/step_download_ring.h"
#include "views/reference_cards/translation_badge.h"

#include "support/waiting.h"
#include "views/speech/no_voice_button.h"

#include <QAccessible>
#include <QApplication>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// True when at least one T at any depth under the card would show if the card itself were shown.
// isVisibleTo also counts a child as hidden when a parent between it and the card is hidden. A
// card with no T at all gives false, so a negative check covers both a hidden control and one that
// was not built.
template <typename T>
bool shows(const QWidget& card) {
    const auto children = card.findChildren<T*>();
    return std::ranges::any_of(children, [&](T* child) { return child->isVisibleTo(&card); });
}

// The first case has rights alone and yields them unchanged. In the second the leading "Plain
// Bible, " is dropped from the rights, the source follows on the next line, and the licence comes
// after a blank line. In the third there are no rights and no source, so the licence's URL stands
// alone, without the licence's name.
TEST(CopyrightNotice, NamesTheRightsTheAddressAndTheLicence) {
    const struct {
        BibleTranslationInfo info;
        QString notice;
    } cases[] = {
        {{.name = u"Plain Bible"_s, .rightsNotice = u"© 2020 Plain Press"_s},
         u"© 2020 Plain Press"_s},
        {{.name = u"Plain Bible"_s,
          .license = u"CC BY 4.0"_s,
          .rightsNotice = u"Plain Bible, © 2020 Plain Press"_s,
          .source = u"https://plain.example"_s},
         u"© 2020 Plain Press\nhttps://plain.example\n\nCC BY 4.0"_s},
        {{.license = u"CC BY 4.0"_s, .licenseUrl = u"https://cc.example/by"_s},
         u"https://cc.example/by"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.info.copyrightNotice(), c.notice) << c.info.rightsNotice.toStdString();
    }
}

// Installed content may hold a rights text of megabytes: the notice keeps its start, and the
// address and licence still follow it.
TEST(CopyrightNotice, CutsARightsTextOfMegabytesAndKeepsTheAddressAndLicence) {
    // One repeat is 14 characters, so the rights text holds 5.6 million. The limit of 5,000 below
    // applies to the whole notice, with the address and the licence counted in.
    const BibleTranslationInfo info{.license = u"CC BY 4.0"_s,
                                    .rightsNotice = u"© Plain Press\n"_s.repeated(400'000),
                                    .source = u"https://plain.example"_s};
    const QString notice = info.copyrightNotice();
    EXPECT_LT(notice.size(), 5'000);
    // Two repeats in a row show that the line break inside the rights text is kept, not just its
    // first line.
    EXPECT_TRUE(notice.startsWith(u"© Plain Press\n© Plain Press"_s));
    EXPECT_TRUE(notice.endsWith(u"\nhttps://plain.example\n\nCC BY 4.0"_s))
        << notice.right(80).toStdString();
}

TEST(CopyrightSheet, SaysWhatEachKindOfLicenceAllows) {
    test::TestApp app;
    const EndUserTermsContext& terms = app.context().contentTerms;
    const AppLocalizations& l10n = app.l10n();
    // The value " appOnly " has a space on each side, so the restriction must be recognised with
    // its padding. An empty restriction must show neither the app-only text nor the reference-only
    // text.
    const struct {
        QString restriction;
        bool appOnly;
        bool referenceOnly;
    } cases[] = {{{}, false, false}, {u" appOnly "_s, true, false}, {u"nc"_s, false, true}};
    for (const auto& c : cases) {
        showCopyrightSheet(terms, {.name = u"Some Bible"_s, .usageRestriction = c.restriction});
        // The sheet has to be up before the checks below, since a text that is expected to be
        // absent would also be absent before the sheet opens.
        EXPECT_TRUE(app->waitFor(u"Some Bible"_s));
        EXPECT_EQ(app->shows(l10n.licenseAppOnlyTitle()), c.appOnly) << c.restriction.toStdString();
        EXPECT_EQ(app->shows(u"endUserTermsReread"_s), c.appOnly);
        EXPECT_EQ(app->shows(l10n.licenseReferenceOnlyTitle()), c.referenceOnly);
        EXPECT_EQ(app->shows(l10n.licenseNonCommercialNote()), c.referenceOnly);
        // Every case uses the same name, so the old sheet must be gone before the next one opens.
        // Otherwise the next waitFor would be met by the sheet of the case before, and the checks
        // would read the wrong licence.
        app->goBack();
        ASSERT_TRUE(app->waitForGone(u"Some Bible"_s));
    }
}

// The rights text is stored as the translation's publisher wrote it; a mark of direction that it
// leaves open must not turn the address and the licence that the sheet writes below it around.
// The translation's name comes from installed content: no override in it turns the title around.
TEST(CopyrightSheet, NamesTheTranslationWithoutItsOverrides) {
    test::TestApp app;
    // U+202E forces the text after it to run right to left, so "elbib emos" would be drawn as
    // "some bible". The expected title is the stored letters in their stored order.
    showCopyrightSheet(app.context().contentTerms, {.name = u"\u202Eelbib emos"_s});
    ASSERT_TRUE(app->waitFor(u"elbib emos"_s));
    const auto labels = app->all<Label>();
    // The whole label text is compared, so a title that still carried the invisible override would
    // not match.
    EXPECT_NE(std::ranges::find(labels, u"elbib emos"_s, &Label::text), labels.end());
}

TEST(CopyrightSheet, KeepsAMarkOfDirectionInTheRightsToItsOwnLine) {
    test::TestApp app;
    showCopyrightSheet(app.context().contentTerms, {.name = u"Some Bible"_s,
                                                    .license = u"CC BY 4.0"_s,
                                                    .rightsNotice = u"\u202E© 2020 Plain Press"_s,
                                                    .source = u"https://plain.example"_s});
    ASSERT_TRUE(app->waitFor(u"Some Bible"_s));
    const auto labels = app->all<Label>();
    // The label is found by its address, which stands in the same text as the rights and the
    // licence. The open override and the lines it might affect are therefore laid out together
    // below.
    const auto notice = std::ranges::find_if(
        labels, [](const Label* label) { return label->text().contains(u"plain.example"_s); });
    ASSERT_NE(notice, labels.end());

    // QTextLayout breaks lines at a line separator and not at a newline. The replacement is one
    // character for one, so positions found in the text also hold in the layout.
    QString text = (*notice)->text();
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, (*notice)->font());
    layout.beginLayout();
    // The width of 10,000 is far more than these lines need, so a line ends at a separator and not
    // by wrapping. Lines may be created only between beginLayout and endLayout.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(10000);
    }
    layout.endLayout();
    for (const QString& shown : {u"https"_s, u"CC BY"_s}) {
        // In left-to-right order a later position lies further right. For "CC BY" the check
        // compares the first C with the B three places on; under an override that leaked from the
        // rights line, the B would lie to the left.
        const int at = static_cast<int>(text.indexOf(shown));
        const QTextLine line = layout.lineForTextPosition(at);
        EXPECT_LT(line.cursorToX(at), line.cursorToX(at + 3)) << shown.toStdString();
    }
}

// googletest builds a new fixture for each test, so each one starts with its own window and clock,
// and no card is carried over from another test.
class Cards : public testing::Test {
protected:
    test::TestWindow w;
    SystemClock clock;
};

TEST_F(Cards, ABadgeWithoutAnActionDoesNotReact) {
    // With no onTap the badge starts disabled. Giving the same badge a handler afterwards must
    // enable it, which the single counted click proves.
    auto& badge = w.show(new TranslationBadge({.badgeText = u"BSB"_s}));
    EXPECT_FALSE(badge.isEnabled());
    int taps = 0;
    badge.setOnTapped([&] { ++taps; });
    w.click(badge);
    EXPECT_EQ(taps, 1);
}

TEST_F(Cards, ABadgeTellsAReaderWhichTranslationItNamesAndWhatItOpens) {
    auto& badge = w.show(new TranslationBadge({.badgeText = u"WIDEST"_s, .onTap = [] {}}));
    w.settle();
    // The same accessibility node is read before and after the text changes, so the name has to
    // follow the badge and not be fixed when the node is first asked for.
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&badge);
    EXPECT_EQ(node->text(QAccessible::Name), u"WIDEST"_s);
    EXPECT_EQ(node->text(QAccessible::Description), w.l10n().copyrightInfoTooltip());
    badge.setBadgeText(u"BSB"_s);
    EXPECT_EQ(node->text(QAccessible::Name), u"BSB"_s);
}

// Installed content names its translation at any length: a long name is cut short in the badge,
// and the passage and the controls keep their place in a narrow card.
TEST_F(Cards, ABadgeOfAnyLengthLeavesTheHeaderItsPassageAndControls) {
    // The name is 52 letters without a space, so it cannot be wrapped at a word and has to be cut
    // to fit a card 360 pixels wide.
    const QString name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"_s.repeated(2);
    auto& card = w.show(new ScriptureCard(w.ui(), clock, [](const BibleTranslationInfo&) {}));
    card.setFixedWidth(360);
    card.setContent({.passage = {.reference = u"Mark 1:1–8"_s, .text = u"1 The start."_s},
                     .translationInfo = BibleTranslationInfo{.abbreviation = name}});
    card.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    card.setState({.duration = 5s});
    w.settle();
    // Maps the control's top left corner into the card's coordinates and requires its whole
    // rectangle to lie within the card. A control that is pushed partly over the edge fails, and
    // so does a hidden one.
    const auto inside = [&](const QWidget* control) {
        return control->isVisibleTo(&card) &&
               card.rect().contains(QRect(control->mapTo(&card, QPoint()), control->size()));
    };
    EXPECT_TRUE(inside(card.findChild<ExpandCollapseButton*>()));
    EXPECT_TRUE(inside(card.findChild<AudioButton*>()));
    const auto labels = card.findChildren<Label*>();
    // The card may add invisible direction marks to a reference, so they are removed before the
    // comparison.
    const auto reference = std::ranges::find_if(labels, [](const Label* label) {
        return withoutDirectionalFormatting(label->text()) == u"Mark 1:1–8"_s;
    });
    ASSERT_NE(reference, labels.end());
    EXPECT_TRUE(inside(*reference));
    // Being inside the card is not enough, as a label squeezed to almost no width would pass that
    // check too.
    EXPECT_GE((*reference)->width(), 72);
    auto* badge = card.findChild<TranslationBadge*>();
    EXPECT_TRUE(inside(badge));
    // The shortening is for the eye: a screen reader still gets all 52 letters.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(badge)->text(QAccessible::Name), name);

    // Nor does an override in the name turn it around.
    card.setContent({.passage = {.reference = u"Mark 1:1–8"_s, .text = u"1 The start."_s},
                     .translationInfo = BibleTranslationInfo{.abbreviation = u"\u202EBSB"_s}});
    w.settle();
    // This badge pointer was found before the second setContent, so the check also needs the card
    // to update its badge in place and not build another.
    EXPECT_EQ(badge->accessibleName(), u"BSB"_s);
}

// An installed translation names its books in its own script: after a name in Arabic, the dash of
// a range would take the line's direction and "1:1–45" read "45–1:1".
TEST_F(Cards, APassagesRangeKeepsItsOrderAfterARightToLeftBookName) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = {.reference = u"\u0645\u0631\u0642\u0633 1:1–45"_s,
                                 .text = u"1 The start."_s}});
    w.settle();
    const auto labels = card.findChildren<Label*>();
    const auto reference = std::ranges::find_if(
        labels, [](const Label* label) { return label->text().contains(u"45"_s); });
    ASSERT_NE(reference, labels.end());
    // The positions are looked up in the label's own text, marks included, because those marks
    // shift the indexes and decide the order being measured.
    const QString shown = (*reference)->text();
    // Measured within the range: where it meets the name, a cursor has two places.
    EXPECT_LT(test::cursorXOnLine(shown, shown.indexOf(u"1:1"_s) + 1, Qt::RightToLeft),
              test::cursorXOnLine(shown, shown.indexOf(u"45"_s), Qt::RightToLeft))
        << shown.toStdString();
    // The order may be kept by adding invisible marks, but the visible characters must stay
    // exactly those of the reference.
    EXPECT_EQ(withoutDirectionalFormatting(shown), u"\u0645\u0631\u0642\u0633 1:1–45"_s);
}

TEST_F(Cards, TheExpandButtonTellsAReaderWhetherTheCardIsOpen) {
    auto& card = w.show(new StepCard(w.ui()));
    card.setContent({.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s}});
    card.setActions({.onToggleExpanded = [] {}});
    // Going from closed to open and back checks both changes, so a state that is set on opening
    // but not cleared on closing is caught.
    for (const bool open : {false, true, false}) {
        card.setState({.isExpanded = open});
        w.settle();
        const QAccessible::State state =
            QAccessible::queryAccessibleInterface(card.findChild<ExpandCollapseButton*>())->state();
        // Expanded and collapsed are two separate accessibility flags, and exactly one of them
        // must be set at any time.
        EXPECT_EQ(state.expanded, open);
        EXPECT_EQ(state.collapsed, !open);
    }
}

// A card opens, and is pinned, with a double click as with a click, not shut again at once.
TEST_F(Cards, ADoubleClickPressesACardsExpandAndPinButtonsOnce) {
    // Both buttons add to one counter, the first by 1 and the second by 10, so the sum tells which
    // one ran. One press each gives 11; a double click that counted twice would give 12 for the
    // expand button or 21 for the pin.
    int toggles = 0;
    auto* expand = new ExpandCollapseButton([&toggles] { ++toggles; });
    auto* pin = new ReferencePin([&toggles] { toggles += 10; });
    w.show(boxed(row({expand, pin})));
    w.doubleClick(*expand);
    w.doubleClick(*pin);
    EXPECT_EQ(toggles, 11);
    // Two separate clicks must still count as two, taking 11 to 13, so whatever holds back the
    // second half of a double click must not swallow ordinary presses.
    w.click(*expand);
    w.click(*expand);
    EXPECT_EQ(toggles, 13);
}

// Indexes 0 and 5 are tested as the ends of the range that has its own looks. The neighbours -1
// and 6 fall outside it and must give the grey circle, not read past a table.
TEST_F(Cards, AStepTakesItsLookFromItsPlaceInTheGuide) {
    const struct {
        int index;
        QColor color;
        Icon icon;
    } cases[] = {{-1, colors::grey, Icon::Circle},
                 {0, colors::blue, Icon::Hearing},
                 {5, colors::blue, Icon::RecordVoiceOver},
                 {6, colors::grey, Icon::Circle}};
    for (const auto& c : cases) {
        EXPECT_EQ(StepCard::stepColorForIndex(c.index), c.color) << c.index;
        EXPECT_EQ(StepCard::stepIconForIndex(c.index), c.icon) << c.index;
    }
}

// The title keeps its own direction, but not at the far side of the header from its badge.
TEST_F(Cards, AStepsTitleStandsBesideItsBadgeInEveryInterfaceLanguage) {
    // Each interface language is paired with a title of each direction, so a title that follows
    // its own direction to the wrong side shows up in the two mixed cases.
    const struct {
        const char16_t* language;
        const char16_t* title;
        Qt::LayoutDirection direction;
    } cases[] = {{u"en", u"Listen", Qt::LeftToRight},
                 {u"ar", u"Listen", Qt::LeftToRight},
                 {u"en", u"\u0627\u0633\u062A\u0645\u0639", Qt::RightToLeft},
                 {u"ar", u"\u0627\u0633\u062A\u0645\u0639", Qt::RightToLeft}};
    for (const auto& c : cases) {
        w.localization.setLanguage(QString::fromUtf16(c.language));
        auto& card = w.show(new StepCard(w.ui()));
        card.setContent({.step = {.title = QString::fromUtf16(c.title)},
                         .stepIndex = 0,
                         .textDirection = c.direction});
        // The card is made wide so that a title drawn at the wrong end of its label would leave a
        // gap much larger than the limit.
        card.resize(600, card.sizeHint().height());
        w.settle();
        const QString title = QString::fromUtf16(c.title);
        const auto labels = card.findChildren<Label*>();
        const auto found =
            std::ranges::find_if(labels, [&](Label* l) { return l->text() == title; });
        ASSERT_NE(found, labels.end());
        // The label's rectangle does not tell where in it the letters stand, so the label is drawn
        // to an image and its dark pixels are searched for the leftmost and rightmost ink.
        const QImage image = (*found)->grab().toImage();
        // If no dark pixel is found, these starting values make the gap the full image width on
        // either side, so a blank label fails instead of passing with a gap of zero.
        int first = image.width();
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y).lightness() < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        // The side comes from the interface language, not from the title. In an image 200 pixels
        // wide whose last ink is at x = 195, the gap at the right is 200 - 1 - 195 = 4.
        const bool atRight = w.l10n().layoutDirection() == Qt::RightToLeft;
        const int gap = atRight ? image.width() - 1 - last : first;
        EXPECT_LT(gap, 8) << QString::fromUtf16(c.language).toStdString() << " " << c.direction;
        delete &card;
    }
}

TEST_F(Cards, ARecordedStepPlaysFromItsHeaderUntilItIsOpenAndActive) {
    auto& card = w.show(new StepCard(w.ui()));
    int plays = 0;
    card.setContent(
        {.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s}, .hasAudio = true});
    w.settle();
    card.setActions({.onPlayPause = [&] { ++plays; }, .onMoreActions = [] {}});
    // A length of zero stands for one that is not known, and the header must offer its play button
    // all the same.
    card.setState({.duration = 0ms});
    w.settle();
    EXPECT_TRUE(shows<AudioButton>(card));
    EXPECT_FALSE(shows<AudioControls>(card));

    card.setState({.isActive = true, .isPlaying = true, .duration = 0ms, .isExpanded = true});
    w.settle();
    EXPECT_FALSE(shows<AudioButton>(card));
    EXPECT_TRUE(shows<AudioControls>(card));
    // Without a known length there is no progress row, even when open.
    EXPECT_FALSE(shows<AudioProgress>(card));
    card.setState({.isActive = true, .isPlaying = true, .duration = 9s, .isExpanded = true});
    w.settle();
    EXPECT_TRUE(shows<AudioProgress>(card));

    // The fields left out make the card inactive and stopped. While it downloads, the ring shows
    // and the button for more actions does not.
    card.setState({.isExpanded = false, .isDownloading = true});
    w.settle();
    EXPECT_TRUE(shows<StepDownloadRing>(card));
    EXPECT_FALSE(test::showsButton(card, w.l10n().moreActions()));
    // No new state follows this content, so it is the immersive form that has to hide the ring.
    card.setContent({.step = {.title = u"Listen"_s}, .hasAudio = true, .isImmersive = true});
    w.settle();
    EXPECT_FALSE(shows<StepDownloadRing>(card));
}

TEST_F(Cards, AStepReadAloudOffersItsSpeakerOnlyWhereNothingElseReadsIt) {
    // The test keeps the pointer to the widget it hands to the card, so it can check that the card
    // shows this player when open and active.
    auto* readAloud = new QWidget;
    auto& card = w.show(new StepCard(w.ui(), readAloud));
    int speaks = 0;
    card.setContent({.step = {.title = u"Picture it"_s, .html = u"<p>See it.</p>"_s}});
    w.settle();
    // No onPlayPause is given. The speaker and the pause button both have to go through onSpeak,
    // which is why the count rises from 1 to 2 when the pause button is pressed below.
    card.setActions({.onSpeak = [&] { ++speaks; }});
    card.setState({});
    w.settle();
    EXPECT_TRUE(test::showsButton(card, w.l10n().ttsListen()));
    w.click(w.find(w.l10n().ttsListen()));
    EXPECT_EQ(speaks, 1);

    card.setState({.isActive = true, .isPlaying = true});
    w.settle();
    EXPECT_TRUE(test::showsButton(card, w.l10n().pauseTooltip()));
    // While it is read, closed, the header's button pauses and goes on with the reading.
    w.click(w.find(w.l10n().pauseTooltip()));
    EXPECT_EQ(speaks, 2);
    card.setState({.isActive = true, .isPlaying = true, .isExpanded = true});
    w.settle();
    EXPECT_FALSE(test::showsButton(card, w.l10n().pauseTooltip()));
    EXPECT_TRUE(readAloud->isVisibleTo(&card));
    // Open but not active, the card must not show the speaker in its header either.
    card.setState({.isExpanded = true});
    w.settle();
    EXPECT_FALSE(test::showsButton(card, w.l10n().ttsListen()));
}

// The header's first button after the title keeps the row's gap from it, whichever of the play,
// listen and no-voice buttons the card shows.
TEST_F(Cards, TheFirstHeaderButtonKeepsItsGapFromTheTitle) {
    // Measures from the title pill's right edge to the button's left edge, both in the card's
    // coordinates because the two may have different parents. A pill that ends at 100 and a button
    // that starts at 104 give 4; an overlap gives a negative number.
    const auto gapAfterTitle = [&](QWidget& card, QWidget& button) {
        w.settle();
        const auto* pill = card.findChildren<HeaderPill*>().constFirst();
        return button.mapTo(&card, QPoint()).x() - pill->mapTo(&card, QPoint(pill->width(), 0)).x();
    };
    auto& step = w.show(new StepCard(w.ui()));
    step.setContent({.step = {.title = u"Picture it"_s, .html = u"<p>See it.</p>"_s}});
    step.setActions({.onToggleExpanded = [] {}, .onSpeak = [] {}});
    step.setState({});
    EXPECT_GE(gapAfterTitle(step, w.find(w.l10n().ttsListen())), 4);

    for (const bool voiceMissing : {false, true}) {
        auto& scripture = w.show(new ScriptureCard(w.ui(), clock, {}));
        scripture.setContent(
            {.passage = {.reference = u"John 1:1–5"_s, .text = u"1 In it."_s}, .readAloud = true});
        scripture.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
        scripture.setState({.duration = 5s, .voiceMissing = voiceMissing});
        w.settle();
        // The two buttons are different widgets that take the same place in the header, so the one
        // to measure depends on whether a voice is missing.
        QWidget& listen =
            voiceMissing ? *scripture.findChild<NoVoiceButton*>() : w.find(w.l10n().ttsListen());
        EXPECT_GE(gapAfterTitle(scripture, listen), 4) << voiceMissing;
    }
}

/// The gaps between the controls that a card's header shows, from its start.
QList<int> headerGaps(const QWidget& card) {
    // Climbs from the first header pill to the row that lays out the header, so the helper does
    // not depend on how deep the card nests it. The card must hold a pill inside an
    // AdaptiveControlRow, since the climb ends only there.
    const QWidget* header = card.findChildren<HeaderPill*>().constFirst();
    while (qobject_cast<const AdaptiveControlRow*>(header) == nullptr) {
        header = header->parentWidget();
    }
    QList<QRect> shown;
    // Only direct children count, as the widgets inside a control are not laid out by the row.
    // Hidden ones are left out because they take part in no visible gap.
    for (const QWidget* control : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisibleTo(header)) {
            shown.append(control->geometry());
        }
    }
    // Children come in the order they were added to their parent, which need not be their order on
    // screen.
    std::ranges::sort(shown, {}, &QRect::x);
    QList<int> gaps;
    for (qsizetype index = 1; index < shown.size(); ++index) {
        // QRect::right() is x + width - 1, hence the second subtraction. A control at 0 with width
        // 50 has right() 49, and a next one at 54 gives 54 - 49 - 1 = 4.
        gaps.append(shown[index].x() - shown[index - 1].right() - 1);
    }
    return gaps;
}

// After the title, a step card's first control keeps the row's gap and the rest none, whichever
// shows first; a scripture card keeps the row's gap between all of them.
TEST_F(Cards, HeaderControlsStandTheirGapsApart) {
    const StepCardActions stepActions{
        .onToggleExpanded = [] {}, .onOpenImmersive = [] {}, .onMoreActions = [] {}};
    const struct {
        const char* what;
        StepCardState state;
        QList<int> gaps;
    } steps[] = {
        {"closed, with its speaker", {}, {cardTitleGap, cardHeaderGap, 0, 0}},
        {"open, with no button of its own",
         {.isExpanded = true},
         {cardTitleGap, cardHeaderGap, 0, 0}},
    };
    for (const auto& [what, state, gaps] : steps) {
        auto& step = w.show(new StepCard(w.ui()));
        step.setContent({.step = {.title = u"Picture it"_s, .html = u"<p>See it.</p>"_s}});
        StepCardActions actions = stepActions;
        // The closed card gets a callback that does nothing but is set, and the open one an empty
        // callback, so the first control after the title differs between the two cases while the
        // expected gaps stay the same.
        actions.onSpeak = state.isExpanded ? Callback() : Callback([] {});
        step.setActions(actions);
        step.setState(state);
        w.settle();
        EXPECT_EQ(headerGaps(step), gaps) << what;
    }

    auto& scripture = w.show(new ScriptureCard(w.ui(), clock, {}));
    scripture.setContent({.passage = {.reference = u"John 1:1–5"_s, .text = u"1 In it."_s}});
    scripture.setActions({.onToggleExpanded = [] {}, .onOpenImmersive = [] {}});
    scripture.setState({.isExpanded = true});
    w.settle();
    EXPECT_EQ(headerGaps(scripture), QList<int>({cardTitleGap, cardHeaderGap, cardHeaderGap}));
}

TEST_F(Cards, EveryKeyboardStopOfACardSaysWhatItDoes) {
    // Looks at each visible child that the Tab key can reach. The policy is tested as a bit, so
    // widgets that also take focus by click are included and those that take it by click alone are
    // not.
    const auto expectNamedStops = [&](const QWidget& card) {
        w.settle();
        int stops = 0;
        for (const QWidget* child : card.findChildren<QWidget*>()) {
            if (child->isVisibleTo(&card) && (child->focusPolicy() & Qt::TabFocus)) {
                ++stops;
                EXPECT_FALSE(child->accessibleName().isEmpty())
                    << card.metaObject()->className() << ": a " << child->metaObject()->className();
            }
        }
        EXPECT_TRUE(test::showsButton(card, w.l10n().expandText())) << "the keyboard opens it";
        // Without a least number of stops, a card that offered nothing to the keyboard would pass
        // the loop above unchecked.
        EXPECT_GE(stops, 2);
    };
    auto& scripture = w.show(new ScriptureCard(w.ui(), clock, {}));
    scripture.setContent({.passage = {.reference = u"Mark 1:1"_s, .text = u"1 The start."_s}});
    scripture.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    scripture.setState({.duration = 5s});
    expectNamedStops(scripture);

    auto& step = w.show(new StepCard(w.ui()));
    step.setContent(
        {.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s}, .hasAudio = true});
    step.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    step.setState({.duration = 5s});
    expectNamedStops(step);
}

// The header's play button goes as the card opens on its player.
TEST_F(Cards, TheKeyboardGoesOnFromTheHeadersPlayButtonToThePlayerItOpens) {
    // Both cards are built before either is shown, because their actions capture the card's
    // pointer. The loop below then shows and tests them one after the other.
    auto* scripture = new ScriptureCard(w.ui(), clock, {});
    scripture->setContent(
        {.passage = {.reference = u"Mark 1:1"_s, .text = u"1 The start."_s}, .expandOnPlay = true});
    auto* step = new StepCard(w.ui());
    step->setContent({.step = {.title = u"Listen"_s, .html = u"<p>Hear it.</p>"_s},
                      .hasAudio = true,
                      .expandOnPlay = true});
    // Focus may be nowhere for a moment while the pressed button is being hidden, so the focus
    // widget is checked before its name is asked for.
    const auto playing = [] {
        return QApplication::focusWidget() &&
               QAccessible::queryAccessibleInterface(QApplication::focusWidget())
                       ->text(QAccessible::Name) == u"Pause"_s;
    };
    // As the controller answers: the state comes back after the press, on the next turn.
    const auto answer = [](auto* card, auto state) {
        return [card, state] {
            // The queued call lets the button finish its own press before the new state hides it.
            // With the card as the context object, Qt drops the call if the card is gone by then.
            QMetaObject::invokeMethod(
                card, [card, state] { card->setState(state); }, Qt::QueuedConnection);
        };
    };
    scripture->setActions({.onPlayPause = answer(scripture, ScriptureCardState{
                                                                .isActive = true,
                                                                .isPlaying = true,
                                                                .duration = 5s,
                                                                .isExpanded = true,
                                                            })});
    scripture->setState({.duration = 5s});
    step->setActions({.onPlayPause = answer(step, StepCardState{.isActive = true,
                                                                .isPlaying = true,
                                                                .duration = 5s,
                                                                .isExpanded = true})});
    step->setState({.duration = 5s});
    for (QWidget* card : {static_cast<QWidget*>(scripture), static_cast<QWidget*>(step)}) {
        w.show(card);
        auto* play = card->findChild<AudioButton*>();
        ASSERT_TRUE(play && play->isVisibleTo(card)) << card->metaObject()->className();
        // Focus is given as by the Tab key, and the space bar then presses the button, so the
        // whole path is the one a keyboard user takes.
        play->setFocus(Qt::TabFocusReason);
        w.press(Qt::Key_Space);
        // The new state arrives on a later turn of the event loop, so the focus cannot be checked
        // straight after the key press.
        EXPECT_TRUE(test::waitUntil(playing))
            << card->metaObject()->className() << " left it on "
            << test::describe(*QAccessible::queryAccessibleInterface(QApplication::focusWidget()))
                   .toStdString();
        // The name alone could belong to a control elsewhere in the window, so the focus must also
        // be inside this card.
        EXPECT_TRUE(card->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(Cards, APassageWithoutTextSaysSoAndOneMarkerHasNoVerseButtons) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    // The passage has a marker but no text, so the open card must show the audio-only message in
    // the text's place.
    card.setContent({.passage = {.translation = u"bsb"_s,
                                 .reference = u"Mark 1:1"_s,
                                 .verseMarkers = {{1, 0, {}, {}}}}});
    w.settle();
    // Both verse actions are set, so their buttons are missing because a single marker leaves no
    // other verse to go to, not for want of a handler.
    card.setActions({.onPreviousVerse = [] {}, .onNextVerse = [] {}, .onToggleExpanded = [] {}});
    card.setState({.duration = 5s, .isExpanded = true});
    w.settle();
    EXPECT_TRUE(w.shows(w.l10n().referenceAudioOnlyChapter()));
    EXPECT_FALSE(test::showsButton(card, w.l10n().previousVerse()));
    EXPECT_FALSE(test::showsButton(card, w.l10n().nextVerse()));
}

TEST_F(Cards, APassageWithNoVoiceOffersOnlyTheNoVoiceButton) {
    auto& card = w.show(new ScriptureCard(w.ui(), clock, {}));
    card.setContent({.passage = {.reference = u"John 1:1–5"_s, .text = u"1 In the beginning."_s},
                     .readAloud = true});
    w.settle();
    card.setActions({.onPlayPause = [] {}, .onToggleExpanded = [] {}});
    // A play action and a length are both given, so the missing voice alone has to replace the
    // listen button.
    card.setState({.duration = 5s, .voiceMissing = true});
    w.settle();
    EXPECT_TRUE(shows<NoVoiceButton>(card));
    EXPECT_FALSE(test::showsButton(card, w.l10n().ttsListen()));

    // Opening the card must not bring the progress row back although the length is known: a row
    // about the missing voice shows instead.
    card.setState({.duration = 5s, .isExpanded = true, .voiceMissing = true});
    w.settle();
    EXPECT_FALSE(shows<AudioProgress>(card));
    EXPECT_TRUE(shows<NoVoiceRow>(card));
}

} // namespace
} // namespace orvel
