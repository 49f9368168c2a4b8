/*
 * Checks how the HTML of a note becomes blocks on the screen: how it is split and styled, which
 * links survive, where each block starts in the display text, and how the spoken sentence is
 * highlighted. The early tests need no window: notesBlocks and notesInlineParts give the parts,
 * notesBlockDisplayStarts gives an optional start for each block, and otnRichBlocks joins blocks
 * and starts with the state of the speech service. Blocks and starts pair up by index, so both
 * have to come from the same HTML. The later tests put an OtnRichContent in a test window and wait
 * for work that is done on other threads.
 */
#include "models/content_text/html_text.h"
#include "support/speech/speech_rig.h"
#include "support/ui/test_window.h"
#include "support/waiting.h"
#include "views/content_views/notes_html_blocks.h"
#include "views/content_views/otn_rich_content.h"
#include "views/kit/layout/flex_layout.h"

#include "utils/async.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

QString textOf(const QList<SentenceRichPart>& parts) {
    return sentenceRichPlainText(parts);
}

/// Taps every link among `parts`, and gives their texts.
QStringList tapEveryLink(const QList<SentenceRichPart>& parts) {
    // Texts are gathered in the order of the parts, and so are the taps, so a test can compare
    // what was shown as a link with what was then opened.
    QStringList texts;
    for (const SentenceRichPart& part : parts) {
        if (const auto* link = std::get_if<SentenceWidgetPart>(&part)) {
            texts += link->text;
            link->onTap();
        }
    }
    return texts;
}

QString textOf(const QList<SentenceSpan>& spans) {
    QString text;
    for (const SentenceSpan& span : spans) {
        text += span.text;
    }
    return text;
}

QString highlightedText(const QList<SentenceSpan>& spans) {
    QString text;
    for (const SentenceSpan& span : spans) {
        // A default QColor is invalid and yet reports an alpha of 255, so alpha alone would count
        // a span without a background as highlighted.
        text += span.background.isValid() && span.background.alpha() > 0 ? span.text : QString();
    }
    return text;
}

/// Links to Mark 1:1, which can be opened, to Genesis, which cannot, and to article 12; `opened`
/// takes what is opened, and `onResolve` runs at each lookup.
NotesLinks markAndGraceLinks(QStringList& opened, const std::function<void()>& onResolve = [] {}) {
    // The `open` handlers hold `opened` by reference, so the list has to outlive the links and
    // whatever is built from them. `onResolve` itself is copied into both lookups.
    return {.resources = ResourceReferenceHandler{
                .resolve = [onResolve](const ResourceReferenceSpan& span)
                    -> std::optional<DictionaryEntry> {
                    onResolve();
                    if (span.resourceId == 12) {
                        return DictionaryEntry{.contentId = 12, .title = u"Grace"_s};
                    }
                    return std::nullopt;
                },
                .open = [&opened](const DictionaryEntry& entry) { opened += entry.title; }},
            .passages = PassageReferenceHandler{
                .resolve = [onResolve](const QString& address) -> std::optional<LocalReferenceHit> {
                    onResolve();
                    // Matching the end of the address lets the lookup work whether it is given the
                    // whole link or just the part after the host.
                    if (address.endsWith(u"Mrk1:1")) {
                        return LocalReferenceHit{.indexReference = u"41001001-41001001"_s,
                                                 .kind = LocalReferenceKind::referenceEdition};
                    }
                    // For Genesis the lookup does answer, but with a default hit that names no
                    // passage. This is a different case from the nullopt given for an unknown
                    // article, and neither may become a link.
                    return LocalReferenceHit{};
                },
                .open = [&opened](const LocalReferenceHit& hit) { opened += hit.indexReference; }},
            .shortLinkHost = u"short.link"_s};
}

