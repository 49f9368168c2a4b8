#include "soak/foreign_bundles.h"

#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "models/passages/custom_passage.h"
#include "platform/folders/app_folders.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "services/bundles/bundle_service.h"
#include "services/security/identity_service.h"
#include "services/security/trust_circle_service.h"
#include "soak/audit.h"
#include "soak/ping_probe.h"
#include "soak/steward_window.h"
#include "support/audio/sound.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/platform/scripted_secure_store.h"
#include "support/records/builders.h"
#include "support/security/team_circle.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QFile>

#include <iostream>
#include <optional>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Long enough that reading, checking and converting a bundle last a while, for kills to meet.
constexpr auto takeLength = 30s;
constexpr auto voiceNoteLength = 4s;

const QString foreignProject = u"team-mark"_s;

QString foreignFolderIn(const QString& outside) {
    return outside + u"/foreign"_s;
}

CustomPassage passageOf(const QString& id, int chapter) {
    return {.id = id,
            .title = u"Mark %1"_s.arg(chapter),
            .bookName = u"Mark"_s,
            .reference = u"Mark %1:1-12"_s.arg(chapter),
            .indexReference = u"41%1001-41%1012"_s.arg(chapter, 3, 10, QChar(u'0'))};
}

/// What the team member holds at one time, and writes into a bundle.
struct SentWork {
    Project project;
    QList<CustomPassage> passages;
    QList<TranslationRecording> takes;
    QHash<QString, QString> files;
    QList<RefineComment> comments;
};

class TeamMember {
public:
    explicit TeamMember(const QString& folder)
        : _folder(folder),
          _folders({.profile = folder + u"/profile"_s, .systemTemporary = folder}),
          _identities(_secrets, _clock) {
        _identity = await(_identities.createIdentity(u"Bola"_s, u"en"_s));
    }

    [[nodiscard]] const DeviceIdentity& identity() const { return _identity; }

    void addPassage(SentWork& work, const QString& id, int chapter) const {
        work.passages.append(passageOf(id, chapter));
    }

    void record(SentWork& work, const QString& id, const CustomPassage& passage, double hertz,
                const QString& label) const {
        TranslationRecording take = makeTake(id, passage.id, foreignProject);
        take.indexReference = passage.indexReference;
        take.authorFingerprint = _identity.fingerprint;
        take.label = label;
        take.durationMs = std::chrono::milliseconds(takeLength).count();
        take.filePath = writeAudioFile(u"%1/audio/%2-%3.m4a"_s.arg(_folder, id, label),
                                       tone(hertz, takeLength));
        // Audio recorded again over a take is stamped as the editor stamps it, so that a later
        // bundle's take is told from an earlier one's.
        for (const TranslationRecording& held : work.takes) {
            if (held.id == id) {
                take.sourceExportedAt = _clock.nowUtc();
                take.sourceExportedBy = _identity.fingerprint;
                take.sourceExportedEditCount = held.sourceExportedEditCount + 1;
            }
        }
        work.takes.removeIf([&](const TranslationRecording& held) { return held.id == id; });
        work.takes.append(take);
        work.files.insert(id, take.filePath);
    }

    void comment(SentWork& work, const QString& id, const QString& takeId, bool spoken) const {
        RefineComment comment = makeComment(id, takeId);
        comment.authorName = _identity.displayName;
        comment.authorFingerprint = _identity.fingerprint;
        if (spoken) {
            comment.text.clear();
            comment.audioPath = writeAudioFile(u"%1/comments/%2.m4a"_s.arg(_folder, id),
                                               tone(660, voiceNoteLength));
            comment.audioDurationMs = std::chrono::milliseconds(voiceNoteLength).count();
        } else {
            comment.text = u"Say \"paralysed\" here, as in verse 3."_s;
        }
        work.comments.append(comment);
    }

    /// Exports the work as the member's Share tab does, and leaves the bundle at `target`.
    void send(const SentWork& work, const QString& target) {
        BundleService bundles(_folders, _clock);
        const QString written = await(bundles.exportBundle(
            {.bundleType = BundleType::refine,
             .comments = work.comments,
             .customPassages = work.passages,
             .project = work.project,
             .recordingFiles = work.files,
             .recordings = work.takes,
             .securityLevel = SecurityLevel::signedOnly},
            {.identity = _identity, .signingKeyPair = await(_identities.getSigningKeyPair())}));
        ensureFolder(QFileInfo(target).path());
        if (!QFile::rename(written, target)) {
            throw std::runtime_error("The team member's bundle could not be kept");
        }
    }

private:
    QString _folder;
    AppFolders _folders;
    SystemClock _clock;
    ScriptedSecureStore _secrets;
    IdentityService _identities;
    DeviceIdentity _identity;
};

} // namespace

QStringList foreignBundlesIn(const QString& outside) {
    const QDir folder(foreignFolderIn(outside));
    QStringList bundles;
    for (const QString& name : folder.entryList({u"*.orvel"_s}, QDir::Files, QDir::Name)) {
        bundles.append(folder.filePath(name));
    }
    return bundles;
}

