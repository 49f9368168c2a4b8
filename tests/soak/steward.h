#pragma once

#include "soak/dice.h"
#include "soak/journal.h"
#include "soak/share_tab_flows.h"
#include "soak/steward_window.h"
#include "soak/their_takes.h"

#include "models/projects/project.h"

#include <QString>

#include <functional>

namespace orvel {
struct AppScope;
class GetContentScreen;
} // namespace orvel

namespace orvel::test {

class ScriptedFileDialogs;
class UiDriver;

/// The places of one profile that the work around the takes uses.
struct StewardPlaces {
    /// The application's own content root.
    QString internalRoot;
    /// The folder that "Change location" chooses; content goes into a folder inside it.
    QString chosenFolder;
    /// Where exports are saved and files to import lie.
    QString outside;
    /// The content set that the catalogue serves.
    QString contentFolder;
};

/// The content root that `root` names.
[[nodiscard]] QString rootFolder(const StewardPlaces& places, const Root& root);

/// Does the work around the takes by clicks: installs content, imports content bundles, changes
/// where content lies or moves it, reads a term's source aloud, backs up and saves a recovery
/// package, and leaves the Share
/// tab's other imports and exports to `ShareTabFlows`. It notes in the journal what the
/// application acknowledged, and prints a "DID" line for each.
class Steward {
public:
    Steward(const AppScope& app, const UiDriver& ui, ScriptedFileDialogs& fileDialogs,
            StewardPlaces places, Journal& journal, Dice& dice,
            std::function<void(const char*)> onStep);

    void doSomething();
    /// Does only the flow that `focus` names, with whatever it needs done first: "tool-import",
    /// "move", "shared-import", "hostile-import", "export", "term-reading", "term-recording",
    /// "copy-to-mine", "recovery-package", "catalogue", "backup", "delete-project" or "workbook".
    /// False when the translator is to record first: where the flow needs a saved take, and now
    /// and then among hostile imports.
    [[nodiscard]] bool doFocused(const QString& focus);

private:
    void installContent();
    void importContentBundle();
    void importContentBundle(const QString& id);
    /// Imports a bundle that no place holds yet.
    void importNewContentBundle();
    [[nodiscard]] bool hasSavedTake() const;
    /// Opens the source of a glossary term from Translate and reads it aloud for a while.
    void readTermAloud();
    /// Records a voice note in the sheet of a new key term, stops it, and gives the term up.
    void recordTermVoice();
    void changeRoot();
    /// The text of the button that moves the content away from where it lies, once it could show.
    [[nodiscard]] QString offeredMove(bool inChosen) const;
    /// Notes where content lies after a change of place or a move that ended.
    void noteRootChanged(bool moved, bool succeeded, const Root& destination);
    void noteCopyAskedFor(const QString& id);
    void backUp();
    /// A project that an import made and that holds takes.
    [[nodiscard]] std::optional<Project> projectToDelete() const;
    /// Deletes such a project for good from the project sheet, or imports one first.
    void deleteProject();
    /// Saves a recovery package from the backup sheet's own tab, as an export of its own.
    void exportRecoveryPackage();
    /// Opens where the workbooks of the translator's project are offered: the progress page's
    /// menu, or the Share tab of a collection of every project.
    void openWorkbookExports(bool ofCollection);
    /// Saves a workbook of the takes or of the chapters, as an export of its own.
    void exportWorkbook();

    StewardWindow _window;
    const AppScope& _app;
    const UiDriver& _ui;
    ScriptedFileDialogs& _fileDialogs;
    StewardPlaces _places;
    Journal& _journal;
    Dice& _dice;
    /// Only the focused flow runs: every change of place moves the content.
    bool _isFocused = false;
    ShareTabFlows _share;
    TheirTakes _theirs;
};

} // namespace orvel::test