// `texts` and `markers` run in parallel, one entry for each block expected. Bare text makes no
// block, and neither does a capital `<P>`, an empty list or a paragraph that is never closed. A
// list of type "A" falls back to numbers, and a nested list stays inside its outer item, so "a"
// and "b" come out as the one block "ab".
TEST(NotesBlocks, BlocksAreFoundByTheirTagsOnly) {
    const struct {
        QString html;
        QStringList texts;
        QStringList markers;
    } cases[] = {
        {u"Bare text and <b>bold</b>"_s, {}, {}},
        {u"<P>Shouting</P>"_s, {}, {}},
        {u"<h2>Title</h2><div><p>One</p></div>"_s, {u"Title"_s, u"One"_s}, {{}, {}}},
        {u"<ol type=\"a\"><li>x</li><li>y</li><li>z</li></ol>"_s,
         {u"x"_s, u"y"_s, u"z"_s},
         {u"a."_s, u"b."_s, u"c."_s}},
        {u"<ol type=\"A\"><li>x</li><li>y</li></ol>"_s, {u"x"_s, u"y"_s}, {u"1."_s, u"2."_s}},
        // Past "z" the letters go on as "aa", "ab", rather than starting again at "a".
        {u"<ol type=\"a\">"_s + u"<li>i</li>"_s.repeated(28) + u"</ol>"_s, QStringList(28, u"i"_s),
         QStringList{u"a."_s, u"b."_s, u"c."_s, u"d."_s, u"e."_s, u"f."_s,  u"g."_s,
                     u"h."_s, u"i."_s, u"j."_s, u"k."_s, u"l."_s, u"m."_s,  u"n."_s,
                     u"o."_s, u"p."_s, u"q."_s, u"r."_s, u"s."_s, u"t."_s,  u"u."_s,
                     u"v."_s, u"w."_s, u"x."_s, u"y."_s, u"z."_s, u"aa."_s, u"ab."_s}},
        {u"<ul><li>x</li></ul><ul></ul>"_s, {u"x"_s}, {u"•"_s}},
        {u"<ul><li>a<ul><li>b</li></ul></li></ul>"_s, {u"ab"_s}, {u"•"_s}},
        {u"<blockquote><p>In <p>nested</p> quote</p></blockquote><p>unclosed"_s,
         {u"In nested quote"_s},
         {{}}},
    };
    for (const auto& c : cases) {
        QStringList texts;
        QStringList markers;
        for (const NotesBlock& block : notesBlocks(withoutDivisionTags(c.html), {})) {
            texts.append(textOf(block.parts));
            markers.append(block.layout.marker);
        }
        // Comparing whole lists also catches a block too many or too few.
        EXPECT_EQ(texts, c.texts) << c.html;
        EXPECT_EQ(markers, c.markers) << c.html;
    }
}

// A level is worth 16, so level 2 gives 32. Level 40 would give 640 and is held at 128, the indent
// of level 8. The last value does not fit in a 32-bit int and must still end at the cap, not fall
// back to 0.
TEST(NotesBlocks, ParagraphsIndentByTheirLevelUpToAFewLevels) {
    const std::pair<QString, int> cases[] = {
        {u"<p>Flat</p>"_s, 0},
        {u"<p data-indent=\"2\">Deep</p>"_s, 32},
        {u"<p data-indent=\"40\">Deeper than a card is wide</p>"_s, 128},
        {u"<p data-indent=\"99999999999\">Past any number</p>"_s, 128},
    };
    for (const auto& [html, indent] : cases) {
        EXPECT_EQ(notesBlocks(html, {}).front().layout.indent, indent) << html;
    }
}

TEST(NotesBlocks, InlineTagsStyleTheirText) {
    const TextStyle base = type::bodyMedium;
    const QList<SentenceRichPart> parts = notesInlineParts(
        u"a <b>bold</b> <span data-bnType=\"footnote\">note</span> "
        "<span data-bnType=\"implied\">implied</span> <a href=\"https://elsewhere.org/x\">away</a>"
        " &lt;b&gt;escaped&lt;/b&gt;"_s,
        base, {});
    // Keyed by text, so the words looked up below must each occur once as a part of their own; the
    // blanks between them overwrite one another harmlessly.
    QHash<QString, TextStyle> styles;
    for (const SentenceRichPart& part : parts) {
        // std::get throws if the part is a widget, so this also demands that no link is made when
        // there are no handlers.
        const auto& text = std::get<SentenceTextPart>(part);
        styles.insert(text.text, text.style.value_or(base));
    }
    // The escaped `<b>` is gone from the plain text just as the real one is, which leaves the word
    // between the tags.
    EXPECT_EQ(textOf(parts), u"a bold note implied away escaped"_s);
    EXPECT_EQ(styles[u"bold"_s].weight, 700);
    // A footnote mark is told from its surroundings by a smaller size and a partly transparent
    // colour, both measured against the base style.
    EXPECT_LT(styles[u"note"_s].size, base.size);
    EXPECT_LT(styles[u"note"_s].color.alphaF(), 1);
    EXPECT_TRUE(styles[u"implied"_s].isItalic);
    EXPECT_EQ(styles[u"away"_s].weight, 600);
}

