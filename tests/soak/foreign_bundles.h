#pragma once

#include "soak/dice.h"
#include "soak/journal.h"

#include <QString>
#include <QStringList>

namespace orvel {
class Clock;
class SecureStore;
struct AppScope;
struct DeviceIdentity;
} // namespace orvel

namespace orvel::test {

class ScriptedFileDialogs;
class StewardWindow;
class UiDriver;

/// The bundles that a second member of the translator's team has sent, in `outside`.
[[nodiscard]] QStringList foreignBundlesIn(const QString& outside);

/// Makes the work of a second member of the team as that member's own install exports it: a
/// project of its own with takes in passages it added, text and voice comments on them, and a
/// later bundle of the same project with a take recorded again, one take more and a further
/// comment. Both are signed by the member, whom it adds to a circle of the profile's `secrets`
/// beside `receiver`, as the key exchange does. For a new profile, before the window opens.
void makeForeignBundles(SecureStore& secrets, const Clock& clock, const DeviceIdentity& receiver,
                        const QString& outside);

/// Imports one of the team member's bundles from the Share tab, as the user does, and notes in the
/// journal what the window acknowledged of it. A bundle that it refuses is a fault: each is honest.
/// Now and then the bundle is one that the member signed and whose contents lie instead, which the
/// tab must refuse, or take without harm to the receiver's own project and takes, while the window
/// goes on answering.
class ForeignImports {
public:
    ForeignImports(const StewardWindow& window, ScriptedFileDialogs& fileDialogs, QString outside,
                   Journal& journal, Dice& dice);

    void importOne();

private:
    void importHonest();
    void importLie();
    /// Picks `file` in the Share tab's import, and waits for its contents to show or for a
    /// message. True when they show; `said` is the last message.
    [[nodiscard]] bool importFile(const QString& file, const char* step, QString& said);
    /// Closes the contents of the bundle and goes back to the translator's project.
    void closeContents();

    const StewardWindow& _window;
    const AppScope& _app;
    const UiDriver& _ui;
    ScriptedFileDialogs& _fileDialogs;
    QString _outside;
    Journal& _journal;
    Dice& _dice;
};

} // namespace orvel::test
