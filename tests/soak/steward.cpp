#include "soak/steward.h"

#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "models/key_terms/key_term_query.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/get_content_screen.h"
#include "services/get_content/get_content_controller.h"
#include "services/key_terms/active_glossary.h"
#include "soak/audit.h"
#include "soak/hostile_files.h"
#include "support/key_terms/term_builders.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/records/builders.h"
#include "support/tool_exports/sample_exports.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "views/context/navigator.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/button.h"
#include "views/kit/lists/list_view.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// Long enough for a move or an upload on a crowded machine, short enough that a stall of the
/// servers does not hold the round up for long.
constexpr auto answerTimeout = 40s;

const QStringList catalogueIds = {u"ofxbible-eng-41"_s, u"ofxguide-eng-41"_s, u"ofxguide-eng--1"_s,
                                  u"ofxguide-eng--2"_s, u"ofxotn-eng-41"_s,   u"ofxtn-eng-41"_s,
                                  u"ofxdict-eng-0"_s};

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

void require(bool holds, const char* what) {
    if (!holds) {
        throw std::runtime_error(std::string("Waited in vain for ") + what);
    }
}

std::optional<ContentRow> rowOf(const GetContentScreen& screen, const QString& entryId) {
    for (const ContentRow& row : screen.list().rows()) {
        if (row.entryId == entryId && row.text) {
            return row;
        }
    }
    return std::nullopt;
}

void tapText(const UiDriver& ui, const GetContentScreen& screen, const QString& key) {
    ListView& view = screen.list().view();
    const QList<ContentRow>& rows = screen.list().rows();
    for (int at = 0; at < rows.size(); ++at) {
        if (rows.at(at).key != key) {
            continue;
        }
        const QModelIndex index = view.model()->index(at, 0);
        view.scrollTo(index);
        for (const RowZone& zone : view.zonesOf(index)) {
            if (zone.id == static_cast<int>(ContentRowZone::text)) {
                ui.click(*view.viewport(), zone.rect.center());
                return;
            }
        }
    }
    throw std::runtime_error("No download control for " + key.toStdString());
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

QString rootFolder(const StewardPlaces& places, const Root& root) {
    return root.empty() ? places.internalRoot
                        : QString::fromStdString(root) + u"/orvel_resources"_s;
}

Steward::Steward(const AppScope& app, const UiDriver& ui, ScriptedFileDialogs& fileDialogs,
                 StewardPlaces places, Journal& journal, Dice& dice,
                 std::function<void(const char*)> onStep)
    : _app(app),
      _ui(ui),
      _fileDialogs(fileDialogs),
      _places(std::move(places)),
      _journal(journal),
      _dice(dice),
      _onStep(std::move(onStep)) {
    ensureFolder(_places.outside);
    ensureFolder(_places.chosenFolder);
}

void Steward::doSomething() {
    (this->*_dice.oneOf<void (Steward::*)()>(
                {&Steward::installContent, &Steward::installContent, &Steward::importContentBundle,
                 &Steward::importOtherToolsExport, &Steward::importSharedBundle,
                 &Steward::exportBundle, &Steward::changeRoot, &Steward::backUp,
                 &Steward::backUp}))();
}

bool Steward::doFocused(const QString& focus) {
    _isFocused = true;
    if (focus == u"tool-import"_s) {
        importOtherToolsExport();
        // Some kills are to fall after the acknowledgement, while the application settles what
        // the import left, and not only in the next import.
        std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 6s));
    } else if (focus == u"move"_s) {
        // A move of nothing would prove little, and one of more lasts long enough to be killed
        // in the middle more often.
        const auto held = qsizetype(_journal.holdings().bundles.size());
        if (held == 0 || (held < catalogueIds.size() && _dice.oneIn(4))) {
            importNewContentBundle();
        } else {
            changeRoot();
        }
    } else if (focus == u"term-reading"_s) {
        readTermAloud();
    } else if (focus == u"export"_s) {
        if (!hasSavedTake()) {
            return false;
        }
        if (_dice.oneIn(3)) {
            exportBundle();
        } else {
            exportFiles();
        }
    } else if (focus == u"hostile-import"_s) {
        importHostileFile();
    } else if (focus == u"shared-import"_s) {
        const auto exports = _journal.holdings().exports;
        if (std::ranges::none_of(exports, [](const auto& file) { return file.second; })) {
            if (!hasSavedTake()) {
                return false;
            }
            exportBundle();
        } else {
            importSharedBundle();
        }
    } else {
        throw std::runtime_error("No such flow: " + focus.toStdString());
    }
    return true;
}