// Four references, two of which can be followed. Genesis gets a hit without a passage and article
// 99 gets nullopt, so both stay in the text as plain words; Mark 1:1 and article 12 become links
// and open in the order they are tapped.
TEST(NotesBlocks, LinksExistOnlyWhereTheyLeadSomewhere) {
    const QString html =
        u"See <a href=\"https://short.link/Mrk1:1\">Mark 1:1</a> and <a "
        "href=\"https://short.link/Gen1:1\">Genesis</a>, and <span "
        "data-bnType=\"resourceReference\" "
        "data-resourceId=\"12\">grace</span> or <span data-bnType=\"resourceReference\" "
        "data-resourceId=\"99\">mercy</span>."_s;
    QStringList opened;
    const NotesLinks links = markAndGraceLinks(opened);
    const QList<SentenceRichPart> parts = notesInlineParts(html, type::bodyMedium, links);
    EXPECT_EQ(textOf(parts), u"See Mark 1:1 and Genesis, and grace or mercy."_s);
    EXPECT_EQ(tapEveryLink(parts), (QStringList{u"Mark 1:1"_s, u"grace"_s}));
    EXPECT_EQ(opened, (QStringList{u"41001001-41001001"_s, u"Grace"_s}));

    // Without handlers both kinds are text; the passage stays semi-bold.
    const QList<SentenceRichPart> bare = notesInlineParts(html, type::bodyMedium, {});
    EXPECT_TRUE(std::ranges::none_of(bare, [](const SentenceRichPart& part) {
        return std::holds_alternative<SentenceWidgetPart>(part);
    }));
}

// The same short link stands in an `<img>`, an `<iframe>` and an `<a>`, and just the anchor may
// lead anywhere. Anchors with a `javascript:` or `file:` address keep their words and lose their
// target.
TEST(NotesBlocks, OnlyAnAnchorToAShortLinkBecomesALink) {
    const QString html =
        uR"re(<p>See <img src="https://short.link/Mrk1:1" onerror="go()"><iframe )re"
        uR"re(src="https://short.link/Mrk1:1"></iframe><a href="javascript:go()">this</a>, <a )re"
        uR"re(href="file:///etc/passwd">that</a> <script>go()</script>and <a )re"
        uR"re(href="https://short.link/Mrk1:1">Mark</a>.</p>)re"_s;
    QStringList opened;
    const QList<NotesBlock> blocks = notesBlocks(html, markAndGraceLinks(opened));
    ASSERT_EQ(blocks.size(), 1);
    // The script's tags are dropped but what stood between them stays as ordinary text, hence
    // "go()" in the middle of the sentence.
    EXPECT_EQ(textOf(blocks[0].parts), u"See this, that go()and Mark."_s);
    EXPECT_EQ(tapEveryLink(blocks[0].parts), QStringList{u"Mark"_s});
}

