#pragma once

#include "soak/dice.h"
#include "soak/journal.h"

#include <QString>
#include <QStringList>

namespace orvel {
struct AppScope;
} // namespace orvel

namespace orvel::test {

class ScriptedFileDialogs;
class StewardWindow;
class UiDriver;

/// The steward's flows through the Share tab's doors: other tools' exports, shared bundles and a
/// team member's imported, hand-made hostile files refused, and a bundle or files exported.
class ShareTabFlows {
public:
    /// Files are exported to `outside`, where the files to import lie too. While `isFocused`
    /// holds, only the focused flow runs, and an export leaves its flow open for the next.
    ShareTabFlows(const StewardWindow& window, ScriptedFileDialogs& fileDialogs, QString outside,
                  Journal& journal, Dice& dice, const bool& isFocused);

    void importOtherToolsExport();
    void importSharedBundle();
    /// Opens a hand-made hostile file in the Share tab, which must refuse it with a message and
    /// write nothing outside the profile. Of a recording tool's hostile export, it may take the
    /// takes whose audio it could read, into a project of their own.
    void importHostileFile();
    void exportBundle();
    /// Exports the recordings, or their verse text where a take has some, as files in a ZIP.
    void exportFiles();
    /// Imports one of the bundles of a second member of the team, as the user does, and notes in
    /// the journal what the window acknowledged of it. Each is honest, and refusing one is a
    /// fault. Now and then the bundle is one that the member signed and whose contents lie
    /// instead, which the tab must refuse, or take without harm to the receiver's own project and
    /// takes, while the window goes on answering.
    void importTeamMembersBundle();

private:
    void importHonestBundle();
    void importLyingBundle();
    /// Picks `file` in the Share tab's import, and waits for its contents to show or for a
    /// message. True when they show; `said` is the last message.
    [[nodiscard]] bool importFile(const QString& file, const char* step, QString& said);
    /// Closes the contents of the bundle and goes back to the translator's project.
    void closeImportContents();
    /// Declines the offer of texts, if asked, and notes the takes of an acknowledged import.
    void finishToolImport(bool offersTexts, bool isImported, const QString& file);
    /// The takes that are not the translator's own.
    [[nodiscard]] QStringList importedTakes() const;

    const StewardWindow& _window;
    const AppScope& _app;
    const UiDriver& _ui;
    ScriptedFileDialogs& _fileDialogs;
    QString _outside;
    Journal& _journal;
    Dice& _dice;
    const bool& _isFocused;
};

} // namespace orvel::test
