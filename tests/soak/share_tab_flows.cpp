#include "soak/share_tab_flows.h"

#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "platform/audio/audio_devices.h"
#include "providers/comments/comment_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "services/security/identity_service.h"
#include "soak/audit.h"
#include "soak/foreign_bundles.h"
#include "soak/hostile_files.h"
#include "soak/ping_probe.h"
#include "soak/steward_window.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/records/builders.h"
#include "support/tool_exports/sample_exports.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/json.h"
#include "utils/literals.h"
#include "utils/zip/zip_reader.h"
#include "views/kit/overlays/snack_bar.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>
#include <optional>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

Json manifestOf(const QString& bundle) {
    ZipReader archive(bundle);
    const ZipEntry* manifest = archive.find(u"manifest.json");
    require(manifest != nullptr, "a manifest");
    return parseJson(archive.read(*manifest, manifest->size));
}

/// The id of the one take of a sharing bundle, its project and its audio's checksum.
QString recordingIdOf(const QString& bundle) {
    return QString::fromStdString(
        manifestOf(bundle).at("recordings").at(0).at("id").get<std::string>());
}
QString projectIdOf(const QString& bundle) {
    return QString::fromStdString(manifestOf(bundle).at("project").at("id").get<std::string>());
}
QString recordingChecksumOf(const QString& bundle) {
    return QString::fromStdString(
        manifestOf(bundle).at("recordings").at(0).at("checksum").get<std::string>());
}

QCoro::Task<> playInto(AudioPlayer* player, QString path, std::shared_ptr<QString> outcome) {
    try {
        co_await player->play(AudioSource::file(path));
        *outcome = u"it plays"_s;
    } catch (const std::exception& error) {
        *outcome = QString::fromUtf8(error.what());
    }
}

QCoro::Task<> releaseInto(AudioPlayer* player, std::shared_ptr<QString> outcome) {
    co_await player->release();
    *outcome = u"released"_s;
}

/// Plays the audio of the take `id` with the system's player, as a take is played, and says what
/// came of it. A player that never answers is a fault.
void playTake(const OrvelAppState& state, const QString& id) {
    const auto take = state.takes().recordingById(id);
    require(take.has_value(), "the imported take");
    const QString path = take->filePath;
    SystemAudioDevices devices;
    const std::unique_ptr<AudioPlayer> player = devices.createPlayer();
    const auto outcome = std::make_shared<QString>();
    launch(playInto(player.get(), path, outcome));
    if (!waitUntil([&] { return !outcome->isEmpty(); }, 20s)) {
        std::cout << "FAULT the player never answered " << qUtf8Printable(path) << std::endl;
        return;
    }
    std::ignore = waitUntil([] { return false; }, 1500ms);
    const auto released = std::make_shared<QString>();
    launch(releaseInto(player.get(), released));
    if (!waitUntil([&] { return !released->isEmpty(); }, 20s)) {
        std::cout << "FAULT the player never let go of " << qUtf8Printable(path) << std::endl;
    }
    std::cout << "PLAYED " << qUtf8Printable(path) << ": " << qUtf8Printable(*outcome) << std::endl;
}

struct OtherToolsExport {
    QString file;
    /// The tool's texts are offered after its recordings.
    bool offersTexts = false;
};

const QList<OtherToolsExport> otherToolsExports = {
    {u"apm_two_passages.ptf"_s},
    {u"AVTT-My-Project_2024_05_01T10_20_30Z.zip"_s, true},
    {u"btt_mark.zip"_s},
};
/// The tool whose export `file` is, as the kills are counted.
std::string toolOf(const QString& file) {
    return file.endsWith(u".ptf"_s) ? "apm" : (file.startsWith(u"AVTT"_s) ? "avtt" : "btt");
}

/// The number of takes that a message of a finished import names, or none.
std::optional<int> takesNamedIn(const QString& said) {
    static const QRegularExpression pattern(u"^Imported (\\d+) recording"_s);
    const QRegularExpressionMatch match = pattern.match(said);
    return match.hasMatch() ? std::optional(match.captured(1).toInt()) : std::nullopt;
}

