#pragma once

namespace orvel {
class MainWindow;
}

namespace orvel::test {

/// Holds the Choose tab of a start that no kill breaks off to the passages of its division: once
/// the check is over, a division of packaged passages, or of the project's own, lists them under
/// their books, and Mine lists every passage of the user's own. With `everyBookHasTakes`, the
/// project's own list, as the packaged lists that cover the whole Bible, must start at Genesis and
/// name all 66 books, in the interface language. A start on another tab is held only with
/// `opensChoose`, which then goes to the Choose tab.
void auditFirstScreen(const MainWindow& window, bool everyBookHasTakes, bool opensChoose);

} // namespace orvel::test
