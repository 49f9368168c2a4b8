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

/// The steward's flows through the Share tab's doors: other tools' exports and shared bundles
/// imported, hand-made hostile files refused, and a bundle or files exported.
class ShareTabFlows {
public:
    /// Files are exported to `outside`, where the files to import lie too. While `isFocused`
    /// holds, only the focused flow runs, and an export leaves its flow open for the next.
    ShareTabFlows(const StewardWindow& window, ScriptedFileDialogs& fileDialogs, QString outside,
                  Journal& journal, Dice& dice, const bool& isFocused);

    void importOtherToolsExport();
    void importSharedBundle();
    /// Opens a hand-made hostile file in the Share tab, which must refuse it with a message and
    /// write nothing outside the profile.
    void importHostileFile();
    void exportBundle();
    /// Exports the recordings, or their verse text where a take has some, as files in a ZIP.
    void exportFiles();

private:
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
