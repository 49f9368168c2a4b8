#include "views/trust/names_in_text.h"

#include "l10n/display_text.h"
#include "utils/literals.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(NamesInText, ANameFromACodeCannotLeaveTheIsolateAroundIt) {
    // What a code may carry to close the isolate early and turn the rest of the sentence around.
    const std::pair<QString, QString> names[] = {
        {u"Bola\u2069\u202E detaler"_s, u"Bola detaler"_s},
        {u"\u2066\u2067\u2068Bola\u202A\u202B\u202C\u202D"_s, u"Bola"_s},
        {u"بولا"_s, u"بولا"_s},
    };
    for (const auto& [name, shown] : names) {
        EXPECT_EQ(nameInText(name), isolated(shown)) << name.toStdString();
        EXPECT_EQ(memberNameInText({.displayName = name}), isolated(shown)) << name.toStdString();
        EXPECT_EQ(circleNamesInText({name, name}, u", "_s),
                  isolated(shown) + u", "_s + isolated(shown))
            << name.toStdString();
    }
    EXPECT_EQ(nameInText({}, u"Eagle-Falcon-Hawk"_s), isolated(u"Eagle-Falcon-Hawk"_s));
}

} // namespace
} // namespace orvel
