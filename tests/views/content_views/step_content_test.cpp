/*
 * Checks how the HTML of a step becomes rich blocks: marked key terms turn into links led by a
 * key, paragraphs into blocks that can be tapped, and the sentence being spoken is highlighted in
 * the block that holds it. Some tests call keyTermRichParts or expandedContentBlocks and look at
 * the result; others show an ExpandedContent in a test window, to check clicks, the following of
 * speech and work done away from the window's thread. Taps on links go through linksRecording into
 * a list owned by the test. Where speech matters, the text is spoken first and the engine is then
 * moved to a word.
 */
#include "models/content_text/html_text.h"
#include "support/speech/speech_rig.h"
#include "support/ui/test_window.h"
#include "views/content_views/expanded_content.h"
#include "views/speech/sentence_text.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

using test::await;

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
        // The texts of all highlighted spans are joined, so a highlight that is split over several
        // spans still compares as one sentence.
        text += span.background.isValid() && span.background.alpha() > 0 ? span.text : QString();
    }
    return text;
}

// At namespace scope, so the lookups below can use it without capturing anything.
const FiaKeyTerm shepherd{.name = u"shepherd"_s, .language = u"eng"_s};

// Knows one term, by the id "t7" or by its name. `taps` is held by reference and has to outlive
// the links.
KeyTermLinks linksRecording(QStringList& taps) {
    return {.lookupByTid = [](const QString& tid) -> std::optional<FiaKeyTerm> {
                return tid == u"t7" ? std::optional(shepherd) : std::nullopt;
            },
            .lookupByName = [](const QString& name) -> std::optional<FiaKeyTerm> {
                return name == u"shepherd" ? std::optional(shepherd) : std::nullopt;
            },
            .onKeyTermTap =
                [&taps](const QString& label, const std::optional<FiaKeyTerm>& term) {
                    // A tap is noted as label and term, such as "elder:shepherd", with "-" for a
                    // term that was not found, as in "lamb:-".
                    taps.append(label + u':' + (term ? term->name : u"-"_s));
                }};
}

TEST(KeyTermParts, MarkedTermsBecomeLinksOnlyWhereTheyCanBeFollowed) {
    // `links` holds the expected link texts joined by commas; empty means there must be none.
    struct Case {
        QString html;
        bool withLinks;
        QString links;
        QString text;
    };
    // The two kinds of mark differ when the term is unknown: the span around "lamb" is still a
    // link, while the anchor to "#t9" becomes plain text. An anchor needs the bare "#t7" as its
    // address; a web address that merely ends in it does not count.
    const Case cases[] = {
        {uR"(The <span data-resourceType="FIAKeyTerms">shepherd</span> calls.)"_s, true,
         u"shepherd"_s, u"The shepherd calls."_s},
        // A span marker is a link even when its term is missing; its tap reports no term.
        {uR"(A <span data-resourceType="FIAKeyTerms">lamb</span>.)"_s, true, u"lamb"_s,
         u"A lamb."_s},
        {uR"(An <a href="#t7">elder</a> and <a href="#t9">a scribe</a>.)"_s, true, u"elder"_s,
         u"An elder and a scribe."_s},
        {uR"(The <span data-resourceType="FIAKeyTerms"><b>shepherd</b></span>.)"_s, true,
         u"shepherd"_s, u"The shepherd."_s},
        {uR"(The <span data-resourceType="FIAKeyTerms">shepherd</span>.)"_s, false, QString(),
         u"The shepherd."_s},
        {u"  <p>Loose &amp; spaced</p>  "_s, true, QString(), u"Loose & spaced"_s},
        // Markup of any other kind is dropped or shown as text, and leads nowhere.
        {uR"re(An <a href="https://evil.example/#t7">elder</a><img src="https://evil.example/x.png")re"
         uR"re( onerror="go()"> <script>go()</script>&lt;b&gt;.)re"_s,
         true, QString(), u"An elder go()<b>."_s},
    };
    for (const Case& c : cases) {
        QStringList taps;
        const QList<SentenceRichPart> parts =
            keyTermRichParts(c.html, c.withLinks ? linksRecording(taps) : KeyTermLinks());
        EXPECT_EQ(sentenceRichPlainText(parts), c.text) << c.html;
        QStringList links;
        for (const SentenceRichPart& part : parts) {
            if (const auto* link = std::get_if<SentenceWidgetPart>(&part)) {
                links.append(link->text);
                EXPECT_EQ(link->icon, Icon::Key) << c.html;
                // Tapping here shows that each link can be called, with or without a term; what
                // the taps report is compared after the loop.
                link->onTap();
            }
        }
        EXPECT_EQ(links.join(u','), c.links) << c.html;
    }
    QStringList taps;
    for (const auto& part : keyTermRichParts(
             uR"(<span data-resourceType="FIAKeyTerms">lamb</span> <a href='#t7'>elder</a>)"_s,
             linksRecording(taps))) {
        if (const auto* link = std::get_if<SentenceWidgetPart>(&part)) {
            link->onTap();
        }
    }
    // The label is what the text says and the term is what the id finds, so "elder" leads to
    // "shepherd". The address in single quotes is read like one in double quotes.
    EXPECT_EQ(taps, (QStringList{u"lamb:-"_s, u"elder:shepherd"_s}));
}