/// The folder of the other tools' exports in `outside`, written the first time.
QDir sampleExports(const QString& outside) {
    const QDir samples(outside + u"/exports"_s);
    if (!samples.exists()) {
        ensureFolder(samples.path());
        writeSampleApmExport(samples);
        writeSampleAvttExport(samples);
        writeSampleBttExport(samples);
    }
    return samples;
}

} // namespace

ShareTabFlows::ShareTabFlows(const StewardWindow& window, ScriptedFileDialogs& fileDialogs,
                             QString outside, Journal& journal, Dice& dice, const bool& isFocused)
    : _window(window),
      _app(window.app()),
      _ui(window.ui()),
      _fileDialogs(fileDialogs),
      _outside(std::move(outside)),
      _journal(journal),
      _dice(dice),
      _isFocused(isFocused) {}

void ShareTabFlows::importOtherToolsExport() {
    const QDir samples = sampleExports(_outside);
    const OtherToolsExport chosen = _dice.oneOf(otherToolsExports);
    _window.openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{samples.filePath(chosen.file)}};
    _journal.begin("tool-import:" + toolOf(chosen.file));
    _window.clickWhenReady(u"share-import"_s, "pick an export");
    const QString again = _app.l10n().continueButton();
    // What the snack bars said meanwhile: a refusal comes and goes as one.
    QString said;
    // The message that acknowledged the import, with the number of takes it names.
    QString acknowledgedBy;
    const auto isImportedNow = [&] {
        const QString text = _app.ui.snackBars.currentText();
        said = text.isEmpty() ? said : text;
        acknowledgedBy = text.startsWith(u"Imported "_s) ? text : acknowledgedBy;
        return text.startsWith(u"Imported "_s);
    };
    // An export imported before is named, before the choice of project or after it.
    bool isTargetChosen = false;
    for (int turn = 0; turn < 3 && !isImportedNow(); ++turn) {
        std::ignore = waitUntil(
            [&] {
                return _ui.shows(again) ||
                       (!isTargetChosen && _ui.shows(u"share-import-target"_s)) || isImportedNow();
            },
            answerTimeout);
        if (turn == 0 && !_fileDialogs.filesToPick.isEmpty()) {
            // The tab let the tap pass without asking for a file.
            std::cout << "IGNORED the tap on Import" << std::endl;
            _fileDialogs.filesToPick.clear();
            _journal.acknowledge();
            return;
        }
        if (_ui.shows(again)) {
            _ui.click(again);
        } else if (!isTargetChosen && _ui.shows(u"share-import-target"_s)) {
            // Now and then every version or take, which brings more into a project that holds
            // the newest already.
            for (const QString& allTakes :
                 {_app.l10n().apmImportAllTakes(), _app.l10n().bttImportAllTakes()}) {
                if (_ui.shows(allTakes) && _dice.oneIn(3)) {
                    _ui.click(allTakes);
                }
            }
            _window.clickWhenReady(_app.l10n().importLabel(), "import an export");
            isTargetChosen = true;
        }
    }
    // Into the project that the earlier import made, the export goes without a question.
    const QString textOffer = u"share-text-import-offer"_s;
    if (!isTargetChosen && !isImportedNow() && !_ui.shows(textOffer) && !said.isEmpty()) {
        std::cout << "DECLINED " << qUtf8Printable(chosen.file) << ": " << qUtf8Printable(said)
                  << std::endl;
        _journal.acknowledge();
        _app.state.projects().setActiveProject(translatorsProject);
        return;
    }
    if (!isTargetChosen && !isImportedNow() && !_ui.shows(textOffer)) {
        throw std::runtime_error("No choice of project for " + chosen.file.toStdString() +
                                 ", with the message \"" +
                                 _app.ui.snackBars.currentText().toStdString() +
                                 "\", among: " + _ui.visibleTexts().join(u" | "_s).toStdString());
    }
    const bool isImported =
        waitUntil([&] { return isImportedNow() || _ui.shows(textOffer); }, answerTimeout);
    if (isImported) {
        // Noted before the acknowledgement, which may end the round, for the audit from outside
        // to hold the export against.
        std::cout << "SAID " << qUtf8Printable(acknowledgedBy) << std::endl;
        if (const auto count = takesNamedIn(acknowledgedBy)) {
            const std::string file = samples.filePath(chosen.file).toStdString();
            _journal.note([&](Holdings& holdings) {
                int& owed = holdings.acknowledgedExports[file];
                owed = std::max(owed, *count);
            });
        }
        _window.acknowledge();
    }
    finishToolImport(chosen.offersTexts && isImported, isImported, chosen.file);
}