void Steward::installContent() {
    // With a passage of Mark chosen, the page opens on the book that the catalogue serves.
    _app.state.selection().selectPericope(makePericope(u"mark"_s, u"41001001-41001008"_s));
    openTab(_app.l10n().navChoose());
    clickWhenReady(_app.l10n().getContent(), nullptr);
    auto& screen = _ui.find<GetContentScreen>();
    require(waitUntil([&] {
                return !screen.controller().isLoading() && !screen.controller().isRefreshing();
            }),
            "the catalogue");
    QStringList offered;
    for (const QString& id : catalogueIds) {
        const auto row = rowOf(screen, id);
        if (row && row->text->state == AffordanceState::available) {
            offered.append(id);
        }
    }
    if (!offered.isEmpty()) {
        const QString id = _dice.oneOf(offered);
        _onStep("install");
        tapText(_ui, screen, rowOf(screen, id)->key);
        bool began = false;
        std::ignore = waitUntil(
            [&] {
                const auto state = rowOf(screen, id).value().text->state;
                began = began || state == AffordanceState::downloading;
                return state == AffordanceState::done ||
                       (began && state == AffordanceState::available);
            },
            answerTimeout);
        if (rowOf(screen, id).value().text->state == AffordanceState::done) {
            _journal.note(
                [&](Holdings& holdings) { holdings.bundles[id.toStdString()] = holdings.root; });
            did("install", id);
        }
    }
    _ui.goBack();
    require(_ui.waitForGone(u"content-search"_s), "the page to close");
}

void Steward::importNewContentBundle() {
    QStringList ids = catalogueIds;
    const Holdings holdings = _journal.holdings();
    // An import that a kill cut short before its acknowledgement may have finished all the same.
    const auto liesSomewhere = [this](const QString& id) {
        const QString manifest = u"/content_bundles/%1/%2/%3/manifest.json"_s.arg(
            id.section(u'-', 0, 0), id.section(u'-', 1, 1), id.section(u'-', 2));
        return QFileInfo::exists(_places.internalRoot + manifest) ||
               QFileInfo::exists(rootFolder(_places, _places.chosenFolder.toStdString()) +
                                 manifest);
    };
    ids.removeIf([&](const QString& id) {
        return holdings.bundles.contains(id.toStdString()) || liesSomewhere(id);
    });
    if (ids.isEmpty()) {
        // Every bundle has been moved once: the profile has served, and this life ends unnoted.
        std::cout << "SPENT every bundle has been moved" << std::endl;
        _journal.leaveFlow();
        _journal.writeAndKill();
    }
    importContentBundle(_dice.oneOf(ids));
}

void Steward::importContentBundle() {
    importContentBundle(_dice.oneOf(catalogueIds));
}

void Steward::importContentBundle(const QString& id) {
    const QString file = _places.outside + u'/' + id + u".orvel"_s;
    if (!QFile::exists(file)) {
        writeFileDurably(file, readFile(_places.contentFolder + u"/bundles/"_s + id + u".zip"_s));
    }
    openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    clickWhenReady(u"share-import"_s, "import a bundle");
    if (waitForSnackBar([this](const QString& text) {
            return text == _app.l10n().bundleImported() || text == _app.l10n().importFailed();
        }) &&
        _app.ui.snackBars.currentText() == _app.l10n().bundleImported()) {
        _journal.note(
            [&](Holdings& holdings) { holdings.bundles[id.toStdString()] = holdings.root; });
        did("import", id);
    }
}

void Steward::importOtherToolsExport() {
    const QDir samples = sampleExports(_places.outside);
    const OtherToolsExport chosen = _dice.oneOf(otherToolsExports);
    openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{samples.filePath(chosen.file)}};
    _journal.begin("tool-import:" + toolOf(chosen.file));
    clickWhenReady(u"share-import"_s, "pick an export");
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
            clickWhenReady(_app.l10n().importLabel(), "import an export");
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
        acknowledge();
    }
    finishToolImport(chosen.offersTexts && isImported, isImported, chosen.file);
}

void Steward::finishToolImport(bool offersTexts, bool isImported, const QString& file) {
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
    did("import-export", file);
}

void Steward::importSharedBundle() {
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
    openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    _journal.begin("shared-import");
    clickWhenReady(u"share-import"_s, "import a shared bundle");
    if (!_fileDialogs.filesToPick.isEmpty()) {
        std::cout << "IGNORED the tap on Import" << std::endl;
        _fileDialogs.filesToPick.clear();
        _journal.acknowledge();
        return;
    }
    require(waitUntil([this] { return _ui.shows(u"share-import-result"_s); }, answerTimeout),
            "the bundle's contents");
    acknowledge();
    did("import-shared", file);
    _ui.click(_app.l10n().doneButton());
}