// Tags of the same name have to be counted while looking for the end. Stopping at the first
// closing tag would cut the links to "gra" and "Mark 1", leaving "ce" and ":1" outside as text.
TEST(NotesBlocks, ALinkEndsWithItsOwnTagAndNotWithOneNestedInIt) {
    const QString html =
        u"<span data-bnType=\"resourceReference\" data-resourceId=\"12\">gr<span>a</span>ce</span> "
        "and <a href=\"https://short.link/Mrk1:1\">Mark <a>1</a>:1</a> end"_s;
    // These lookups find something for whatever they are asked, so the result depends on where a
    // link ends and not on what can be resolved.
    const NotesLinks links{
        .resources = ResourceReferenceHandler{
            .resolve = [](const ResourceReferenceSpan&) -> std::optional<DictionaryEntry> {
                return DictionaryEntry{.contentId = 12, .title = u"Grace"_s};
            },
            .open = [](const DictionaryEntry&) {}},
        .passages = PassageReferenceHandler{
            .resolve = [](const QString&) -> std::optional<LocalReferenceHit> {
                return LocalReferenceHit{.indexReference = u"41001001-41001001"_s,
                                         .kind = LocalReferenceKind::referenceEdition};
            },
            .open = [](const LocalReferenceHit&) {}},
        .shortLinkHost = u"short.link"_s};
    const QList<SentenceRichPart> parts = notesInlineParts(html, type::bodyMedium, links);
    EXPECT_EQ(textOf(parts), u"grace and Mark 1:1 end"_s);
    EXPECT_EQ(tapEveryLink(parts), (QStringList{u"grace"_s, u"Mark 1:1"_s}));
}

// The five blocks are the title, the blank paragraph, two list items and the last paragraph. The
// blank one keeps its place as nullopt at index 1; leaving it out would shift the starts after it
// onto the wrong blocks.
TEST(NotesBlockStarts, EveryBlockIsPlacedInTheDisplayTextAndBlankOnesKeepTheOrder) {
    const QString html = u"<h2>Title</h2><p> </p><ul><li>One</li><li>Two</li></ul><p>End.</p>"_s;
    const QString display = htmlToPlainText(html, {.forSpeech = false});
    const QList<std::optional<int>> starts = notesBlockDisplayStarts(html, false);
    ASSERT_EQ(starts.size(), 5);
    // A placing whose text is gone stops.
    EXPECT_TRUE(notesBlockDisplayStarts(html, false, std::atomic<bool>(true)).isEmpty());
    // A flag that stays false must change nothing in the result.
    EXPECT_EQ(notesBlockDisplayStarts(html, false, std::atomic<bool>(false)), starts);
    EXPECT_EQ(starts[1], std::nullopt);
    const QStringList texts{u"Title"_s, {}, u"One"_s, u"Two"_s, u"End."_s};
    for (int index : {0, 2, 3, 4}) {
        ASSERT_TRUE(starts[index]) << index;
        // The start is not compared as a number. renderedBlockOrigin turns it into the offset at
        // which the block's text begins in `display`, and reading from there must give that text
        // back.
        EXPECT_EQ(display.mid(renderedBlockOrigin(texts[index], *starts[index], display),
                              texts[index].size()),
                  texts[index]);
    }
}

class ReadAloudNotes : public testing::Test, protected test::SpeechRig {
protected:
    // The service is ready before a test body runs. EXPECT is used because GoogleTest's ASSERT
    // macros return from the function in a way a constructor does not allow.
    ReadAloudNotes() { EXPECT_TRUE(await(tts.initialize({}))); }
};

TEST_F(ReadAloudNotes, TheSpokenSentenceIsHighlightedInItsBlockAndTheOthersDimmed) {
    const QString html =
        u"<h3>Grace</h3><p>It is a gift. Nobody earns it.</p><ul><li>Free.</li></ul>"_s;
    const QString spoken = htmlToPlainText(html);
    const OtnRichContentOptions options{.html = html, .spokenText = spoken};
    const QList<NotesBlock> blocks = notesBlocks(html, {});
    const QList<std::optional<int>> starts = notesBlockDisplayStarts(html, false);

    // Built before anything is spoken, so no sentence may be marked yet.
    const QList<RichBlock> silent = otnRichBlocks(options, blocks, starts, tts);
    ASSERT_EQ(silent.size(), 3);
    EXPECT_EQ(highlightedText(silent[1].spans), QString());

    await(tts.speak(spoken));
    // Moves the engine to a word inside the second sentence of the paragraph; this needs the
    // speech started on the line before.
    devices.engine->reach(u"Nobody"_s);
    const QList<RichBlock> shown = otnRichBlocks(options, blocks, starts, tts);
    EXPECT_EQ(highlightedText(shown[1].spans), u"Nobody earns it."_s);
    // Sentences are counted through the whole note and not within the block: "Grace" is 0, "It is
    // a gift." is 1 and "Nobody earns it." is 2.
    EXPECT_EQ(shown[1].activeSentence, 2);
    EXPECT_EQ(highlightedText(shown[2].spans), QString());
    // Dimming shows as a text colour that is partly transparent.
    EXPECT_LT(shown[2].spans.front().style.color.alphaF(), 1);
    EXPECT_EQ(textOf(shown[2].spans), u"Free."_s);
}

