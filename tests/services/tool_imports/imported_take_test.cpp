/*
 * Stores passages for "p1", then asks a lookup over the same preferences for the id that belongs
 * to a wanted title. A match gives the stored id, and no match gives a new one that begins with
 * "custom-".
 */
#include "services/tool_imports/imported_take.h"

#include "providers/passages/custom_passage_service.h"
#include "support/state/test_install.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(ImportPassageLookup, FindsAPassageAnEarlierVersionTitledWithWhatShowsNothing) {
    test::TestInstall install;
    CustomPassageService stored(install.preferences());
    stored.load(u"p1"_s);
    for (const auto& [id, title] : {std::pair(u"song"_s, u"Song"_s), std::pair(u"space"_s, u" "_s),
                                    std::pair(u"mark"_s, u"\u200F"_s)}) {
        stored.add({.id = id, .title = title});
    }
    ImportPassageLookup lookup(install.preferences(), u"p1"_s, install.clock());
    using Wanted = ImportPassageLookup::Wanted;
    // " song " finds "Song" despite its spaces and small letter. An earlier title counts only when
    // it shows nothing and equals the stored one: U+200E does not match U+200F, and "Song" as an
    // earlier title is passed over.
    const std::pair<Wanted, QString> cases[] = {
        {{.lookupTitle = u" song "_s}, u"song"_s},
        {{.lookupTitle = u"Passage 7"_s, .earlierLookupTitle = u" "_s}, u"space"_s},
        {{.lookupTitle = u"Passage 8"_s, .earlierLookupTitle = u"\u200F"_s}, u"mark"_s},
        {{.lookupTitle = u"Passage 9"_s, .earlierLookupTitle = u"\u200E"_s}, QString()},
        {{.lookupTitle = u"Passage 10"_s, .earlierLookupTitle = u"Song"_s}, QString()},
    };
    for (const auto& [wanted, found] : cases) {
        const QString id = lookup.passageFor(wanted);
        // An empty expected id stands for a passage that had to be made.
        if (found.isEmpty()) {
            EXPECT_TRUE(id.startsWith(u"custom-"_s)) << id.toStdString();
        } else {
            EXPECT_EQ(id, found) << wanted.lookupTitle.toStdString();
        }
    }
}

} // namespace
} // namespace orvel