void Steward::importHostileFile() {
    const QString soakFolder = QFileInfo(_places.outside).path();
    const QString escapeTo = soakFolder + u"/escaped-absolute.m4a"_s;
    const QString file = _dice.oneOf(hostileFiles(_places.outside, escapeTo));
    openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    _journal.begin("hostile-import");
    _app.ui.snackBars.clear();
    clickWhenReady(u"share-import"_s, "import a hostile file");
    QString said;
    if (!waitForSnackBar([&said](const QString& text) {
            said = text;
            return !text.isEmpty();
        })) {
        std::cout << "FAULT the Share tab did not answer " << qUtf8Printable(file)
                  << ", among: " << qUtf8Printable(_ui.visibleTexts().join(u" | "_s)) << std::endl;
        return;
    }
    if (said.startsWith(u"Imported "_s) || said == _app.l10n().bundleImported()) {
        std::cout << "FAULT " << qUtf8Printable(file) << " was taken: " << qUtf8Printable(said)
                  << std::endl;
    }
    QDirIterator escaped(soakFolder, {u"escaped*"_s}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
    if (escaped.hasNext()) {
        std::cout << "FAULT " << qUtf8Printable(file) << " wrote " << qUtf8Printable(escaped.next())
                  << std::endl;
    }
    acknowledge();
    did("refuse", QFileInfo(file).fileName() + u": "_s + said);
}

void Steward::exportBundle() {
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
    openTab(_app.l10n().navShare());
    _ui.click(u"share-export"_s);
    require(_ui.waitFor(u"share-export-options"_s), "the export's options");
    _ui.click(u"share-bundle-type-0"_s);
    const QString file = _places.outside + u"/export-%1.orvel"_s.arg(_dice.between(1, 3));
    _fileDialogs.saveTargets = {file};
    clickWhenReady(_app.l10n().exportNRecordings(1), nullptr);
    _journal.note([&](Holdings& holdings) { holdings.exports[file.toStdString()] = false; });
    _journal.begin("export-bundle");
    clickWhenReady(_app.l10n().exportDestinationSaveButton(), "export");
    if (waitForSnackBar([this](const QString& text) {
            return text.startsWith(_app.l10n().bundleExported(1));
        })) {
        _journal.note([&](Holdings& holdings) { holdings.exports[file.toStdString()] = true; });
        _journal.acknowledge();
        did("export", file);
    }
    if (!_isFocused) {
        _journal.leaveFlow();
    }
}

void Steward::exportFiles() {
    QList<int> saved;
    for (const auto& [chapter, owed] : _journal.ledger()) {
        if (owed.isSaved) {
            saved.append(chapter);
        }
    }
    _app.state.selection().selectPericope(passageIn(_dice.oneOf(saved)));
    openTab(_app.l10n().navShare());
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
    const QString file = _places.outside + u"/files-%1.zip"_s.arg(_dice.between(1, 3));
    _fileDialogs.saveTargets = {file};
    // Half of the kills are timed from the start, while the file is staged, and half from the
    // choice of where it goes, while it is delivered.
    const bool fromStaging = _dice.oneIn(2);
    _journal.begin("export-files");
    clickWhenReady(u"share-export-button"_s, fromStaging ? "export" : nullptr);
    clickWhenReady(_app.l10n().exportDestinationSaveButton(), fromStaging ? nullptr : "export");
    const AppLocalizations& l10n = _app.l10n();
    const QString shownName = QFileInfo(file).fileName();
    if (waitForSnackBar([&](const QString& text) {
            return text == l10n.zipFilesSaved(shownName) || text == l10n.exportTextSaved(shownName);
        })) {
        acknowledge();
        did(asText ? "export-text" : "export-recordings", file);
    }
    // A focused round goes on with the next export, so a kill now still falls in this one.
    if (!_isFocused) {
        _journal.leaveFlow();
    }
}

void Steward::readTermAloud() {
    const QString guide = u"ofxguide-eng-41"_s;
    if (!_journal.holdings().bundles.contains(guide.toStdString())) {
        importContentBundle(guide);
        return;
    }
    // A term of the translator's glossary whose source is the guide's.
    if (!findProjectKeyTermByLabel(sortedActiveKeyTerms(_app.state), u"repent"_s)) {
        ProjectKeyTerm repent = makeTerm(u"Repent"_s);
        repent.sources = {
            TermSourcePointer(FiaTermSource{.language = u"eng"_s, .name = u"repent"_s})};
        addTerms(_app.state, {repent});
    }
    const auto term = findProjectKeyTermByLabel(sortedActiveKeyTerms(_app.state), u"repent"_s);
    launch(showProjectKeyTermDetailSheet(_app.translate.keyTerms, *term, {}));
    require(waitUntil([this] { return !_ui.all<TermSourcesSection>().isEmpty(); }),
            "the term's sources");
    _ui.click(*_ui.find<TermSourcesSection>().findChild<Tappable*>());
    require(waitUntil([this] { return !_ui.all<FiaKeyTermSheet>().isEmpty(); }), "the term sheet");
    _journal.begin("term-reading");
    clickWhenReady(_app.l10n().playTooltip(), "read aloud");
    if (waitUntil([this] { return _ui.shows(_app.l10n().pauseTooltip()); })) {
        _journal.acknowledge();
        did("read-aloud", term->term.label);
    }
    std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 3s));
    for (int presses = 0; presses < 3 && !_ui.all<TermSourcesSection>().isEmpty(); ++presses) {
        _ui.goBack();
        _ui.settle();
    }
    _journal.leaveFlow();
}

