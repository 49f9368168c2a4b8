#include "l10n/pericope_labels.h"

#include "l10n/app_localizations.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(PericopeLabel, PutsTheBookInTheInterfaceLanguage) {
    const struct {
        QString tag, book, reference, label;
    } cases[] = {
        {"es", "Genesis", "1:1-5", "Génesis 1:1-5"},
        {"zh_Hant", "Genesis", "1", "創世記 1"},
        {"es", "Custom", "", "Personalizado"},
        {"es", "custom", "2", "custom 2"},
        {"es", "", "5:1", "5:1"},
        // A book or reference from another install keeps no override that would turn the line
        // around, nor an isolate it leaves open.
        {"es", "\u202EGenesis", "1:1-5", "Génesis 1:1-5"},
        {"en", "Harvest\u2067", "\u202E3:1", "Harvest 3:1"},
    };
    for (const auto& [tag, book, reference, label] : cases) {
        EXPECT_EQ(formatPericopeBookReference(book, l10nForUiLanguage(tag), reference), label);
    }
}

} // namespace
} // namespace orvel
