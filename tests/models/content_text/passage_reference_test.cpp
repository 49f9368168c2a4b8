#include "models/content_text/passage_reference.h"

#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QString host = u"links.example"_s;

TEST(PassageReference, ReadsEveryFormThatContentCites) {
    const std::pair<QString, QString> cases[] = {
        // Short-link addresses and paths.
        {u"https://links.example/Gen1:1-Gen1:5"_s, u"01001001-01001005"_s},
        {u"HTTP://LINKS.Example/John3:16"_s, u"43003016-43003016"_s},
        {u"https://links.example/1Sam3:10?lang=en#top"_s, u"09003010-09003010"_s},
        {u"https://links.example/Gen1%3A1"_s, u"01001001-01001001"_s},
        {u"Gen1:1,Gen2:3-Gen2:5"_s, u"01001001-01001001;01002003-01002005"_s},
        {u"Mark1:40-Mark2:3"_s, u"41001040-41002003"_s},
        {u"  Rev22:21 "_s, u"66022021-66022021"_s},
        // Chapter and verse.
        {u"Mark 1:1"_s, u"41001001-41001001"_s},
        {u"Mark 1:1–8"_s, u"41001001-41001008"_s},
        {u"Mark 1:1 - 8"_s, u"41001001-41001008"_s},
        {u"Mark 1:40—2:3"_s, u"41001040-41002003"_s},
        {u"1 Samuel  3.10"_s, u"09003010-09003010"_s},
        {u"Gen 01:05"_s, u"01001005-01001005"_s},
        {u"gen1:1"_s, u"01001001-01001001"_s},
        {u"Juan 3.16"_s, u"43003016-43003016"_s},
        // Stored index references.
        {u"41001001"_s, u"41001001-41001001"_s},
        {u"41001001-41001008"_s, u"41001001-41001008"_s},
        {u"41001001-41001008;41002001-41002003"_s, u"41001001-41001008;41002001-41002003"_s},
    };
    for (const auto& [text, reference] : cases) {
        EXPECT_EQ(parsePassageReference(text, host), reference) << text.toStdString();
    }
}

TEST(PassageReference, RefusesWhatCitesNoCanonicalPassage) {
    const QString refused[] = {
        u""_s,
        u"   "_s,
        u"https://other.example/Gen1:1"_s,         // another host
        u"https://links.example.org/Gen1:1"_s,     // a longer host
        u"ftp://links.example/Gen1:1"_s,           // another scheme
        u"https://links.example/"_s,               // no path
        u"https://links.example/Sir1:1"_s,         // a deuterocanonical book
        u"https://links.example/Gen1"_s,           // no verse
        u"https://links.example/Gen1:1-2:3-4:5"_s, // three bounds
        u"https://links.example/Gen1:1-5"_s,       // the end does not name its book
        u"Gen1:5-Gen1:1"_s,                        // backwards
        u"Gen1:1-Exod2:3"_s,                       // into another book
        u"Gen0:1"_s,
        u"Gen1:0"_s,
        u"see Gen1:1 above"_s, // something around the reference
        u"Mark 1"_s,           // a chapter alone
        u"Mark 1:8-1"_s,
        u"Mark 1:1000"_s,
        u"Nowhere 1:1"_s,
        u"this verse"_s,
        u"41001008-41001001"_s,
        u"41001001-42001001"_s,
        u"41000000"_s,  // a heading, not a verse
        u"67001001"_s,  // no such book
        u"4100100"_s,   // not padded
        u"41001001;"_s, // an empty range
    };
    for (const QString& text : refused) {
        EXPECT_FALSE(parsePassageReference(text, host)) << text.toStdString();
    }
    // Without a host no address is a short link, and no address is anything else either.
    EXPECT_FALSE(parsePassageReference(u"https://links.example/Gen1:1"_s, {}));
}

TEST(PassageReference, TellsShortLinkAddressesByTheirStart) {
    EXPECT_TRUE(isShortLinkAddress(u"http://links.example/x"_s, host));
    EXPECT_TRUE(isShortLinkAddress(u"HTTPS://Links.Example/Gen1:1"_s, host));
    EXPECT_FALSE(isShortLinkAddress(u"https://links.example"_s, host));
    EXPECT_FALSE(isShortLinkAddress(u"https://links.examples/x"_s, host));
    EXPECT_FALSE(isShortLinkAddress(u" https://links.example/x"_s, host));
    EXPECT_FALSE(isShortLinkAddress(u"https://links.example/x"_s, {}));
}

} // namespace
} // namespace orvel