bool Steward::hasSavedTake() const {
    return std::ranges::any_of(_journal.ledger(),
                               [](const auto& take) { return take.second.isSaved; });
}

QString Steward::offeredMove(bool inChosen) const {
    const AppLocalizations& l10n = _app.l10n();
    // The chosen folder is a removable volume where the system reports it as one.
    const QString outward = _ui.shows(l10n.resourceStorageRemovableLabel())
                                ? l10n.resourceStorageRemovableLabel()
                                : l10n.resourceStorageCustomLabel();
    const QString label =
        l10n.resourceStorageMoveTo(inChosen ? l10n.resourceStorageInternalLabel() : outward);
    if (_isFocused) {
        // A move is offered once the section has measured what lies where.
        std::ignore = waitUntil([&] { return _ui.shows(label); }, 5s);
    }
    return label;
}

void Steward::changeRoot() {
    const AppLocalizations& l10n = _app.l10n();
    _ui.click(l10n.infoTooltip());
    require(_ui.waitFor(l10n.resourceStorageChangeLocation()), "the storage section");
    const Holdings holdings = _journal.holdings();
    const bool inChosen = !holdings.root.empty();
    const QString moveLabel = offeredMove(inChosen);
    const Root destination = inChosen ? Root() : _places.chosenFolder.toStdString();
    if (_isFocused && inChosen && !_ui.shows(moveLabel)) {
        // A move from the chosen folder is offered once content lies there. What is brought
        // there lies nowhere else, so that a copy in both places can only be one a move left.
        _ui.goBack();
        importNewContentBundle();
        return;
    }
    // Sometimes only choosing the folder leaves content behind, for a move back to meet.
    const bool moves =
        _ui.shows(moveLabel) && (_isFocused ? inChosen || !_dice.oneIn(3) : !_dice.oneIn(4));
    _journal.note([&](Holdings& changing) {
        changing.isChangingRoot = true;
        changing.nextRoot = destination;
        changing.movesContent = moves;
    });
    if (moves) {
        _journal.begin(inChosen ? "move-in" : "move-out");
        clickWhenReady(moveLabel, "move");
        require(waitUntil(
                    [&] {
                        return _ui.shows(u"resourceMigrationNotice"_s) &&
                               !_ui.shows(l10n.resourceStorageMovePhaseCopy()) &&
                               !_ui.shows(l10n.resourceStorageMovePhaseVerify());
                    },
                    answerTimeout),
                "the move to end");
    } else if (inChosen) {
        clickWhenReady(l10n.resourceStorageInternalLabel(), "change place");
    } else {
        _fileDialogs.folders = {_places.chosenFolder};
        clickWhenReady(l10n.resourceStorageChangeLocation(), "change place");
    }
    const QString wanted = inChosen ? QString() : _places.chosenFolder;
    const bool succeeded = moves
                               ? _ui.shows(l10n.resourceStorageMoveSucceeded())
                               : waitUntil(
                                     [&] {
                                         return _app.preferences.getString(u"resource_root_path"_s)
                                                        .value_or(QString()) == wanted &&
                                                !_app.preferences.hasPendingWrites();
                                     },
                                     answerTimeout);
    require(moves || succeeded, "the change of place");
    if (moves && succeeded) {
        acknowledge();
    }
    noteRootChanged(moves, succeeded, destination);
    if (succeeded) {
        did(moves ? (inChosen ? "move-in" : "move-out") : "switch", wanted);
    }
    _ui.goBack();
}

