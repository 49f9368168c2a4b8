/*
 * Checks how content HTML becomes text to show and text to read aloud, and how a place in the
 * second is led back to the first. Most tests run a table through htmlToPlainText, whose options
 * choose between the two texts, while a ShortLinkSpeech for one host lets links to it be spoken as
 * Bible references. The mapping tests build both texts from the same HTML before they ask for the
 * map. The last test covers the cache that keeps such results for one scope.
 */
#include "models/content_text/html_text.h"

#include "models/content_text/notes_text_cache.h"
#include "models/content_text/short_link_path.h"
#include "scripture/speech_citations.h"
#include "utils/literals.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// The capital in this host differs from the "links.example" given to ShortLinkSpeech, so each link
// built here also needs the host to match whatever its case.
QString link(QStringView path, QStringView label) {
    return uR"(<a href="https://Links.example/%1" class="x">%2</a>)"_s.arg(path, label);
}

QString spoken(const QString& html, const QString& language = {}) {
    return htmlToPlainText(html, {.contentLanguage = language},
                           ShortLinkSpeech(u"links.example"_s));
}

TEST(HtmlText, KeepsTheShapeOfBlocksAndDecodesOnlyTheBasicEntities) {
    // Entities may be escaped twice: "&amp;lt;" ends as "<". A blank beside "&nbsp;" leaves one
    // blank, and "&hellip;" stays as written. Only the en dash between numbers is read as "to"; a
    // hyphen stays.
    const std::pair<QString, QString> cases[] = {
        {u"<p>One</p> <P>Two<br/>Three</p>"_s, u"One\n\nTwo\nThree"_s},
        {u"<h2 id=t>Title</h2><p>Body</p>"_s, u"Title\n\nBody"_s},
        {u"<ul><li>a</li><li><b>b</b></li></ul>"_s, u"a\nb"_s},
        {u"&amp;lt;b&amp;gt; &nbsp;&#39;&hellip;"_s, u"<b> '&hellip;"_s},
        {u"verses 3–5, 3-5"_s, u"verses 3 to 5, 3-5"_s},
    };
    for (const auto& [html, text] : cases) {
        EXPECT_EQ(htmlToPlainText(html), text);
    }
    // Without trimming, the two leading blanks still shrink to one, and without speech the dash
    // stays.
    EXPECT_EQ(htmlToPlainText(u"  3–5 λόγος "_s, {.forSpeech = false, .trim = false}),
              u" 3–5 λόγος "_s);
}

// Quotation marks, brackets and a following comma go with the foreign words, and the blanks on
// both sides become one. A span set right to left goes whole, even with Latin letters in it. A
// line emptied this way stays as an empty line.
TEST(HtmlText, DropsOriginalScriptsWithWhatFramesThem) {
    const std::pair<QString, QString> cases[] = {
        {u"The word «λόγος» (logos) is"_s, u"The word (logos) is"_s},
        {u"a<br>“בְּרֵאשִׁית בָּרָא”, (λόγος)<br>b"_s, u"a\n\nb"_s},
        {u"In <em><span style=\"direction: rtl\">abc\n</span></em> it"_s, u"In it"_s},
        {u"so ἐν ἀρχῇ means"_s, u"so means"_s},
    };
    for (const auto& [html, text] : cases) {
        EXPECT_EQ(htmlToPlainText(html, {.dropOriginalScripts = true}), text);
    }
}

// Chapters are compared with the first segment, not the one before: after Genesis 1:1 both 2:3 and
// 2:5 name chapter 2, while 1:5 is just "5". Once a second book appears, every segment names its
// book. A path without a verse, with an unknown book or with three bounds gives nothing.
TEST(ShortLinks, PathsLeaveOutWhatTheFirstSegmentSaid) {
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u"Gen1:1,Gen1:5,Gen2:3,Gen2:05"_s, u"Genesis 1:1, 5, 2:3, 2:5"_s},
        {u"1Sam1:1-1Sam1:4,1Sam1:7-1Sam2:1,1Sam3:1-1Sam3:2"_s,
         u"1 Samuel 1:1 to 4, 7 to 2:1, 3:1 to 2"_s},
        {u"Gen1:1,Gen50:1-Exod2:3,Rev1:1"_s,
         u"Genesis 1:1, Genesis 50:1 to Exodus 2:3, Revelation 1:1"_s},
        {u"Gen1"_s, std::nullopt},
        {u"Xyz1:1"_s, std::nullopt},
        {u"Gen1:1-Gen2:3-Gen4:5"_s, std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(formatShortLinkPathForSpeech(path, {}), expected);
    }
}