void ShareTabFlows::finishToolImport(bool offersTexts, bool isImported, const QString& file) {
    if (offersTexts && _ui.waitFor(u"share-text-import-offer"_s)) {
        _ui.click(_app.l10n().cancelButton());
    }
    // An export may come as a project of its own, which the import makes the active one; the
    // translator goes on in the project of the journal.
    _app.state.projects().setActiveProject(translatorsProject);
    if (!isImported) {
        return;
    }
    const QStringList takes = importedTakes();
    _journal.note([&](Holdings& holdings) {
        holdings.importedTakes.clear();
        for (const QString& id : takes) {
            holdings.importedTakes.push_back(id.toStdString());
        }
    });
    _window.did("import-export", file);
}

void ShareTabFlows::importSharedBundle() {
    QStringList exported;
    for (const auto& [path, isAcknowledged] : _journal.holdings().exports) {
        if (isAcknowledged) {
            exported.append(QString::fromStdString(path));
        }
    }
    if (exported.isEmpty()) {
        return;
    }
    const QString file = _dice.oneOf(exported);
    _window.openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    _journal.begin("shared-import");
    _window.clickWhenReady(u"share-import"_s, "import a shared bundle");
    if (!_fileDialogs.filesToPick.isEmpty()) {
        std::cout << "IGNORED the tap on Import" << std::endl;
        _fileDialogs.filesToPick.clear();
        _journal.acknowledge();
        return;
    }
    require(waitUntil([this] { return _ui.shows(u"share-import-result"_s); }, answerTimeout),
            "the bundle's contents");
    _window.acknowledge();
    _window.did("import-shared", file);
    _ui.click(_app.l10n().doneButton());
}