// With dropOriginalScripts the spoken text lacks the Greek word that the block still shows, so the
// block's text cannot be found in it and the start is nullopt. The next block is placed as usual.
TEST_F(ReadAloudNotes, ABlockWhoseQuotationIsDroppedIsShownButNotPlaced) {
    const QString html = u"<p>Love, <span dir=\"ltr\">ἀγάπη</span>, is patient.</p><p>Kind.</p>"_s;
    const QString spoken = htmlToPlainText(html, {.dropOriginalScripts = true});
    QStringList read;
    const OtnRichContentOptions options{.html = html,
                                        .onBlockTap = [&](const QString& text) { read += text; },
                                        .spokenText = spoken,
                                        .dropOriginalScripts = true};
    const QList<std::optional<int>> starts = notesBlockDisplayStarts(html, true);
    EXPECT_EQ(starts[0], std::nullopt);
    EXPECT_TRUE(starts[1]);
    const QList<RichBlock> shown = otnRichBlocks(options, notesBlocks(html, {}), starts, tts);
    EXPECT_TRUE(textOf(shown[0].spans).contains(u"ἀγάπη"));
    // A tap on a block without a start still hands over text to read, and that text must leave out
    // the Greek word too.
    shown[0].spans.front().onTap();
    EXPECT_EQ(read.size(), 1);
    EXPECT_FALSE(read.front().contains(u"ἀγάπη"));
}

