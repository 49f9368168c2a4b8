#include "models/content_text/html_text.h"
#include "models/content_text/original_scripts.h"
#include "utils/literals.h"
#include "views/content_views/notes_html_blocks.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace orvel {
namespace {

QString shownText(const QString& html, bool drop) {
    return htmlToPlainText(html, {.dropOriginalScripts = drop, .forSpeech = false});
}

/// What `current` adds to `previous`, past the filler between blocks.
QString addedText(const QString& current, const QString& previous) {
    const bool continues = !previous.isEmpty() && current.startsWith(previous);
    return current == previous ? QString()
           : continues         ? skipInterBlockFiller(current.mid(previous.size()))
                               : current;
}

/// What placing means, said the slow way: each block takes what the display text of the HTML up
/// to its end adds to that of the HTML up to the end of the block before.
QList<std::optional<int>> placedByPrefixes(const QString& html, bool drop) {
    const QString source = withoutDivisionTags(html);
    const QString full = shownText(source, drop);
    QList<qsizetype> ends;
    for (const NotesHtmlBlock& block : notesHtmlBlocks(source)) {
        if (block.tag != u"ul" && block.tag != u"ol") {
            ends.append(block.end);
            continue;
        }
        const qsizetype innerStart = block.end - block.tag.size() - 3 - block.innerHtml.size();
        for (const ClosedHtmlElement& item : notesListItems(block.innerHtml)) {
            ends.append(innerStart + item.end);
        }
    }
    QList<std::optional<int>> starts;
    QString previous;
    QString previousRaw;
    for (const qsizetype end : ends) {
        const QString current = shownText(source.left(end), drop);
        const QString currentRaw = drop ? shownText(source.left(end), false) : current;
        const QString added = addedText(current, previous);
        const QString addedRaw = addedText(currentRaw, previousRaw);
        const bool stripped =
            drop && !addedRaw.isEmpty() && stripOriginalScripts(addedRaw) != addedRaw;
        if (!added.trimmed().isEmpty() && !stripped && full.startsWith(current)) {
            starts.append(static_cast<int>(current.size() - added.size()));
        } else {
            starts.append(std::nullopt);
        }
        previous = current;
        previousRaw = currentRaw;
    }
    return starts;
}

TEST(BlockPlacing, PlacesEveryShapeAsTheTextUpToEachBlockDoes) {
    const QString greek = u"<span style=\"direction: ltr\">ἀγάπη</span>"_s;
    const QStringList shapes{
        u"<h2>Title</h2><p> </p><ul><li>One</li><li>Two</li></ul><p>End.</p>"_s,
        u"<p>Hello </p><p>there</p>\n\n<p>again &amp; again</p>"_s,
        u"<blockquote>Quoted</blockquote><p>After</p><ol><li>a</li></ol><h3>Next</h3>"_s,
        u"<div><p>In a division</p></div><div><h1>Head</h1><p>Body <b>bold</b></p></div>"_s,
        u"<p>Love, "_s + greek + u", is patient.</p><p>Kind.</p>"_s,
        u"<p>"_s + greek + u"</p><p>Said plainly.</p><p>\""_s + greek + u"\" again</p>"_s,
        u"<p>"_s + greek + u" said</p><p>Then</p>"_s,
        u"<p>One<br>two</p><p></p><p>   </p><h4>Last</h4>"_s,
        u"<ul><li>Outer<ul><li>inner</li></ul></li><li>second</li></ul><p>tail</p>"_s,
        u"<p>Open without end<p>Next</p>"_s,
        u"Loose text <p>then a block</p> and more loose <p>and one more</p>"_s,
        u"<p>Before <span style=\"direction: ltr\">ἀγάπη</p><p>across</span> blocks</p>"_s,
        u"<p>A &amp;</p>&nbsp;<p>&lt;b&gt; escaped</p><h2>  spaced  </h2>"_s,
        // A quotation around a block leaves out text that the same text after it could pass for.
        u"<h2>d</h2><span style=\"direction: rtl\">w<blockquote></blockquote></span>w"_s,
        u".<span style=\"direction: rtl\"><h2></h2>1<p></p></span>1"_s,
        // A line of a quotation and punctuation alone is left out whole, and takes nothing of the
        // same punctuation after it.
        u"<p>x</p><p>: <span style=\"direction: ltr\">ab</span></p><p>:</p>"_s,
        u"<blockquote></blockquote>.<span style=\"direction: rtl\"><h5></span></h5>"_s,
        // Hebrew between blocks, outside any quotation, is left out with the quotations.
        u"<p>One.</p> שָׁלוֹם <p>Two.</p>\n\"שָׁלוֹם\"\n<p>Three.</p>ש: <h2>Four</h2>"_s,
        u"<p>One</p>(ש)<p>: <span style=\"direction: rtl\">ש</span></p>שָׁלוֹם word<p>Two</p>"_s,
    };
    for (const QString& html : shapes) {
        for (const bool drop : {false, true}) {
            EXPECT_EQ(notesBlockDisplayStarts(html, drop), placedByPrefixes(html, drop))
                << html.toStdString() << (drop ? " without quotations" : "");
        }
    }
}

TEST(BlockPlacing, ALongNoteIsPlacedInTimeThatGrowsWithItsLength) {
    // Placed by prefixes, a note of this many blocks takes minutes.
    const QString greek = u"<span style=\"direction: rtl\">שָׁלוֹם</span>"_s;
    const QString paragraphs[] = {
        u"<p>Paragraph %1 says one thing. Then it says another.</p>\n"_s,
        u"<p>"_s + greek + u" opens paragraph %1, which is said without it.</p>\n"_s,
    };
    for (const QString& paragraph : paragraphs) {
        QString html;
        for (int index = 0; index < 12'000; ++index) {
            html += paragraph.arg(index);
        }
        QElapsedTimer timer;
        timer.start();
        const QList<std::optional<int>> starts = notesBlockDisplayStarts(html, true);
        EXPECT_LT(timer.elapsed(), 20'000) << paragraph.toStdString();
        ASSERT_EQ(starts.size(), 12'000);
        if (html.contains(greek)) {
            EXPECT_EQ(starts.back(), std::nullopt) << "a block without its quotation";
        } else {
            ASSERT_TRUE(starts.back());
            EXPECT_EQ(shownText(html, true).mid(*starts.back(), 15), u"Paragraph 11999"_s);
        }
    }
}

} // namespace
} // namespace orvel