// The label decides. One that cites chapter and verse, or only points, as "this verse" or "ici",
// gives way to the reference in the address; "v 3" and "see above." are spoken as they stand.
TEST(ShortLinks, AreSpokenAsReferences) {
    // French has no name here for Sirach, so the whole reference falls back to English, "to"
    // included. The dot of the host is a plain dot, which "linksXexample" does not match. A label
    // with a line break is kept, and the link after it is still replaced.
    const std::tuple<QString, QString, QString> cases[] = {
        {link(u"Gen1:1-Gen1:5", u"Gen 1:1–5"), {}, u"Genesis 1:1 to 5"_s},
        {link(u"Gen1:1", u"Mwanzo 1:1"), {}, u"Genesis 1:1"_s},
        {link(u"Gen1:3", u"v 3"), {}, u"v 3"_s},
        {u"in"_s + link(u"John3:16", u" <i>this</i> verse"), {}, u"in John 3:16"_s},
        {link(u"John3:16", u"see above."), {}, u"see above."_s},
        {link(u"John3:16", u""), {}, u""_s},
        {link(u"John3:16-John3:17", u"ici"), u"fra"_s, u"Jean 3:16 à 17"_s},
        {link(u"Sir1:1-Sir1:2", u"ici"), u"fra"_s, u"Sirach 1:1 to 2"_s},
        {uR"(<a href="https://linksXexample/John3:16">here</a>)"_s, {}, u"here"_s},
        {link(u"John3:16", u"this\nverse"), {}, u"this\nverse"_s},
        {link(u"Gen1:1", u"a\n") + link(u"John3:16", u"this verse"), {}, u"a\nJohn 3:16"_s},
    };
    for (const auto& [html, language, expected] : cases) {
        EXPECT_EQ(spoken(html, language), expected);
    }
}

// Content from outside may hold tags that never end. Each such tag is passed over once, rather
// than searched to the end of the text from each of its kind, which held the window for seconds.
TEST(HtmlText, MarkupThatNeverEndsCostsNoMoreThanItsLength) {
    constexpr qsizetype length = 1'000'000;
    // The division rounds down, so the text holds whole pieces only: the first piece has 40
    // characters and comes 25,000 times.
    const auto times = [&](const QString& piece) { return piece.repeated(length / piece.size()); };
    const std::pair<QString, HtmlTextOptions> cases[] = {
        {times(uR"(<a href="https://links.example/Gen1:1">x)"_s), {}},
        {u"<span"_s + times(u" direction: rtl"_s), {.dropOriginalScripts = true}},
        {times(u"<span style=\"direction: ltr\">λ"_s), {.dropOriginalScripts = true}},
    };
    QElapsedTimer timer;
    timer.start();
    for (const auto& [html, options] : cases) {
        EXPECT_FALSE(spoken(html).isNull());
        EXPECT_FALSE(htmlToPlainText(html, options, ShortLinkSpeech(u"links.example"_s)).isNull());
    }
    // The limit covers all six conversions together, two for each case.
    EXPECT_LT(timer.elapsed(), 10'000);
}

TEST(HtmlText, MapsTheSpokenTextBackAcrossLinksRangesAndBooks) {
    const QString html =
        u"<p>Read %1 and Rom 1:2–3. Then pray.</p>"_s.arg(link(u"1Cor13:4", u"it"));
    const QString display = htmlToPlainText(html, {.forSpeech = false});
    // Book names in plain text are expanded in a second step, after the links, so the map has to
    // bridge both changes: "Then" stands at 45 in the spoken text and at 23 in the shown one.
    const QString said = expandBibleBookNamesForSpeech(spoken(html));
    ASSERT_EQ(said, u"Read 1 Corinthians 13:4 and Romans 1:2 to 3. Then pray."_s);

    const auto map =
        htmlToSpokenRewriteMap({}, display, html, said, false, ShortLinkSpeech(u"links.example"_s));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->displayOffsetForSpoken(static_cast<int>(said.indexOf(u"Then"))),
              display.indexOf(u"Then"));
}

// A "<" that opens no tag is text, as a browser shows it: the words after it stay, and what is
// read aloud is still found in what is shown, so that the sentence being read can be marked.
TEST(HtmlText, AStrayAngleBracketLosesNoWordsAndTheReadingStillFollowsTheText) {
    struct Case {
        QString html;
        bool dropOriginalScripts = false;
        QString shown;
        QString said;
    };
    // In the last case the Greek word goes before dashes are read. The dash then stands between 4
    // and 7 and is spoken as "to", while the shown text keeps "4— 7".
    const Case cases[] = {
        {u"3 < 5, see %1."_s.arg(link(u"Mark1:1", u"Mk 1:1")), false, u"3 < 5, see Mk 1:1."_s,
         u"3 < 5, see Mark 1:1."_s},
        {u"<%1>"_s.arg(link(u"Mark1:1", u"Mk 1:1")), false, u"<Mk 1:1>"_s, u"<Mark 1:1>"_s},
        {u"I <3 this <b>verse</b> <<i>now</i>"_s, false, u"I <3 this verse <now"_s,
         u"I <3 this verse <now"_s},
        {u"1–3 and 4—ἀρχῇ 7"_s, true, u"1–3 and 4— 7"_s, u"1 to 3 and 4 to 7"_s},
    };
    const ShortLinkSpeech links(u"links.example"_s);
    for (const auto& [html, dropOriginalScripts, shown, said] : cases) {
        const QString display = htmlToPlainText(
            html, {.dropOriginalScripts = dropOriginalScripts, .forSpeech = false}, links);
        const QString spokenText =
            htmlToPlainText(html, {.dropOriginalScripts = dropOriginalScripts}, links);
        EXPECT_EQ(display, shown) << html;
        EXPECT_EQ(spokenText, said) << html;
        // The map gets the same dropOriginalScripts as both texts, since it has to follow the same
        // omissions.
        const auto map =
            htmlToSpokenRewriteMap({}, display, html, spokenText, dropOriginalScripts, links);
        ASSERT_TRUE(map) << html;
        // The offset just past the last spoken character is valid too and leads to the end of the
        // shown text.
        EXPECT_EQ(map->displayOffsetForSpoken(static_cast<int>(spokenText.size())), display.size())
            << html;
    }
}

TEST(NotesTextCache, IsBoundedAndLastsForOneScope) {
    NotesTextCache cache;
    cache.beginScope({u"a"_s, u"en"_s});
    // Notes lose their original scripts without being asked. With caching off the text is still
    // made, but nothing is stored.
    EXPECT_EQ(cache.notesPlainText(u"1–2 λόγος"_s, {.cache = false}), u"1 to 2"_s);
    EXPECT_EQ(cache.size(), 0U);
    // The options are part of what tells entries apart; otherwise the second call would get the
    // spoken text of the first.
    EXPECT_NE(cache.notesPlainText(u"1–2"_s), cache.notesPlainText(u"1–2"_s, {.forSpeech = false}));

    // The loop asks for one text more than the cache can hold, so older entries have to give way.
    for (size_t number = 0; number <= NotesTextCache::capacity; ++number) {
        ASSERT_EQ(cache.notesPlainText(u"<p>%1</p>"_s.arg(number)), QString::number(number));
    }
    // Beginning the same scope again keeps the entries; a change of language alone empties the
    // cache.
    cache.beginScope({u"a"_s, u"en"_s});
    EXPECT_EQ(cache.size(), NotesTextCache::capacity);
    cache.beginScope({u"a"_s, u"fr"_s});
    EXPECT_EQ(cache.size(), 0U);
}

} // namespace
} // namespace orvel
