/*
 * Covers how a failed import is told to the user: whether an error or one of its causes means a
 * file too large, which wording an error gets, and where that wording appears. The errors are
 * built by hand as exception pointers, nested or null. The wording is compared as text first, and
 * then looked for in a test window.
 */
#include "views/import_failure/import_failure.h"

#include "providers/orvel_app_state.h"
#include "services/bundles/bundle_exception.h"
#include "support/ui/test_window.h"
#include "utils/literals.h"

#include <filesystem>

namespace orvel {
namespace {

using namespace std::chrono_literals;

// The given text becomes part of the exception's message, so a case can carry its sign in the
// words while the code says something else.
std::exception_ptr fileSystemError(int code, const char* what = "copy") {
    return std::make_exception_ptr(
        std::filesystem::filesystem_error(what, std::error_code(code, std::system_category())));
}

// The cause may be null, which stands for a bundle error that nothing else led to.
std::exception_ptr bundleError(std::exception_ptr cause, bool userFacing = false) {
    return std::make_exception_ptr(BundleException(u"cannot read"_s, std::move(cause), userFacing));
}

TEST(ImportFailure, RecognisesAFileTooLargeForACloudFolderThroughItsCauses) {
    // The first three cases are one number in three forms: 223 is 0xDF, and -2147024673 is
    // 0x800700DF read as a signed 32-bit number. The search must go through more than one level of
    // causes, and end quietly at a null one.
    const std::pair<std::exception_ptr, bool> cases[] = {
        {fileSystemError(223), true},
        {fileSystemError(-2147024673), true},
        {fileSystemError(5, "Error 0x800700DF while reading"), true},
        {fileSystemError(5), false},
        {std::make_exception_ptr(std::runtime_error("The File size exceeds the limit allowed")),
         true},
        {std::make_exception_ptr(std::runtime_error("disk full")), false},
        {bundleError(bundleError(fileSystemError(223))), true},
        {bundleError(std::make_exception_ptr(std::runtime_error("disk full"))), false},
        {bundleError(nullptr), false},
        {nullptr, false},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(isWindowsFileTooLargeError(error), expected);
    }
}

TEST(ImportFailure, ChoosesTheFirstWordingThatApplies) {
    test::TestWindow window;
    const AppLocalizations& l10n = window.l10n();
    const QString fallback = l10n.importFailed();
    // Order matters where two wordings fit: a bundle error marked as meant for the user keeps its
    // own message, though its cause is a file too large. Without the mark, the same cause decides.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(AppStateNotReadyException(20s)), l10n.importNotReadyFailed()},
        {std::make_exception_ptr(StoreUnreadableException()), l10n.importNotReadyFailed()},
        {bundleError(fileSystemError(223), true), u"cannot read"_s},
        {bundleError(fileSystemError(223)), l10n.importFileTooLargeLocalCopy()},
        {bundleError(nullptr), fallback},
        {nullptr, fallback},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(importFailureMessage(error, l10n, fallback), expected);
    }
}

TEST(ImportFailure, ShowsInstructionsForAStateThatDidNotLoadAndASnackBarOtherwise) {
    test::TestWindow window;
    auto* view = new QWidget;
    window.show(view);
    const Ui ui = window.ui();

    presentImportFailure(ui, view, std::make_exception_ptr(AppStateNotReadyException(20s)),
                         window.l10n().importFailed(), {.isSetup = true});
    ASSERT_TRUE(window.waitFor(window.l10n().welcomeNotReadyFailed()));
    window.click(window.l10n().doneButton());
    EXPECT_TRUE(window.waitForGone(window.l10n().welcomeNotReadyFailed()));

    presentImportFailure(ui, view, nullptr, window.l10n().importFailed());
    EXPECT_EQ(window.snackBarText(), window.l10n().importFailed());

    QString shown;
    // The given callback receives the text, and the bundle's own message wins over the fallback
    // passed in.
    presentImportFailure(ui, view, bundleError(nullptr, true), u"unused"_s,
                         {.showOrdinaryError = [&shown](const QString& text) { shown = text; }});
    EXPECT_EQ(shown, u"cannot read"_s);

    // Clears the earlier message, which the last check would otherwise find.
    window.ui().snackBars.clear();
    // A QPointer turns null once its widget is deleted, as when a view closes before its import
    // fails. Nothing may be shown then.
    const QPointer<QWidget> gone = new QWidget;
    delete gone.data();
    presentImportFailure(ui, gone, nullptr, window.l10n().importFailed());
    EXPECT_EQ(window.snackBarText(), QString());
}

} // namespace
} // namespace orvel
