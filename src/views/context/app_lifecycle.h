#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace orvel {

enum class ExitAnswer { exit, cancel };

/// Who is there to answer an exit request: the user, or nobody, as in a log-out or shutdown.
enum class ExitAsker { user, unattended };

/// What happens to the application as a whole: coming to the front, being put away, being asked
/// to end.
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    /// Asks `handler` whenever the user closes the window, for as long as `owner` lives. An editor
    /// with unsaved work arms the quit barrier, starts saving and answers `cancel`.
    void onExitRequest(QObject* owner, std::function<ExitAnswer()> handler);

    /// Asks every handler, even after one has refused, so that all of them save side by side.
    [[nodiscard]] ExitAnswer askToExit(ExitAsker asker = ExitAsker::user);
    /// While the handlers are asked: whether nobody will answer a question, so that an editor
    /// keeps what it can without asking.
    [[nodiscard]] bool isExitUnattended() const { return _asker == ExitAsker::unattended; }

signals:
    /// The application became the active one.
    void resumed();
    /// The window was minimised. Merely losing the focus says nothing.
    void hidden();
    /// Emitted to end the application at once with code 0, asking nobody and saving nothing.
    void terminationRequired();

private:
    struct ExitHandler {
        QPointer<QObject> owner;
        std::function<ExitAnswer()> answer;
    };

    QList<ExitHandler> _exitHandlers;
    ExitAsker _asker = ExitAsker::user;
};

} // namespace orvel
