#pragma once

#include "soak/dice.h"
#include "soak/journal.h"

namespace orvel {
struct AppScope;
class WaveformTimeline;
} // namespace orvel

namespace orvel::test {

class UiDriver;

/// Does a translator's work by clicks, and notes in the journal what the application owes for it.
class Translator {
public:
    /// `onStep` is called just before each click that changes something, with the step's name.
    Translator(const AppScope& app, const UiDriver& ui, Journal& journal, Dice& dice,
               std::function<void(const char*)> onStep);

    /// Answers the recovery sheets. False when it put one off, which leaves takes unrecovered.
    bool recoverTakes(bool mayPutOff);
    /// Records a new take, or edits, renames or comments on one that is saved.
    void doSomething();
    /// The microphone has delivered this much more.
    void noteSound(qint64 lengthMs);

private:
    void recordNewTake();
    void editTake();
    void rename();
    void comment();

    void useRecorder();
    void speak();
    void markVerse();
    void placeCursor();
    void cut();
    void send();

    /// Recovers the takes that are offered in place of the recorder; false when the recorder
    /// opened.
    [[nodiscard]] bool answeredRecoveryOffer();
    void openPassage(int chapter);
    void chooseFromTakeMenu(const QString& entry);
    void clickWhenReady(const QString& name, const char* step = nullptr);
    void waitUntilSaved() const;
    /// Waits for `condition`, and throws when it never holds. Once the user has gone, as a
    /// SIGTERM says, no wait reads the window again: it waits for the quit to end the process.
    void require(const std::function<bool()>& condition, const char* what) const;
    void idle(std::chrono::milliseconds length) const;
    void leaveIfGone() const;
    void note(const std::function<void(Owed&)>& change);
    [[nodiscard]] bool hasUnsavedTake() const;
    [[nodiscard]] WaveformTimeline& timeline() const;
    [[nodiscard]] qint64 lengthMs() const;
    [[nodiscard]] QPoint somewhereOnTimeline();

    const AppScope& _app;
    const UiDriver& _ui;
    Journal& _journal;
    Dice& _dice;
    std::function<void(const char*)> _onStep;
    int _chapter = 0;
};

} // namespace orvel::test