void ShareTabFlows::importHostileFile() {
    const QString soakFolder = QFileInfo(_outside).path();
    const QString escapeTo = soakFolder + u"/escaped-absolute.m4a"_s;
    const QString file = _dice.oneOf(hostileFiles(_outside, escapeTo));
    const bool bringsLyingAudio = QFileInfo(file).fileName().startsWith(hostileAudioPrefix);
    if (bringsLyingAudio) {
        // What an import makes before it fails stays, so a kill may leave the project empty.
        _journal.note([&](Holdings& holdings) {
            holdings.hostileAudio.push_back(recordingChecksumOf(file).toStdString());
            holdings.projectsThatMayStayEmpty.push_back(projectIdOf(file).toStdString());
        });
    }
    _window.openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    _journal.begin("hostile-import");
    _app.ui.snackBars.clear();
    std::optional<PingProbe> probe(std::in_place, mainWindowId());
    _window.clickWhenReady(u"share-import"_s, "import a hostile file");
    // A starter of a project that the install holds asks first whether to update it; another
    // copy leaves what is kept as it was. A recording tool's export may say that it came in
    // before, and asks where its takes go: into a project of their own, while the kills fall in
    // the import that follows too. A text export asks which project its text goes to once there
    // are projects that could take it.
    const QString anotherCopy = _app.l10n().starterMakeAnotherCopy();
    const QString again = _app.l10n().continueButton();
    const QString target = u"share-import-target"_s;
    const QString textProject = _app.l10n().importTextChooseProject();
    const bool isToolExport = isHostileToolExport(file);
    // Each question of where the import goes is answered once: it may show a moment longer.
    bool isPlaceChosen = false;
    const auto asksForTarget = [&] { return isToolExport && !isPlaceChosen && _ui.shows(target); };
    const auto asksForProject = [&] { return !isPlaceChosen && _ui.shows(textProject); };
    for (int turn = 0; turn < 3; ++turn) {
        std::ignore = waitUntil(
            [&] {
                return !_app.ui.snackBars.currentText().isEmpty() || _ui.shows(anotherCopy) ||
                       (isToolExport && _ui.shows(again)) || asksForTarget() || asksForProject();
            },
            answerTimeout);
        if (_ui.shows(anotherCopy)) {
            _ui.click(anotherCopy);
        } else if (isToolExport && _ui.shows(again)) {
            _ui.click(again);
        } else if (asksForTarget() || asksForProject()) {
            // Two hostile forms of one export are two exports of one name: each new project is
            // named after its file, as a user tells them apart.
            if (QWidget* name = _ui.tryFind(u"import-target-name"_s);
                asksForTarget() && name && name->isEnabled()) {
                _ui.fill(*name, QFileInfo(file).completeBaseName());
            }
            _window.clickWhenReady(_app.l10n().importLabel(), "import a hostile file");
            isPlaceChosen = true;
        } else {
            break;
        }
    }
    QString said;
    if (!_window.waitForSnackBar([&said](const QString& text) {
            said = text;
            return !text.isEmpty();
        })) {
        std::cout << "FAULT the Share tab did not answer " << qUtf8Printable(file)
                  << ", among: " << qUtf8Printable(_ui.visibleTexts().join(u" | "_s)) << std::endl;
        return;
    }
    const qint64 pause = probe->longestPause();
    const int answered = probe->answered();
    probe.reset();
    std::cout << "PAUSE " << pause << " ms of the window, " << answered << " pings answered, in "
              << qUtf8Printable(QFileInfo(file).fileName()) << std::endl;
    const bool isTaken = said.startsWith(u"Imported "_s) || said == _app.l10n().bundleImported() ||
                         said == _app.l10n().importedRecordings(1) ||
                         said == _app.l10n().starterImported() ||
                         said == _app.l10n().starterUpdated();
    if (isToolExport) {
        // What it took is held with every other take: each must decode.
        const QString textOffer = u"share-text-import-offer"_s;
        if (isTaken && waitUntil([&] { return _ui.shows(textOffer); }, 2s)) {
            _ui.click(_app.l10n().cancelButton());
        }
        _app.state.projects().setActiveProject(translatorsProject);
    } else if (bringsLyingAudio && isTaken) {
        _window.ui().goBack();
        playTake(_app.state, recordingIdOf(file));
    } else if (isTaken) {
        std::cout << "FAULT " << qUtf8Printable(file) << " was taken: " << qUtf8Printable(said)
                  << std::endl;
    }
    for (const QString& root : {soakFolder, u"/"_s}) {
        QDirIterator escaped(root, {u"escaped*"_s}, QDir::Files | QDir::Hidden | QDir::System,
                             root == soakFolder ? QDirIterator::Subdirectories
                                                : QDirIterator::NoIteratorFlags);
        if (escaped.hasNext()) {
            std::cout << "FAULT " << qUtf8Printable(file) << " wrote "
                      << qUtf8Printable(escaped.next()) << std::endl;
        }
    }
    QDirIterator links(soakFolder + u"/profile"_s, QDir::AllEntries | QDir::System | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (links.hasNext()) {
        if (const QString path = links.next(); QFileInfo(path).isSymLink()) {
            std::cout << "FAULT " << qUtf8Printable(file) << " left the link "
                      << qUtf8Printable(path) << std::endl;
        }
    }
    _window.acknowledge();
    _window.did(isTaken ? "take" : "refuse", QFileInfo(file).fileName() + u": "_s + said);
}

void ShareTabFlows::exportBundle() {
    QList<int> saved;
    for (const auto& [chapter, owed] : _journal.ledger()) {
        if (owed.isSaved) {
            saved.append(chapter);
        }
    }
    if (saved.isEmpty()) {
        return;
    }
    _app.state.selection().selectPericope(passageIn(_dice.oneOf(saved)));
    _window.openTab(_app.l10n().navShare());
    _ui.click(u"share-export"_s);
    require(_ui.waitFor(u"share-export-options"_s), "the export's options");
    _ui.click(u"share-bundle-type-0"_s);
    const QString file = _outside + u"/export-%1.orvel"_s.arg(_dice.between(1, 3));
    _fileDialogs.saveTargets = {file};
    _window.clickWhenReady(_app.l10n().exportNRecordings(1), nullptr);
    _journal.note([&](Holdings& holdings) { holdings.exports[file.toStdString()] = false; });
    _journal.begin("export-bundle");
    _window.clickWhenReady(_app.l10n().exportDestinationSaveButton(), "export");
    if (_window.waitForSnackBar([this](const QString& text) {
            return text.startsWith(_app.l10n().bundleExported(1));
        })) {
        _journal.note([&](Holdings& holdings) { holdings.exports[file.toStdString()] = true; });
        _journal.acknowledge();
        _window.did("export", file);
    }
    if (!_isFocused) {
        _journal.leaveFlow();
    }
}

void ShareTabFlows::exportFiles() {
    QList<int> saved;
    for (const auto& [chapter, owed] : _journal.ledger()) {
        if (owed.isSaved) {
            saved.append(chapter);
        }
    }
    _app.state.selection().selectPericope(passageIn(_dice.oneOf(saved)));
    _window.openTab(_app.l10n().navShare());
    _ui.click(u"share-export"_s);
    require(_ui.waitFor(u"share-export-options"_s), "the export's options");
    // The verse text is offered only once a take has text; the recordings always are.
    bool asText = _dice.oneIn(2);
    _ui.click(asText ? _app.l10n().exportFormatText() : _app.l10n().exportFormatZipFiles());
    if (asText &&
        !waitUntil([this] { return _ui.find(u"share-export-button"_s).isEnabled(); }, 2s)) {
        asText = false;
        _ui.click(_app.l10n().exportFormatZipFiles());
    }
    const QString file = _outside + u"/files-%1.zip"_s.arg(_dice.between(1, 3));
    _fileDialogs.saveTargets = {file};
    // Half of the kills are timed from the start, while the file is staged, and half from the
    // choice of where it goes, while it is delivered.
    const bool fromStaging = _dice.oneIn(2);
    _journal.begin("export-files");
    _window.clickWhenReady(u"share-export-button"_s, fromStaging ? "export" : nullptr);
    _window.clickWhenReady(_app.l10n().exportDestinationSaveButton(),
                           fromStaging ? nullptr : "export");
    const AppLocalizations& l10n = _app.l10n();
    const QString shownName = isolatedFileName(QFileInfo(file).fileName());
    if (_window.waitForSnackBar([&](const QString& text) {
            return text == l10n.zipFilesSaved(shownName) || text == l10n.exportTextSaved(shownName);
        })) {
        _window.acknowledge();
        _window.did(asText ? "export-text" : "export-recordings", file);
    }
    // A focused round goes on with the next export, so a kill now still falls in this one.
    if (!_isFocused) {
        _journal.leaveFlow();
    }
}

void ShareTabFlows::importTeamMembersBundle() {
    if (_dice.oneIn(3)) {
        importLyingBundle();
    } else {
        importHonestBundle();
    }
}

bool ShareTabFlows::importFile(const QString& file, const char* step, QString& said) {
    _window.openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    _app.ui.snackBars.clear();
    std::optional<PingProbe> probe(std::in_place, mainWindowId());
    _window.clickWhenReady(u"share-import"_s, step);
    if (!_fileDialogs.filesToPick.isEmpty()) {
        std::cout << "IGNORED the tap on Import" << std::endl;
        _fileDialogs.filesToPick.clear();
        return false;
    }
    const auto shows = [this] { return _ui.shows(u"share-import-result"_s); };
    std::ignore = waitUntil(
        [&] {
            const QString text = _app.ui.snackBars.currentText();
            said = text.isEmpty() ? said : text;
            return shows() || !said.isEmpty() || _ui.shows(u"share-import-preview"_s);
        },
        answerTimeout);
    // A sealed bundle is opened first, and then asks whether to take what it holds.
    if (!shows() && said.isEmpty()) {
        _window.clickWhenReady(_app.l10n().importLabel(), "confirm a sealed bundle");
        std::ignore = waitUntil(
            [&] {
                said = _app.ui.snackBars.currentText();
                return shows() || !said.isEmpty();
            },
            answerTimeout);
    }
    // The contents show before the messages that count what was taken.
    const bool isTaken = shows() || waitUntil(shows, 1s);
    const qint64 pause = probe->longestPause();
    const int answered = probe->answered();
    probe.reset();
    std::cout << "PAUSE " << pause << " ms of the window, " << answered << " pings answered, in "
              << qUtf8Printable(QFileInfo(file).fileName()) << std::endl;
    return isTaken;
}

void ShareTabFlows::closeImportContents() {
    _ui.click(_app.l10n().doneButton());
    require(_ui.waitForGone(u"share-import-result"_s), "the bundle's contents to close");
    // The import made the bundle's project the active one; the translator goes on in the
    // project of the journal.
    _app.state.projects().setActiveProject(translatorsProject);
}

void ShareTabFlows::importHonestBundle() {
    const QStringList bundles = foreignBundlesIn(_outside);
    require(!bundles.isEmpty(), "the team member's bundles");
    const QString file = _dice.oneOf(bundles);
    // Owed only once acknowledged, and never less after that.
    _journal.note([&](Holdings& holdings) {
        holdings.foreignBundles.try_emplace(file.toStdString(), false);
    });
    _journal.begin("foreign-import");
    QString said;
    if (!importFile(file, "import a team member's bundle", said)) {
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
    closeImportContents();
}

void ShareTabFlows::importLyingBundle() {
    const BundleLie lie = _dice.oneOf(bundleLies());
    const OrvelAppState& state = _app.state;
    std::optional<TranslationRecording> mine;
    for (const auto& [chapter, owed] : _journal.ledger()) {
        if (owed.isSaved && !mine) {
            mine = takeIn(state, chapter);
        }
    }
    const auto& identity = _app.identity.identity();
    const QString file =
        writeLyingBundle(_outside, lie.kind, identity ? identity->fingerprint : QString(), mine);
    const std::string project = lyingProjectOf(lie.kind).toStdString();
    _journal.note([&](Holdings& holdings) {
        if (std::ranges::find(holdings.projectsThatMayStayEmpty, project) ==
            holdings.projectsThatMayStayEmpty.end()) {
            holdings.projectsThatMayStayEmpty.push_back(project);
        }
    });
    const Project* own = state.projects().findProject(translatorsProject);
    const QString ownName = own ? own->name : QString();
    _journal.begin("lying-import");
    QString said;
    const bool isTaken = importFile(file, "import a lying bundle", said);
    const auto fault = [&](const QString& what) {
        std::cout << "FAULT the lying bundle " << qUtf8Printable(lie.kind) << " "
                  << qUtf8Printable(what) << std::endl;
    };
    if (isTaken != lie.isTaken) {
        fault(isTaken ? u"was taken: "_s + said : u"was refused: "_s + said);
    }
    if (said.isEmpty() && !isTaken) {
        fault(u"had no answer, among: "_s + _ui.visibleTexts().join(u" | "_s));
    }
    if (isTaken) {
        closeImportContents();
    }
    own = state.projects().findProject(translatorsProject);
    if (!own || own->name != ownName) {
        fault(u"renamed the receiver's project"_s);
    }
    if (mine) {
        const auto kept = state.takes().recordingById(mine->id);
        if (!kept || kept->filePath != mine->filePath || kept->label != mine->label ||
            kept->checksum != mine->checksum || kept->durationMs != mine->durationMs ||
            kept->authorFingerprint != mine->authorFingerprint) {
            fault(u"changed the receiver's take "_s + mine->id);
        }
    }
    constexpr qint64 longestTakeMs = 10 * 60 * 1000;
    for (const TranslationRecording& take :
         state.takes().recordingsForProjectId(QString::fromStdString(project))) {
        if (take.durationMs > longestTakeMs) {
            fault(u"gave the take %1 a length of %2 ms"_s.arg(take.id).arg(take.durationMs));
        }
    }
    if (!state.comments().refineCommentsFor(u"nobody"_s).isEmpty()) {
        fault(u"kept a comment on a take that nobody has"_s);
    }
    _window.acknowledge();
    _window.did(isTaken ? "take-lie" : "refuse-lie", lie.kind + u": "_s + said);
}

QStringList ShareTabFlows::importedTakes() const {
    QStringList ids;
    for (const TranslationRecording& take : _app.state.takes().recordingsForProjectId(QString())) {
        if (!take.pericopeId.startsWith(u"passage-"_s)) {
            ids.append(take.id);
        }
    }
    return ids;
}

} // namespace orvel::test
