#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orvel::test {

/// Where the journal of the soak profile in `folder` is kept.
[[nodiscard]] QString journalPathIn(const QString& folder);

/// Milliseconds on a clock that all processes share.
[[nodiscard]] qint64 nowMs();

/// What the user is owed of the one take of a passage. Times are 0 until the thing has happened.
struct Owed {
    /// The recorder was closed by "send", and has not been opened since.
    bool isSaved = false;
    /// Without what is being recorded, and without a cut that has been asked for.
    qint64 lengthMs = 0;
    /// When each verse was marked.
    std::map<int, qint64> verses;

    qint64 captureBeganAt = 0;
    qint64 captureEndedAt = 0;
    /// How much of the running recording the sound system has handed to the application.
    qint64 deliveredMs = 0;

    qint64 lastCutMs = 0;
    qint64 lastCutAt = 0;

    std::string label;
    /// Asked for, and not yet acknowledged.
    std::string nextLabel;
    std::vector<std::string> comments;

    /// The audio as it was last decoded, which spares decoding it in every round.
    std::string checkedAudio;
    /// The first kill after the last note.
    qint64 killedAt = 0;
    /// What a recording that a kill broke off before it reached the disk may still bring back,
    /// when a later recovery finds its session.
    qint64 mayReturnMs = 0;
    /// The life ended at `killedAt` by a SIGTERM, and the window quit: all it had was to be kept.
    bool wasQuit = false;
};

/// By the chapter that the passage is in.
using Ledger = std::map<int, Owed>;

/// Where content lies: the folder chosen for it, or empty for the application's own.
using Root = std::string;

/// What the user is owed of one comment of a whole Bible's profile. A change asked for and not
/// yet acknowledged may be found made or not.
struct OwedComment {
    std::string take;
    bool isPresent = true;
    /// The comment carries the reaction that the rounds toggle.
    bool isReacted = false;
    bool isSettled = true;
    bool wasPresent = true;
    bool wasReacted = false;
};

/// What the user is owed of the work around the takes.
struct Holdings {
    /// Lives of the application on this profile, each of which starts an hour after the last.
    int lives = 0;
    /// Where the content goes, as acknowledged.
    Root root;
    /// A change of place or a move that was asked for and not yet acknowledged.
    bool isChangingRoot = false;
    Root nextRoot;
    bool movesContent = false;
    /// Installed bundles by catalogue id, with where they lie.
    std::map<std::string, Root> bundles;
    /// Bundles asked for again where content lies after a change of place left them elsewhere,
    /// with the places where they may then lie.
    std::map<std::string, std::vector<Root>> copies;
    /// Takes that an import of another tool's export acknowledged.
    std::vector<std::string> importedTakes;
    /// Exports of other tools whose import the window acknowledged, by file, with the most takes
    /// that one of their imports said it brought.
    std::map<std::string, int> acknowledgedExports;
    /// Exports asked for, by file, and whether they were acknowledged.
    std::map<std::string, bool> exports;
    /// Recovery packages asked for, by file, and whether they were acknowledged.
    std::map<std::string, bool> recoveryPackages;
    /// Passages whose take by another author the window acknowledged as copied to the user's own.
    std::vector<std::string> copiedPassages;
    /// The takes of each project of the recovery package, and what the profile must hold of them:
    /// "whole" once a restore has been acknowledged or found done, "none" once found taken back.
    std::map<std::string, std::vector<std::string>> packageTakes;
    std::string restored;
    /// Uploads that the backup queue held when a round began, by object path.
    std::vector<std::string> queued;
    /// Uploads that left the queue confirmed, with the count of uploads the backend had by then.
    std::map<std::string, int> sent;
    /// The takes of a whole Bible's profile, which none of its lives may lose, and its comments
    /// by id.
    std::vector<std::string> generatedTakes;
    std::map<std::string, OwedComment> comments;
    /// An emergency wipe: "asked" once its confirmation was clicked, "done" once the application
    /// ended after it.
    std::string wipe;
    /// Projects deleted for good, as acknowledged.
    std::vector<std::string> deletedProjects;
    /// Checksums of the audio that hostile sharing bundles brought, which need not decode, and
    /// the projects that they name.
    std::vector<std::string> hostileAudio;
    std::vector<std::string> projectsThatMayStayEmpty;
    /// A first run on this profile reached the tabs.
    bool isWelcomed = false;
    /// Bundles of another member of the team asked to be imported, by file, and whether the
    /// window acknowledged the import.
    std::map<std::string, bool> foreignBundles;
};

/// Keeps the ledger from one life of the process to the next. A change is noted as possible before
/// it is asked for, and as owed once the application has acknowledged it.
class Journal {
public:
    explicit Journal(QString path);

    [[nodiscard]] Ledger ledger() const;
    void note(int chapter, const std::function<void(Owed&)>& change);
    [[nodiscard]] Holdings holdings() const;
    void note(const std::function<void(Holdings&)>& change);

    /// A flow of `kind` was begun, and the application has not yet acknowledged it.
    void begin(std::string kind);
    /// The application acknowledged the flow under way, or answered it with a refusal.
    void acknowledge();
    /// A kill from now on falls in no flow.
    void leaveFlow();

    /// Writes what is owed around the takes to `path`, for a reader outside this process.
    void writeHoldings(const QString& path) const;
    /// Writes the ledger and kills the process group, wherever its other threads may be. Prints a
    /// "KILLED" line with the kind of the last flow and whether it was acknowledged.
    [[noreturn]] void writeAndKill();
    /// Lights a fuse on a thread of its own: once it has burnt, `writeAndKill`.
    void writeAndKillAfter(std::chrono::milliseconds fuse);
    /// Lights a fuse on a thread of its own: once it has burnt, a SIGTERM goes to this process,
    /// or to its whole group as a session's end sends it, and the journal takes no more notes:
    /// what the user had done by then is owed, as nobody is there any more. Unless `writeAndEnd`
    /// comes within `quitLimit`, a "FAULT" line is printed and `writeAndKill` follows.
    void terminateAfter(std::chrono::milliseconds fuse, bool toGroup);
    /// Since `terminateAfter` burnt: the user is gone.
    [[nodiscard]] bool isTerminated() const { return _terminatedAt.load() != 0; }
    /// For the window's end after a SIGTERM: writes the ledger as it was at the signal, prints a
    /// "QUIT" line with how long the window and the stores took to close, and ends the process with
    /// `quitStatus` once the leak check has passed.
    [[noreturn]] void writeAndEnd();

    /// How a round that ended by a clean quit after a SIGTERM ends.
    static constexpr int quitStatus = 75;
    static constexpr std::chrono::seconds quitLimit{60};

private:
    void write(qint64 killedAt, bool wasQuit) const;

    QString _path;
    mutable std::mutex _mutex;
    Ledger _ledger;
    Holdings _holdings;
    std::string _flow;
    bool _isAcknowledged = true;
    std::atomic<qint64> _terminatedAt = 0;
};

} // namespace orvel::test
