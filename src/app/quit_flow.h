#pragma once

#include "utils/task.h"
#include "views/context/app_lifecycle.h"
#include "views/kit/overlays/busy_dialog.h"

#include <QObject>
#include <QTimer>

namespace orvel {

struct AppScope;

/// Ends the application without losing work: open editors save first, then everything is made
/// durable, an import under way whole once it has ended, and when the disk refuses or the import
/// does not end in time, the user decides.
class QuitFlow : public QObject {
    Q_OBJECT

public:
    explicit QuitFlow(const AppScope& app);

    void request();
    /// For a log-out or shutdown, where nobody may be there to answer: saves what can be saved, and
    /// then ends whatever came of it.
    void requestUnattended();
    /// Whether the end is under way: editors save for it, the disk is made to keep what they and
    /// the stores hold, or the application has ended. Unless unattended, it may still be called
    /// off.
    [[nodiscard]] bool isEnding() const { return _ending; }
    /// Whether the window says what the end waits for, or will once the wait has taken a moment.
    [[nodiscard]] bool saysWhyItWaits() const {
        return _waitingNotice.isActive() || _waiting.isOpen();
    }

signals:
    /// For preferences that are not worth a question: the store tries once to save them as it
    /// closes. Not emitted after an emergency wipe.
    void aboutToFinish();
    /// End the application with code 0.
    void finished();
    void endingChanged(bool ending);

private:
    /// Says whether the end is under way, after each step that may have changed it.
    void updateEnding();
    void ask(ExitAsker asker);
    /// While the end waits for editors or the disk, and once that has taken a moment, the window
    /// says what it waits for.
    void waitSayingWhy();
    void sayWhyItWaits();
    void stopSayingWhy();
    [[nodiscard]] QCoro::Task<> flushThenFinish();
    /// The same, saying on the window what the end waits for while it takes long.
    [[nodiscard]] QCoro::Task<bool> flushSayingWhy();
    [[nodiscard]] QCoro::Task<bool> flush();

    const AppScope& _app;
    QTimer _waitingNotice;
    BusyDialog _waiting;
    bool _flushing = false;
    bool _unattended = false;
    bool _finished = false;
    bool _ending = false;
};

} // namespace orvel