// The first note states no language and so follows the interface, even when that changes while the
// note is on show. The second states English and stays left to right in an Arabic interface.
TEST_F(ReadAloudNotes, NotesOfNoKnownLanguageReadInTheInterfaceDirection) {
    test::TestWindow window;
    window.localization.setLanguage(u"ar"_s);
    auto* notes =
        new OtnRichContent(window.ui(), tts, {.html = u"<p>A note of no stated language.</p>"_s});
    auto* english = new OtnRichContent(
        window.ui(), tts, {.html = u"<p>In English.</p>"_s, .contentLanguage = u"eng"_s});
    window.show(boxed(column({notes, english})));
    EXPECT_EQ(notes->blocks().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(english->blocks().layoutDirection(), Qt::LeftToRight);

    window.localization.setLanguage(u"en"_s);
    // Lets the language change reach the view before its direction is read.
    window.settle();
    EXPECT_EQ(notes->blocks().layoutDirection(), Qt::LeftToRight);
}

/// A note of `paragraphs` paragraphs of `sentences` sentences each.
QString note(int paragraphs, int sentences) {
    QString html;
    for (int index = 0; index < paragraphs; ++index) {
        html += u"<p>Paragraph %1 says one thing."_s.arg(index);
        // Counts from 1 because the paragraph already opens with a sentence; a count of 0
        // therefore still gives one.
        for (int sentence = 1; sentence < sentences; ++sentence) {
            html += u" Then it says another."_s;
        }
        html += u"</p>\n"_s;
    }
    return html;
}

TEST_F(ReadAloudNotes, ALongNoteIsPlacedApartFromTheWindow) {
    // Placing each block takes the text of everything before it: many blocks cost that, and so
    // do long ones.
    const std::pair<QString, bool> cases[] = {
        {note(12, 2), false},
        {note(800, 2), true},
        {note(60, 40), true},
    };
    for (const auto& [html, apart] : cases) {
        test::TestWindow window;
        auto* content = new OtnRichContent(window.ui(), tts,
                                           {.html = html, .spokenText = htmlToPlainText(html)});
        // Asked straight after construction, before the window has run: a note placed at once has
        // its starts by now, and one placed apart has none yet.
        EXPECT_EQ(content->blockStarts().has_value(), !apart) << html.size();
        window.show(content);
        ASSERT_TRUE(test::waitUntil([&] { return content->blockStarts().has_value(); }));
        window.settle();
        // Where the work was done must not show in the result.
        EXPECT_EQ(*content->blockStarts(), notesBlockDisplayStarts(html, false));
    }
}

TEST_F(ReadAloudNotes, ALongNoteIsReadApartAndItsLinksResolvedOnTheWindowsThread) {
    QString html = u"<p>See <a href=\"https://short.link/Mrk1:1\">Mark 1:1</a> and <a "
                   "href=\"https://short.link/Gen1:1\">Genesis</a>, and <span "
                   "data-bnType=\"resourceReference\" data-resourceId=\"12\">grace</span>.</p>"_s;
    for (int paragraph = 0; paragraph < 4000; ++paragraph) {
        html += u"<p>Note %1 says one thing.</p>"_s.arg(paragraph);
    }
    QStringList opened;
    int resolvedApart = 0;
    // Counts lookups that run outside the application's thread. The count must stay 0, so the
    // handlers of a caller need not be ready for calls from elsewhere.
    const NotesLinks links = markAndGraceLinks(opened, [&resolvedApart] {
        resolvedApart += QThread::currentThread() != qApp->thread() ? 1 : 0;
    });
    test::TestWindow window;
    auto* content = new OtnRichContent(
        window.ui(), tts, {.html = html, .spokenText = htmlToPlainText(html), .links = links});
    EXPECT_EQ(content->blocks().blockCount(), 0) << "found apart";
    window.show(content);
    // The paragraph with the links and the 4000 notes after it.
    ASSERT_TRUE(test::waitUntil([&] { return content->blocks().blockCount() == 4001; }));

    for (const SentenceSpan& span : content->blocks().blocks().front().spans) {
        if (span.onTap) {
            span.onTap();
        }
    }
    EXPECT_EQ(opened, (QStringList{u"41001001-41001001"_s, u"Grace"_s}));
    EXPECT_EQ(resolvedApart, 0);
}

TEST_F(ReadAloudNotes, ALongNoteShowsWhileTheBackgroundIsBusy) {
    // Long work that nobody waits for, such as loading what is installed or placing the blocks of
    // another note, holds every background worker.
    const int jobs = QThread::idealThreadCount() + 2;
    // Shared with the jobs, which may still be running if the test ends early; locals of the test
    // would be gone by then.
    const auto gate = std::make_shared<QSemaphore>();
    const auto ended = std::make_shared<std::atomic<int>>(0);
    for (int job = 0; job < jobs; ++job) {
        launch(offThreadInBackground([gate, ended] {
            // Holds its worker until the gate is released at the end of the test.
            gate->acquire();
            ++*ended;
        }));
    }
    const QString html = note(3000, 2);
    test::TestWindow window;
    auto* content =
        new OtnRichContent(window.ui(), tts, {.html = html, .spokenText = htmlToPlainText(html)});
    window.show(content);
    // The blocks must appear while the jobs still hold the workers, so finding them cannot depend
    // on the background queue.
    EXPECT_TRUE(test::waitUntil([&] { return content->blocks().blockCount() == 3000; }));
    EXPECT_FALSE(content->blockStarts()) << "placed only once a worker is free";

    // A long text of few blocks costs little to place: it shows placed at once, as a short one.
    const QString fewBlocks = note(4, 1500);
    auto* few = new OtnRichContent(window.ui(), tts,
                                   {.html = fewBlocks, .spokenText = htmlToPlainText(fewBlocks)});
    window.show(few);
    EXPECT_TRUE(test::waitUntil([&] { return few->blocks().blockCount() == 4; }));
    EXPECT_EQ(few->blockStarts(), notesBlockDisplayStarts(fewBlocks, false));

    // One permit for each job, counting those still queued. Waiting for them to end keeps held
    // workers from slowing the tests that follow.
    gate->release(jobs);
    EXPECT_TRUE(test::waitUntil([&] { return *ended == jobs; }));
}

} // namespace
} // namespace orvel