void Steward::noteRootChanged(bool moved, bool succeeded, const Root& destination) {
    _journal.note([&](Holdings& changed) {
        changed.isChangingRoot = false;
        if (!succeeded) {
            return;
        }
        if (moved) {
            for (auto& [id, root] : changed.bundles) {
                if (root == changed.root) {
                    root = destination;
                }
            }
        }
        changed.root = destination;
    });
}

void Steward::backUp() {
    if (_ui.shows(u"cloudBackupStatus"_s)) {
        _ui.click(u"cloudBackupStatus"_s);
    } else {
        _app.navigator.showBackupRecoverySheet(BackupRecoveryTab::cloud);
    }
    const AppLocalizations& l10n = _app.l10n();
    const QString activate = l10n.backupRecoveryCloudActivateButton();
    const QString backUpNow = l10n.backupRecoveryCloudButton();
    require(waitUntil([&] { return _ui.shows(activate) || _ui.shows(backUpNow); }),
            "the cloud tab");
    const bool activating = _ui.shows(activate);
    // The tab may already show a line like its answer, from before.
    const QStringList shownBefore = _ui.visibleTexts();
    clickWhenReady(activating ? activate : backUpNow, activating ? "activate backup" : "back up");
    const auto before = [](const QString& text, QChar mark) {
        return text.left(text.indexOf(mark));
    };
    const QStringList answers = {
        l10n.backupRecoveryCloudActivatedMessage(),
        before(l10n.backupRecoveryCloudFailed(u":"_s), u':'),
        before(l10n.backupRecoveryCloudQueued(1), u'1'),
        before(l10n.backupRecoveryCloudComplete(1), u'1'),
        before(l10n.backupRecoveryCloudPartial(1, 2), u'1'),
        l10n.cloudBackupActivateOffline(),
    };
    QString answer;
    const bool answered = waitUntil(
        [&] {
            for (const QString& text : _ui.visibleTexts()) {
                if (!shownBefore.contains(text) &&
                    std::ranges::any_of(
                        answers, [&](const QString& start) { return text.startsWith(start); })) {
                    answer = text;
                    return true;
                }
            }
            return false;
        },
        answerTimeout);
    if (answered) {
        did(activating ? "activate-backup" : "backup", answer);
    } else {
        std::cout << "UNANSWERED backup, among: "
                  << qUtf8Printable(_ui.visibleTexts().join(u" | "_s)) << std::endl;
    }
    close(l10n.backupRecoveryCloudTab());
}

void Steward::openTab(const QString& name) const {
    // A take whose recovery was put off may be offered again at any turn.
    const QString recover = u"pending_take_recover"_s;
    for (int offers = 0; offers < 5 && _ui.shows(recover); ++offers) {
        clickWhenReady(recover, "recover");
        std::ignore = _ui.waitForGone(recover);
    }
    _ui.click(name);
    _ui.settle();
}

void Steward::close(const QString& shown) const {
    for (int presses = 0; presses < 3 && _ui.shows(shown); ++presses) {
        _ui.goBack();
        std::ignore = _ui.waitForGone(shown);
    }
}

bool Steward::waitForSnackBar(const std::function<bool(const QString&)>& isAnswer) const {
    return waitUntil([&] { return isAnswer(_app.ui.snackBars.currentText()); }, answerTimeout);
}

void Steward::clickWhenReady(const QString& name, const char* step) const {
    // A snack bar lies over the bottom of the window, and would take the click.
    std::ignore = waitUntil([this] { return _app.ui.snackBars.currentText().isEmpty(); }, 10s);
    require(waitUntil([&] {
                const QWidget* control = _ui.tryFind(name);
                const auto* button = dynamic_cast<const ButtonBase*>(control);
                return control && control->isEnabled() && !(button && button->isBusy());
            }),
            "a button to be ready");
    if (step) {
        _onStep(step);
    }
    _ui.click(name);
}

void Steward::acknowledge() const {
    _journal.acknowledge();
    _onStep("acknowledged");
}

void Steward::did(const char* what, const QString& detail) const {
    std::cout << "DID " << what << ' ' << qUtf8Printable(detail) << std::endl;
}

QStringList Steward::importedTakes() const {
    QStringList ids;
    for (const TranslationRecording& take : _app.state.takes().recordingsForProjectId(QString())) {
        if (!take.pericopeId.startsWith(u"passage-"_s)) {
            ids.append(take.id);
        }
    }
    return ids;
}

} // namespace orvel::test
