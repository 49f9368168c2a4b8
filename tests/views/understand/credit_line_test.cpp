/*
 * Checks that the attribution text built for a work joins its title, holder, source address and
 * provenance in a fixed order ahead of the licence paragraph.
 */
#include "utils/literals.h"
#include "views/understand/credit_line.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(LicenceNotice, NamesTheWorkItsHolderSourcesAndTheLicence) {
    const QString licence = u"Licensed under Creative Commons Attribution-ShareAlike 4.0 "
                            u"International (CC BY-SA 4.0).\n\n"
                            u"https://creativecommons.org/licenses/by-sa/4.0/"_s;
    // The fields are given in one order and printed in another: title, holder and address on
    // consecutive lines, then one paragraph per source.
    EXPECT_EQ(ccBySaNotice({.holderLine = u"© 2025 Holder"_s,
                            .sourceAddress = u"https://holder.example"_s,
                            .provenance = {u"First source"_s, u"Second source"_s},
                            .workTitle = u"The Work"_s}),
              u"The Work\n© 2025 Holder\nhttps://holder.example\n\n"
              u"Derived from First source\n\nDerived from Second source\n\n"_s +
                  licence);
    // Names that are not configured leave their lines out.
    EXPECT_EQ(ccBySaNotice({.holderLine = u"© 2022 Qv"_s}), u"© 2022 Qv\n\n"_s + licence);
}

} // namespace
} // namespace orvel