TEST(KeyTermParts, ALinkIsLedByItsKeyAndAnswersOnItsLabelOnly) {
    test::TestWindow window;
    QStringList taps;
    auto& view = window.show(new ExpandedContent(
        window.ui(),
        {.step = {.html = uR"(<p>The <span data-resourceType="FIAKeyTerms">shepherd</span> and )"
                          uR"(the sheep.</p>)"_s},
         .keyTerms = linksRecording(taps)}));
    SentenceText& text = *view.blocks().blockView(0);
    // The key stands in the text as one character before the label.
    const int key = static_cast<int>(QStringView(u"The ").size());
    const int label = key + 1;
    EXPECT_GE(text.characterRect(key).width(), 13);
    // Offset 8 is the "p" of "shepherd", well inside the label.
    window.click(text, text.characterRect(label + 3).center());
    EXPECT_EQ(taps, QStringList{u"shepherd:shepherd"_s});
    // Offset 20 is in the second "the", past the link, so the number of taps must not grow.
    window.click(text, text.characterRect(label + 15).center());
    EXPECT_EQ(taps.size(), 1);
    // The key's character is left out of the name that assistive technology reads.
    EXPECT_EQ(text.accessibleName(), u"The shepherd and the sheep."_s);
}

// A tag that never ends, however many marks it repeats, is read once, not once for each mark.
TEST(KeyTermParts, ATagThatNeverEndsCostsNoMoreThanItsLength) {
    constexpr qsizetype length = 1'000'000;
    // Fills about `length` characters: the first mark is 32 long and so is repeated 31,250 times.
    const auto times = [&](const QString& piece) { return piece.repeated(length / piece.size()); };
    const QString cases[] = {
        u"<span"_s + times(uR"( data-resourceType="FIAKeyTerms")"_s),
        u"<a"_s + times(uR"( href="#t7")"_s),
    };
    QStringList taps;
    QElapsedTimer timer;
    timer.start();
    for (const QString& html : cases) {
        // The element is never closed, so whatever is read must come out as a single part.
        EXPECT_EQ(keyTermRichParts(html + u">shepherd"_s, linksRecording(taps)).size(), 1);
    }
    // Covers both cases together. Reading on to the end again from each of the 31,250 marks would
    // pass over some 15 billion characters, so this loose limit tells the two ways of reading
    // apart even on a slow machine.
    EXPECT_LT(timer.elapsed(), 10'000);
}

const QString twoParagraphs =
    u"<p>Jesus went up the hill.</p> loose words <p>He sat down to teach.</p>"_s;

// Without a tap handler or a speech service the step is one block that keeps the loose words. With
// a handler it is split into paragraphs and the loose words between them fall away.
TEST(ExpandedContentBlocks, EachLayoutShowsWhatItShould) {
    const FiaStep step{.title = u"Look"_s, .html = twoParagraphs};
    const QList<RichBlock> plain = expandedContentBlocks({.step = step});
    ASSERT_EQ(plain.size(), 1);
    EXPECT_TRUE(textOf(plain[0].spans).contains(u"loose words"));

    QStringList read;
    const QList<RichBlock> tappable = expandedContentBlocks(
        {.step = step, .onBlockTap = [&](const QString& text) { read += text; }});
    ASSERT_EQ(tappable.size(), 2);
    EXPECT_EQ(textOf(tappable[1].spans), u"He sat down to teach."_s);
    // A tap on the first span hands over the text of the whole block.
    tappable[1].spans.front().onTap();
    EXPECT_EQ(read, QStringList{u"He sat down to teach."_s});

    EXPECT_TRUE(expandedContentBlocks(
                    {.step = {.html = u"<p>  </p>"_s}, .onBlockTap = [](const QString&) {}})
                    .isEmpty());

    // A block that is never closed hides none of those after it.
    QStringList texts;
    // The item and the heading are never closed and give no block, yet the two paragraphs between
    // them do, the one with a capital `<P>` included.
    for (const RichBlock& block : expandedContentBlocks(
             {.step = {.html = u"<li>Never closed <p>Para.</p><P>Shout.</p><h2>Open"_s},
              .onBlockTap = [](const QString&) {}})) {
        texts += textOf(block.spans);
    }
    EXPECT_EQ(texts, (QStringList{u"Para."_s, u"Shout."_s}));
}

class ReadAloudStep : public testing::Test, protected test::SpeechRig {
protected:
    // Waits for the service, so each test starts with speech ready to use.
    ReadAloudStep() { EXPECT_TRUE(await(tts.initialize({}))); }
};

TEST_F(ReadAloudStep, OnlyTheBlockOfTheSpokenSentenceIsHighlightedAndKeptInView) {
    const FiaStep step{.html = twoParagraphs};
    const QString spoken = htmlToPlainText(twoParagraphs);
    QList<int> taps;
    const ExpandedContentOptions options{
        .step = step, .ttsService = &tts, .onSentenceTap = [&](int index) { taps += index; }};
    await(tts.speak(spoken));
    devices.engine->reach(u"sat"_s);

    const QList<RichBlock> blocks = expandedContentBlocks(options);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(highlightedText(blocks[0].spans), QString());
    EXPECT_EQ(blocks[0].activeSentence, std::nullopt);
    EXPECT_EQ(highlightedText(blocks[1].spans), u"He sat down to teach."_s);
    // Sentences are numbered across blocks, and the loose words between the paragraphs take no
    // number of their own: the first block is sentence 0 and the second is 1.
    EXPECT_EQ(blocks[1].activeSentence, 1);

    // With a speech service and onSentenceTap, a tap reports the index of the sentence and not its
    // text.
    blocks[0].spans.front().onTap();
    EXPECT_EQ(taps, QList{0});
}

// The display text holds the first paragraph alone, so the second has no sentence to point to. Its
// tap has to fall back to onBlockTap with the block's own text.
TEST_F(ReadAloudStep, ABlockMissingFromTheDisplayTextStillReadsOnATap) {
    QStringList read;
    const QList<RichBlock> blocks =
        expandedContentBlocks({.step = {.html = twoParagraphs},
                               .onBlockTap = [&](const QString& text) { read += text; },
                               .displayText = u"Jesus went up the hill."_s,
                               .ttsService = &tts});
    ASSERT_EQ(blocks.size(), 2);
    blocks[1].spans.front().onTap();
    EXPECT_EQ(read, QStringList{u"He sat down to teach."_s});
}

// Nothing rebuilds the blocks here: the view is made before speech starts and has to pick up the
// change from the service, which may take some turns of the event loop.
TEST_F(ReadAloudStep, TheViewFollowsTheServiceByItself) {
    test::TestWindow w;
    const QString spoken = htmlToPlainText(twoParagraphs);
    auto& view =
        w.show(new ExpandedContent(w.ui(), {.step = {.html = twoParagraphs}, .ttsService = &tts}));
    await(tts.speak(spoken));
    devices.engine->reach(u"sat"_s);
    EXPECT_TRUE(test::waitUntil([&] {
        return highlightedText(view.blocks().blockView(1)->spans()) == u"He sat down to teach.";
    }));
}

// The blocks of a long step are worked out away from the window's thread, which only shows them.
TEST_F(ReadAloudStep, ALongStepIsWorkedOutWhileTheWindowGoesOn) {
    // A mebibyte in long paragraphs, the last of which marks a key term.
    QString html;
    int paragraphs = 0;
    for (; html.size() < (1 << 20); ++paragraphs) {
        html += u"<p>Paragraph %1 tells of the hill."_s.arg(paragraphs);
        // With the opening sentence this makes 401 sentences and about 10,000 characters a
        // paragraph, so a little over a hundred paragraphs reach the size asked for.
        for (int sentence = 0; sentence < 400; ++sentence) {
            html += u" Then the crowd sat down."_s;
        }
        html += u"</p>"_s;
    }
    html += uR"(<p>The <span data-resourceType="FIAKeyTerms">shepherd</span> calls.</p>)"_s;
    QStringList taps;
    QList<int> sentenceTaps;
    const ExpandedContentOptions options{
        .step = {.html = html},
        .keyTerms = linksRecording(taps),
        .ttsService = &tts,
        .onSentenceTap = [&](int index) { sentenceTaps += index; }};
    await(tts.speak(htmlToPlainText(html)));
    // The trailing blank keeps this from matching "Paragraph 10" and those after it.
    devices.engine->reach(u"Paragraph 1 "_s);

    test::TestWindow w;
    auto& view = w.show(new ExpandedContent(w.ui(), options));
    // The window has shown it and turned since, and the blocks are still being worked out.
    EXPECT_EQ(view.blocks().blockCount(), 0);
    // One more than `paragraphs`, for the paragraph with the key term added after the loop.
    ASSERT_TRUE(test::waitUntil([&] { return view.blocks().blockCount() == paragraphs + 1; }));
    w.settle();
    // The same options worked out directly, as the measure for what the view received.
    const QList<RichBlock> inPlace = expandedContentBlocks(options);
    ASSERT_EQ(inPlace.size(), paragraphs + 1);
    for (int block = 0; block < paragraphs + 1; ++block) {
        // Stops at the first difference instead of printing every long paragraph that differs.
        ASSERT_EQ(textOf(view.blocks().blocks()[block].spans), textOf(inPlace[block].spans));
    }
    // Only the first blocks are made at once, however many there are.
    EXPECT_TRUE(view.blocks().blockView(0));
    EXPECT_FALSE(view.blocks().blockView(paragraphs));

    // As the window's thread would have shown it: the sentence being read, the term's link, and
    // a tap on a sentence reading from there.
    EXPECT_EQ(highlightedText(view.blocks().blockView(1)->spans()),
              u"Paragraph 1 tells of the hill."_s);
    // Read from the block data, since the last block has no view of its own yet.
    const QList<SentenceSpan> last = view.blocks().blocks()[paragraphs].spans;
    EXPECT_EQ(textOf(last), u"The shepherd calls."_s);
    for (const SentenceSpan& span : last) {
        // Ordinary sentences can be tapped here as well, so the link is picked out by its text.
        if (span.text == u"shepherd" && span.onTap) {
            span.onTap();
        }
    }
    EXPECT_EQ(taps, QStringList{u"shepherd:shepherd"_s});
    view.blocks().blockView(1)->spans().front().onTap();
    // Paragraph 0 holds sentences 0 to 400, so paragraph 1 begins at 401.
    EXPECT_EQ(sentenceTaps, QList{401});
}

} // namespace
} // namespace orvel