void makeForeignBundles(SecureStore& secrets, const Clock& clock, const DeviceIdentity& receiver,
                        const QString& outside) {
    TeamMember bola(outside + u"/team-member"_s);
    TrustCircleService circles(secrets, clock);
    await(circles.initialize());
    addToTeam(circles, receiver, bola.identity(), clock.now());

    SentWork work;
    work.project = makeProject(foreignProject);
    work.project.name = u"Bola's Mark"_s;
    work.project.bookCodes = {u"MRK"_s};
    work.project.creatorFingerprint = bola.identity().fingerprint;
    // Ids as the application gives its passages.
    bola.addPassage(work, u"custom-0b6f3c2a-5d1e-4f7a-9c3b-1a2b3c4d5e01"_s, 2);
    bola.addPassage(work, u"custom-0b6f3c2a-5d1e-4f7a-9c3b-1a2b3c4d5e02"_s, 3);
    bola.record(work, u"bola-1"_s, work.passages[0], 330, u"first"_s);
    bola.record(work, u"bola-2"_s, work.passages[0], 370, u"first"_s);
    bola.record(work, u"bola-3"_s, work.passages[1], 415, u"first"_s);
    bola.record(work, u"bola-4"_s, work.passages[1], 440, u"first"_s);
    bola.comment(work, u"bola-note-1"_s, u"bola-1"_s, false);
    bola.comment(work, u"bola-note-2"_s, u"bola-3"_s, true);
    const QString folder = foreignFolderIn(outside);
    bola.send(work, folder + u"/bola-1-first.orvel"_s);

    bola.addPassage(work, u"custom-0b6f3c2a-5d1e-4f7a-9c3b-1a2b3c4d5e03"_s, 4);
    bola.record(work, u"bola-2"_s, work.passages[0], 392, u"again"_s);
    bola.record(work, u"bola-5"_s, work.passages[2], 494, u"first"_s);
    bola.comment(work, u"bola-note-3"_s, u"bola-5"_s, true);
    bola.send(work, folder + u"/bola-2-later.orvel"_s);
}

ForeignImports::ForeignImports(const StewardWindow& window, ScriptedFileDialogs& fileDialogs,
                               QString outside, Journal& journal, Dice& dice)
    : _window(window),
      _app(window.app()),
      _ui(window.ui()),
      _fileDialogs(fileDialogs),
      _outside(std::move(outside)),
      _journal(journal),
      _dice(dice) {}

void ForeignImports::importOne() {
    const QStringList bundles = foreignBundlesIn(_outside);
    require(!bundles.isEmpty(), "the team member's bundles");
    const QString file = _dice.oneOf(bundles);
    // Owed only once acknowledged, and never less after that.
    _journal.note([&](Holdings& holdings) {
        holdings.foreignBundles.try_emplace(file.toStdString(), false);
    });
    _window.openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    _journal.begin("foreign-import");
    _app.ui.snackBars.clear();
    std::optional<PingProbe> probe(std::in_place, mainWindowId());
    _window.clickWhenReady(u"share-import"_s, "import a team member's bundle");
    if (!_fileDialogs.filesToPick.isEmpty()) {
        std::cout << "IGNORED the tap on Import" << std::endl;
        _fileDialogs.filesToPick.clear();
        _journal.acknowledge();
        return;
    }
    QString said;
    const bool shown = waitUntil(
        [&] {
            const QString text = _app.ui.snackBars.currentText();
            said = text.isEmpty() ? said : text;
            return _ui.shows(u"share-import-result"_s) || said == _app.l10n().importFailed();
        },
        answerTimeout);
    const qint64 pause = probe->longestPause();
    const int answered = probe->answered();
    probe.reset();
    std::cout << "PAUSE " << pause << " ms of the window, " << answered << " pings answered, in "
              << qUtf8Printable(QFileInfo(file).fileName()) << std::endl;
    if (!shown || !_ui.shows(u"share-import-result"_s)) {
        std::cout << "FAULT the team member's bundle " << qUtf8Printable(file)
                  << " was not imported: \"" << qUtf8Printable(said)
                  << "\", among: " << qUtf8Printable(_ui.visibleTexts().join(u" | "_s))
                  << std::endl;
        _journal.acknowledge();
        return;
    }
    _journal.note([&](Holdings& holdings) { holdings.foreignBundles[file.toStdString()] = true; });
    _window.acknowledge();
    _window.did("import-foreign", QFileInfo(file).fileName() + u": "_s + said);
    _ui.click(_app.l10n().doneButton());
    require(_ui.waitForGone(u"share-import-result"_s), "the bundle's contents to close");
    // The import made the team member's project the active one; the translator goes on in the
    // project of the journal.
    _app.state.projects().setActiveProject(translatorsProject);
}

} // namespace orvel::test
