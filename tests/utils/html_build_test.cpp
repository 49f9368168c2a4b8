/*
 * Checks that text is escaped for HTML and that a titled list is appended to a buffer without
 * disturbing what it holds.
 */
#include "utils/html_build.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(HtmlBuild, EscapesMarkupButNotQuotes) {
    const std::pair<QString, QString> cases[] = {
        {u"a < b > c & d"_s, u"a &lt; b &gt; c &amp; d"_s},
        {u"&amp;"_s, u"&amp;amp;"_s},
        {u"<&>"_s, u"&lt;&amp;&gt;"_s},
        {u"\"it's\""_s, u"\"it's\""_s},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(escapeHtmlText(text), escaped) << text.toStdString();
    }
}

TEST(HtmlBuild, WritesATitledListOfTheItemsThatHoldText) {
    QString buffer = u"<p>x</p>"_s;
    // Items are trimmed and blank ones dropped, while the title is only escaped, so its trailing
    // space stays.
    writeHtmlListSection(buffer, u"Terms & names "_s, {u"  grace "_s, u""_s, u"a<b"_s, u"\n\t"_s});
    EXPECT_EQ(buffer,
              u"<p>x</p><h3>Terms &amp; names </h3><ul><li>grace</li><li>a&lt;b</li></ul>"_s);
}

TEST(HtmlBuild, WritesNothingForBlankItems) {
    QString buffer = u"<p>x</p>"_s;
    // A no-break space counts as blank, and without items the title is left out too.
    writeHtmlListSection(buffer, u"Cultural notes"_s, {u" "_s, u"\u00a0\n"_s});
    writeHtmlListSection(buffer, u"Cultural notes"_s, {});
    EXPECT_EQ(buffer, u"<p>x</p>"_s);
}

} // namespace
} // namespace orvel
