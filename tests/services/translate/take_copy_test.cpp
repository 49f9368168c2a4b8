/*
 * Runs copyTakeToMine on a take whose audio file is present, deleted or never named, and checks
 * the message for the outcome together with the number of takes then stored for the passage.
 */
#include "l10n/app_localizations.h"
#include "providers/takes/take_store.h"
#include "services/translate/take_copy.h"
#include "support/state/test_install.h"
#include "support/waiting.h"

#include <QFile>
#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(TakeCopy, IsStoredOrSaysWhatIsWrongWithTheTakesFile) {
    enum class File { sound, gone, none };
    const AppLocalizations l10n;
    const std::pair<File, std::optional<QString>> cases[] = {
        {File::sound, std::nullopt},
        {File::gone, l10n.takeAudioMissing()},
        {File::none, l10n.takeAudioMissing()},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(int(file));
        test::TestInstall install;
        TranslationRecording theirs = install.addTake(test::makeTake(u"theirs"_s));
        if (file == File::gone) {
            QFile::remove(theirs.filePath);
        } else if (file == File::none) {
            // A take with an empty path must give the same message as one whose file was deleted.
            theirs.filePath.clear();
        }
        const auto failure = test::await(copyTakeToMine(install->takes(), theirs));
        EXPECT_EQ(failure ? std::optional(takeCopyFailureMessage(l10n, *failure)) : std::nullopt,
                  message);
        // The take added above is already stored, so a failed copy leaves 1 and a successful one
        // makes 2.
        EXPECT_EQ(install->takes().recordingsFor(theirs.pericopeId).size(), failure ? 1 : 2);
    }
}

} // namespace
} // namespace orvel
