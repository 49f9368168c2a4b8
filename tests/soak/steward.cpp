/*
 * Plays one user of the running application, a flow at a time, through its pages, sheets and
 * scripted file dialogs. `doSomething` draws a flow from a list, while `doFocused` keeps to the
 * one it is told and may answer that its turn is not yet come. A flow that changes something
 * durable notes in the journal what is at stake before the decisive click, waits for the window's
 * answer, and only then notes the result as owed. The holdings in the journal tie the flows
 * together: where content lies now, which bundles lie there, and which exports and packages were
 * acknowledged. The order of note, click, answer and acknowledgement matters, since a kill may
 * fall between any two of them.
 */
#include "soak/steward.h"

#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "l10n/display_text.h"
#include "models/key_terms/key_term_query.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "screens/get_content/content_list.h"
#include "screens/get_content/get_content_screen.h"
#include "services/get_content/get_content_controller.h"
#include "services/key_terms/active_glossary.h"
#include "soak/audit.h"
#include "soak/steward_window.h"
#include "support/get_content/get_content_rows.h"
#include "support/key_terms/term_builders.h"
#include "support/platform/scripted_file_dialogs.h"
#include "support/records/builders.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/async.h"
#include "utils/files.h"
#include "utils/literals.h"
#include "views/context/navigator.h"
#include "views/key_terms/project_key_term_detail_sheet.h"
#include "views/key_terms/project_key_term_sheet.h"
#include "views/key_terms/term_sources_section.h"
#include "views/kit/controls/pressable.h"
#include "views/kit/overlays/snack_bar.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

/// The collection whose workbooks the steward exports from the Share tab.
const QString workbookCollection = u"workbooks"_s;

// Each id has three parts joined by hyphens, and the last may itself begin with a minus sign, as
// in `ofxguide-eng--1`. An id also names its archive in the content folder, so a new one needs a
// ZIP of that name there.
const QStringList catalogueIds = {u"ofxbible-eng-41"_s, u"ofxguide-eng-41"_s, u"ofxguide-eng--1"_s,
                                  u"ofxguide-eng--2"_s, u"ofxotn-eng-41"_s,   u"ofxtn-eng-41"_s,
                                  u"ofxdict-eng-0"_s};

// Finds the row of an entry that has a text to offer, or nothing. The row is a copy of the moment,
// so a caller that waits for a state to change has to ask again at each look.
std::optional<ContentRow> rowOf(const GetContentScreen& screen, const QString& entryId) {
    for (const ContentRow& row : screen.list().rows()) {
        if (row.entryId == entryId && row.text) {
            return row;
        }
    }
    return std::nullopt;
}

} // namespace

// An empty root stands for the internal one. Any other is the folder the user chose, and content
// lies in a subfolder of it: `/card` gives `/card/orvel_resources`.
QString rootFolder(const StewardPlaces& places, const Root& root) {
    return root.empty() ? places.internalRoot
                        : QString::fromStdString(root) + u"/orvel_resources"_s;
}

// The Share tab's flows keep a reference to `_isFocused`, so they see it change when `doFocused`
// sets it later. They are given `_places.outside` and not `places`, which has been moved from by
// then.
Steward::Steward(const AppScope& app, const UiDriver& ui, ScriptedFileDialogs& fileDialogs,
                 StewardPlaces places, Journal& journal, Dice& dice,
                 std::function<void(const char*)> onStep)
    : _window(app, ui, journal, std::move(onStep)),
      _app(app),
      _ui(ui),
      _fileDialogs(fileDialogs),
      _places(std::move(places)),
      _journal(journal),
      _dice(dice),
      _share(_window, fileDialogs, _places.outside, journal, dice, _isFocused),
      _theirs(_window, _places.internalRoot + u"/recordings"_s, journal, dice, _isFocused) {
    // Flows write straight into the outside folder and hand the chosen one to a folder dialog, so
    // both have to exist before the first flow.
    ensureFolder(_places.outside);
    ensureFolder(_places.chosenFolder);
}

// The list is also the weighting: a flow that stands in it twice takes two of the eleven places,
// as installing content and backing up do.
void Steward::doSomething() {
    const QList<std::function<void()>> flows = {[this] { installContent(); },
                                                [this] { installContent(); },
                                                [this] { importContentBundle(); },
                                                [this] { _share.importOtherToolsExport(); },
                                                [this] { _share.importSharedBundle(); },
                                                [this] { _share.exportBundle(); },
                                                [this] { changeRoot(); },
                                                [this] { _theirs.copyOne(); },
                                                [this] { backUp(); },
                                                [this] { backUp(); },
                                                [this] { exportRecoveryPackage(); }};
    _dice.oneOf(flows)();
}

// Runs one step of the flow `focus`. False means that its time has not come and nothing of it ran,
// so the caller can do something else, such as bring a first take; true means that a step ran,
// whatever came of it. An unknown name throws. Nothing here sets `_isFocused` back.
bool Steward::doFocused(const QString& focus) {
    _isFocused = true;
    // These flows write out what has been recorded, so they wait for a first take.
    static const QStringList needingATake = {u"export"_s, u"recovery-package"_s, u"workbook"_s};
    if (needingATake.contains(focus) && !hasSavedTake()) {
        return false;
    }
    // Hostile imports break off among takes of the user's own, which none of them may harm.
    if (focus == u"hostile-import"_s && (!hasSavedTake() || _dice.oneIn(4))) {
        // A hostile import does not return to the translator's project on every path, so it is
        // made active here before the caller goes on. Even with a saved take, one draw in four
        // ends here and leaves the round to the caller.
        _app.state.projects().setActiveProject(translatorsProject);
        return false;
    }
    // The flows that are one step each.
    const std::pair<QStringView, std::function<void()>> steps[] = {
        {u"catalogue", [this] { installContent(); }},
        {u"term-reading", [this] { readTermAloud(); }},
        {u"term-recording", [this] { recordTermVoice(); }},
        {u"recovery-package", [this] { exportRecoveryPackage(); }},
        {u"copy-to-mine", [this] { _theirs.copyOne(); }},
        {u"hostile-import", [this] { _share.importHostileFile(); }},
        {u"backup", [this] { backUp(); }},
        {u"delete-project", [this] { deleteProject(); }},
        {u"workbook", [this] { exportWorkbook(); }},
    };
    // A name that is not in the table falls through to the flows below, which choose between two
    // steps or wait afterwards.
    for (const auto& [name, step] : steps) {
        if (focus == name) {
            step();
            return true;
        }
    }
    if (focus == u"tool-import"_s) {
        _share.importOtherToolsExport();
        // Some kills are to fall after the acknowledgement, while the application settles what
        // the import left, and not only in the next import.
        std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 6s));
    } else if (focus == u"move"_s) {
        // A move of nothing would prove little, and one of more lasts long enough to be killed
        // in the middle more often.
        const auto held = qsizetype(_journal.holdings().bundles.size());
        // With nothing held a bundle is brought in first; with some held, one draw in four brings
        // another. With all seven held the draw is skipped, because `importNewContentBundle` ends
        // the life when no new id is left.
        if (held == 0 || (held < catalogueIds.size() && _dice.oneIn(4))) {
            importNewContentBundle();
        } else {
            changeRoot();
        }
    } else if (focus == u"export"_s) {
        if (_dice.oneIn(3)) {
            _share.exportBundle();
        } else {
            _share.exportFiles();
        }
    } else if (focus == u"shared-import"_s) {
        const auto exports = _journal.holdings().exports;
        // `importSharedBundle` picks among acknowledged exports only and does nothing without one.
        // An entry that is still false was begun and never confirmed, so it does not count, and a
        // bundle is exported first.
        if (std::ranges::none_of(exports, [](const auto& file) { return file.second; })) {
            if (!hasSavedTake()) {
                return false;
            }
            _share.exportBundle();
        } else {
            _share.importSharedBundle();
        }
    } else {
        throw std::runtime_error("No such flow: " + focus.toStdString());
    }
    return true;
}

// Downloads one text of the catalogue that is still on offer, and notes it as held only when its
// row says it is done. When nothing is on offer, the page is just closed again.
void Steward::installContent() {
    // With a passage of Mark chosen, the page opens on the book that the catalogue serves.
    _app.state.selection().selectPericope(makePericope(u"mark"_s, u"41001001-41001008"_s));
    _window.openTab(_app.l10n().navChoose());
    _window.clickWhenReady(_app.l10n().getContent(), "open the catalogue");
    auto& screen = _ui.find<GetContentScreen>();
    require(waitUntil([&] {
                return !screen.controller().isLoading() && !screen.controller().isRefreshing();
            }),
            "the catalogue");
    QStringList offered;
    for (const QString& id : catalogueIds) {
        const auto row = rowOf(screen, id);
        // Only rows that can be downloaded now are collected; those missing, under way or done are
        // passed over.
        if (row && row->text->state == AffordanceState::available) {
            offered.append(id);
        }
    }
    if (!offered.isEmpty()) {
        const QString id = _dice.oneOf(offered);
        // This comes before the tap, because the download may be cut short at any point after it
        // and the journal must already know that two copies are possible.
        noteCopyAskedFor(id);
        _window.step("install");
        const QString key = rowOf(screen, id)->key;
        if (!tapRow(_ui, screen, key, ContentRowZone::text)) {
            throw std::runtime_error("No download control for " + key.toStdString());
        }
        // The row still reads as available for a moment after the tap. Available therefore counts
        // as the end, a download that failed, only once downloading has been seen; done counts at
        // once, even if the download was too quick to be seen.
        bool began = false;
        std::ignore = waitUntil(
            [&] {
                const auto state = rowOf(screen, id).value().text->state;
                began = began || state == AffordanceState::downloading;
                return state == AffordanceState::done ||
                       (began && state == AffordanceState::available);
            },
            answerTimeout);
        // The wait also ends on a failed download or a timeout, so the state is read again before
        // anything is noted as held.
        if (rowOf(screen, id).value().text->state == AffordanceState::done) {
            _journal.note(
                [&](Holdings& holdings) { holdings.bundles[id.toStdString()] = holdings.root; });
            _window.did("install", id);
        }
    }
    _ui.goBack();
    require(_ui.waitForGone(u"content-search"_s), "the page to close");
}

// Imports a bundle that has never been brought in, so that it lies in one place at most. The
// journal alone cannot tell this, hence the look at the disk as well.
void Steward::importNewContentBundle() {
    QStringList ids = catalogueIds;
    const Holdings holdings = _journal.holdings();
    // An import that a kill cut short before its acknowledgement may have finished all the same.
    const auto liesSomewhere = [this](const QString& id) {
        // The third part runs to the end of the id, which keeps a minus sign: `ofxguide-eng--1`
        // gives `/content_bundles/ofxguide/eng/-1/manifest.json`.
        const QString manifest = u"/content_bundles/%1/%2/%3/manifest.json"_s.arg(
            id.section(u'-', 0, 0), id.section(u'-', 1, 1), id.section(u'-', 2));
        // Both places are looked at, whichever is in use now, since a bundle may have stayed
        // behind in the other.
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
        // The draw below needs at least one id, so control must not come back from here.
        _journal.writeAndKill();
    }
    importContentBundle(_dice.oneOf(ids));
}

// Draws from all ids, held or not, so a bundle may be imported again, also into a second place.
void Steward::importContentBundle() {
    importContentBundle(_dice.oneOf(catalogueIds));
}

// Imports the bundle `id` through the Share tab and notes it under the current root once the
// success message shows. After a failure message or none, the holdings stay as they were.
void Steward::importContentBundle(const QString& id) {
    const QString file = _places.outside + u'/' + id + u".orvel"_s;
    // A copy that exists is used without a look inside, so one written in part would be imported
    // again and again by later lives. It has to be there whole or not at all.
    if (!QFile::exists(file)) {
        writeFileDurably(file, readFile(_places.contentFolder + u"/bundles/"_s + id + u".zip"_s));
    }
    noteCopyAskedFor(id);
    _window.openTab(_app.l10n().navShare());
    _fileDialogs.filesToPick = {{file}};
    _window.clickWhenReady(u"share-import"_s, "import a bundle");
    // The failure message is accepted too, only to end the wait early; the comparison after it
    // lets success alone through.
    if (_window.waitForSnackBar([this](const QString& text) {
            return text == _app.l10n().bundleImported() || text == _app.l10n().importFailed();
        }) &&
        _app.ui.snackBars.currentText() == _app.l10n().bundleImported()) {
        _journal.note(
            [&](Holdings& holdings) { holdings.bundles[id.toStdString()] = holdings.root; });
        _window.did("import", id);
    }
}

// Opens a term whose source is the guide, and has that source read aloud. Without the guide this
// call only imports it, and the reading is left to a later call.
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
    // Looked up again, because the term may have been added only just now.
    const auto term = findProjectKeyTermByLabel(sortedActiveKeyTerms(_app.state), u"repent"_s);
    // Launched and not awaited: the clicks that drive the sheet, and close it in the end, come
    // from the lines below.
    launch(showProjectKeyTermDetailSheet(_app.translate.keyTerms, *term, {}));
    // The source becomes a row to tap only once its readers have loaded.
    const auto sourceRow = [this]() -> Tappable* {
        // The widgets are searched anew at each call, for the wait and again for the click, so no
        // pointer to a row is kept while the section is still loading.
        const auto sections = _ui.all<TermSourcesSection>();
        return sections.isEmpty() ? nullptr : sections.first()->findChild<Tappable*>();
    };
    require(waitUntil([&] { return sourceRow() != nullptr; }), "the term's source");
    _ui.click(*sourceRow());
    require(waitUntil([this] { return !_ui.all<FiaKeyTermSheet>().isEmpty(); }), "the term sheet");
    _journal.begin("term-reading");
    _window.clickWhenReady(_app.l10n().playTooltip(), "read aloud");
    // The button turning to pause is the sign that the reading has begun, and it is what gets
    // acknowledged. If it never comes, the sheets are closed all the same.
    if (waitUntil([this] { return _ui.shows(_app.l10n().pauseTooltip()); })) {
        _journal.acknowledge();
        _window.did("read-aloud", term->term.label);
    }
    // The condition never holds, so this simply lets up to three seconds of the reading pass, in
    // which a kill may fall.
    std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 3s));
    // The source's sheet lies over the term's, so one step back is not enough. It goes on until
    // the section of sources is gone, with a limit of three, so that a sheet that will not close
    // cannot hold the flow forever.
    for (int presses = 0; presses < 3 && !_ui.all<TermSourcesSection>().isEmpty(); ++presses) {
        _ui.goBack();
        _ui.settle();
    }
    _journal.leaveFlow();
}

// Records a voice note in the sheet for a new term, stops it and throws it away. The pauses of
// random length let a kill fall while recording, or after the stop while the note is still
// unsaved.
void Steward::recordTermVoice() {
    const AppLocalizations& l10n = _app.l10n();
    launch(showProjectKeyTermSheet(_app.translate.keyTerms, {}));
    _journal.begin("term-recording");
    _window.clickWhenReady(l10n.recordVoiceNote(), "record a term");
    require(_ui.waitFor(l10n.projectKeyTermStopRecording()), "the term's recording");
    std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 3s));
    _window.clickWhenReady(l10n.projectKeyTermStopRecording(), "stop a term's recording");
    // The button to delete the audio appears once there is a recording to delete, so it serves as
    // the answer to the stop.
    if (_ui.waitFor(l10n.projectKeyTermDeleteAudio())) {
        _journal.acknowledge();
        _window.did("term-recording", u"voice note"_s);
    }
    std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 2s));
    // The sheet asks whether to keep what was recorded; the recording is given up.
    _ui.goBack();
    if (_ui.waitFor(l10n.discardButton())) {
        _ui.click(l10n.discardButton());
    }
    // Holds whether or not the sheet asked about discarding: left open, it would lie over whatever
    // the next flow wants to click.
    require(waitUntil([this] { return !_app.ui.sheets.isShowing(); }), "the term sheet to close");
    _journal.leaveFlow();
}

// A chapter in the ledger counts only once its take is saved; one that was merely begun does not.
bool Steward::hasSavedTake() const {
    return std::ranges::any_of(_journal.ledger(),
                               [](const auto& take) { return take.second.isSaved; });
}

// Gives the label of the button that would move content to the other place: inward when it lies in
// the chosen folder, outward otherwise. The label comes back even when no such button shows, so
// the caller has to look for it.
QString Steward::offeredMove(bool inChosen) const {
    const AppLocalizations& l10n = _app.l10n();
    // The chosen folder is a removable volume where the system reports it as one.
    const QString outward = _ui.shows(l10n.resourceStorageRemovableLabel())
                                ? l10n.resourceStorageRemovableLabel()
                                : l10n.resourceStorageCustomLabel();
    const QString label =
        l10n.resourceStorageMoveTo(inChosen ? l10n.resourceStorageInternalLabel() : outward);
    // Running out of time is no error, since there may be nothing to move. Outside a focused round
    // there is no wait, and what shows at this moment decides.
    if (_isFocused) {
        // A move is offered once the section has measured what lies where.
        std::ignore = waitUntil([&] { return _ui.shows(label); }, 5s);
    }
    return label;
}

// Switches between the internal root and the chosen folder, with or without moving the content.
// When a move is offered, a focused round always takes it on the way back and two times in three
// on the way out; any other round takes it three times in four. The intention goes into the
// journal before the click, so that after a kill both the old and the new place are known.
void Steward::changeRoot() {
    const AppLocalizations& l10n = _app.l10n();
    _ui.click(l10n.infoTooltip());
    require(_ui.waitFor(l10n.resourceStorageChangeLocation()), "the storage section");
    const Holdings holdings = _journal.holdings();
    const bool inChosen = !holdings.root.empty();
    const QString moveLabel = offeredMove(inChosen);
    const Root destination = inChosen ? Root() : _places.chosenFolder.toStdString();
    // The new bundle is imported into the chosen folder, the current root, and the call ends
    // without a change of place.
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
        _window.clickWhenReady(moveLabel, "move");
        // The notice also shows while content is copied and verified, so the move has ended only
        // when the notice is there and neither phase is named. That covers success and failure
        // alike; they are told apart below.
        require(waitUntil(
                    [&] {
                        return _ui.shows(u"resourceMigrationNotice"_s) &&
                               !_ui.shows(l10n.resourceStorageMovePhaseCopy()) &&
                               !_ui.shows(l10n.resourceStorageMovePhaseVerify());
                    },
                    answerTimeout),
                "the move to end");
    } else if (inChosen) {
        _window.clickWhenReady(l10n.resourceStorageInternalLabel(), "change place");
    } else {
        // The folder has to be set before the click, which opens the dialog.
        _fileDialogs.folders = {_places.chosenFolder};
        _window.clickWhenReady(l10n.resourceStorageChangeLocation(), "change place");
    }
    const QString wanted = inChosen ? QString() : _places.chosenFolder;
    // A move is judged by its message. A bare change of place is judged by the stored preference,
    // with no write pending, so that it is known to have been kept; an unset preference counts as
    // the internal root.
    const bool succeeded = moves
                               ? _ui.shows(l10n.resourceStorageMoveSucceeded())
                               : waitUntil(
                                     [&] {
                                         return _app.preferences.getString(u"resource_root_path"_s)
                                                        .value_or(QString()) == wanted &&
                                                !_app.preferences.hasPendingWrites();
                                     },
                                     answerTimeout);
    // A move that failed with a message is a permitted outcome and goes on; a change of place that
    // never took effect is an error.
    require(moves || succeeded, "the change of place");
    // Only a move was begun in the journal, so only a move has something to acknowledge.
    if (moves && succeeded) {
        _window.acknowledge();
    }
    // Called after a failed move too, because the mark that a change is under way has to be
    // cleared either way.
    noteRootChanged(moves, succeeded, destination);
    if (succeeded) {
        _window.did(moves ? (inChosen ? "move-in" : "move-out") : "switch", wanted);
    }
    _ui.goBack();
}

/// Content left where it lay by a change of place without a move no longer shows, so the user
/// may install it again where content lies now, and then holds it in both places.
void Steward::noteCopyAskedFor(const QString& id) {
    // With a bundle held under the internal root and `/card` as the root now, the copies become
    // the pair of the empty root and `/card`. An unknown bundle, or one held where content lies
    // now, adds nothing. It has to run before the install is noted, which overwrites the old
    // place.
    _journal.note([&](Holdings& holdings) {
        const auto held = holdings.bundles.find(id.toStdString());
        if (held != holdings.bundles.end() && held->second != holdings.root) {
            holdings.copies[held->first] = {held->second, holdings.root};
        }
    });
}

// Brings the holdings in line with a change of place that has ended. After a failure only the mark
// is cleared, and root and bundles stay.
void Steward::noteRootChanged(bool moved, bool succeeded, const Root& destination) {
    _journal.note([&](Holdings& changed) {
        changed.isChangingRoot = false;
        if (!succeeded) {
            return;
        }
        if (moved) {
            // Only bundles under the old root travel; those left elsewhere earlier keep their
            // place. The loop compares with the old root, so `changed.root` may be replaced only
            // after it.
            for (auto& [id, root] : changed.bundles) {
                if (root == changed.root) {
                    root = destination;
                }
            }
        }
        changed.root = destination;
    });
}

// Activates the cloud backup if the tab still offers that, and otherwise starts a backup. A
// missing answer is printed and does not throw, and nothing is noted as owed.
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
    _window.clickWhenReady(activating ? activate : backUpNow,
                           activating ? "activate backup" : "back up");
    // Cuts a message before its variable part, so that any count or reason matches: if the text
    // for 2 read "Queued 2 files", the start would be "Queued ". A text without the mark stays
    // whole. The mark must not come first, as an empty start would match every new text.
    const auto before = [](const QString& text, QChar mark) {
        return text.left(text.indexOf(mark));
    };
    // Failure, a partial backup and being offline are answers as well; the flow asks only that the
    // tab says something. The numbers passed here just mark where to cut.
    const QStringList answers = {
        l10n.backupRecoveryCloudActivatedMessage(),
        before(l10n.backupRecoveryCloudFailed(u":"_s), u':'),
        before(l10n.backupRecoveryCloudQueued(2), u'2'),
        before(l10n.backupRecoveryCloudComplete(2), u'2'),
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
        _window.did(activating ? "activate-backup" : "backup", answer);
    } else {
        std::cout << "UNANSWERED backup, among: "
                  << qUtf8Printable(_ui.visibleTexts().join(u" | "_s)) << std::endl;
    }
    _window.close(l10n.backupRecoveryCloudTab());
}

// Picks the first project with recordings that is neither the translator's own nor a resource.
// Without recordings its deletion would put no takes at stake.
std::optional<Project> Steward::projectToDelete() const {
    for (const Project& project : _app.state.projects().projects()) {
        if (project.id != translatorsProject && project.projectType != ProjectType::resource &&
            _app.state.takes().recordingCountForProject(project.id) > 0) {
            return project;
        }
    }
    return std::nullopt;
}

void Steward::deleteProject() {
    const auto project = projectToDelete();
    // An import of another tool's export may come as a project of its own, which a later call can
    // then delete.
    if (!project) {
        _share.importOtherToolsExport();
        return;
    }
    const AppLocalizations& l10n = _app.l10n();
    // The ids are gathered now, because the store can no longer list them once the project is
    // gone.
    QSet<std::string> takes;
    for (const TranslationRecording& take : _app.state.takes().takesInProject(project->id)) {
        takes.insert(take.id.toStdString());
    }
    _app.navigator.showProjectSelectorSheet();
    require(_ui.waitFor(project->id), "the project's tile");
    _ui.rightClick(project->id);
    _window.clickWhenReady(l10n.removeAction(), nullptr);
    // The same label serves twice: this click leads to the confirmation, and the one after `begin`
    // gives it.
    _window.clickWhenReady(l10n.deletePermanentlyTooltip(), nullptr);
    // From the confirmation on, its takes and the imports that brought them are owed no more.
    _journal.note([&](Holdings& holdings) {
        // The imported takes are dropped one by one, but the acknowledged exports are kept by file
        // with no word of their project, so all of them are given up.
        std::erase_if(holdings.importedTakes,
                      [&](const std::string& take) { return takes.contains(take); });
        holdings.acknowledgedExports.clear();
    });
    _journal.begin("delete-project");
    _window.clickWhenReady(l10n.deletePermanentlyTooltip(), "delete a project");
    // Gone from the store is not enough: with a write still pending, a kill could bring the
    // project back.
    require(waitUntil(
                [&] {
                    return !_app.state.projects().findProject(project->id) &&
                           !_app.preferences.hasPendingWrites();
                },
                answerTimeout),
            "the project to go");
    // Only now may the project be expected to stay away; before this point a kill could leave it
    // either there or gone.
    _journal.note(
        [&](Holdings& holdings) { holdings.deletedProjects.push_back(project->id.toStdString()); });
    _window.acknowledge();
    // Only this acknowledgement, and not that of the import before, may end the round.
    _window.step("deleted");
    // `project` is a copy taken before the deletion, so its name can still be read.
    _window.did("delete-project", project->name);
    _window.close(l10n.projects());
}

// Saves a recovery package to a new file. Its entry in the holdings is false from before the
// export and turns true only when the window says that this very file was saved.
void Steward::exportRecoveryPackage() {
    const AppLocalizations& l10n = _app.l10n();
    _app.navigator.showBackupRecoverySheet(BackupRecoveryTab::local);
    // The number is one more than the packages noted so far, which include those cut short: after
    // two attempts the next is `recovery-3.orvel-backup`, and no earlier file is written over.
    const QString package = u"%1/packages/recovery-%2.orvel-backup"_s.arg(_places.outside)
                                .arg(_journal.holdings().recoveryPackages.size() + 1);
    ensureFolder(QFileInfo(package).path());
    _fileDialogs.saveTargets = {package};
    _journal.note(
        [&](Holdings& holdings) { holdings.recoveryPackages[package.toStdString()] = false; });
    _journal.begin("recovery-package");
    _window.clickWhenReady(l10n.exportLabel(), nullptr);
    _window.clickWhenReady(l10n.exportDestinationSaveButton(), "export a recovery package");
    const QString saved = l10n.backupRecoverySaved(isolatedFileName(QFileInfo(package).fileName()));
    // A failure message only ends the wait sooner; it is then reported in the same way as no
    // answer.
    if (_window.waitForSnackBar([&](const QString& text) {
            return text == saved || text == l10n.backupRecoveryFailed();
        }) &&
        _app.ui.snackBars.currentText() == saved) {
        _journal.note(
            [&](Holdings& holdings) { holdings.recoveryPackages[package.toStdString()] = true; });
        _window.acknowledge();
        _window.did("recovery-package", package);
    } else {
        std::cout << "UNANSWERED recovery package, among: "
                  << qUtf8Printable(_ui.visibleTexts().join(u" | "_s)) << std::endl;
    }
    // Saving closes the sheet; a failure leaves it open.
    _window.close(l10n.exportLabel());
    _journal.leaveFlow();
}

// Brings up the place where workbooks are exported: the menu of the project's progress page, or
// the data part of the Share tab inside the collection. The caller then finds the export buttons
// in either.
void Steward::openWorkbookExports(bool ofCollection) {
    const AppLocalizations& l10n = _app.l10n();
    // Only a scripture project has a page of its progress.
    if (const Project* project = _app.state.projects().activeProject();
        project && project->projectType != ProjectType::ancient) {
        // The store hands out its project for reading only, so a copy is changed and given back
        // through `updateProject`.
        Project scripture = *project;
        scripture.projectType = ProjectType::ancient;
        _app.state.projects().updateProject(scripture);
    }
    CollectionStore& collections = _app.state.collections();
    if (!ofCollection) {
        // A kill in the collection's export leaves the next life in its view, which has no
        // progress page.
        collections.exitCollectionView();
        _window.clickWhenReady(l10n.briefProjectProgressButton(), nullptr);
        _window.clickWhenReady(l10n.moreActions(), nullptr);
        return;
    }
    QStringList projectIds;
    for (const Project& project : _app.state.projects().projects()) {
        projectIds.append(project.id);
    }
    const Collection* held = collections.collectionById(workbookCollection);
    // The collection outlives a round, so it is created once and afterwards only brought up to
    // date. The lists are compared in order, so projects that merely changed places also cause an
    // update.
    if (!held) {
        collections.createCollection(
            {.id = workbookCollection, .name = u"Lake"_s, .projectIds = projectIds});
    } else if (held->projectIds != projectIds) {
        Collection changed = *held;
        changed.projectIds = projectIds;
        collections.updateCollection(changed);
    }
    _app.navigator.enterCollectionView(workbookCollection);
    _window.openTab(l10n.navShare());
    _window.clickWhenReady(l10n.collectionShareModeData(), nullptr);
}

// Exports a workbook of the project or the collection, by chapters or by takes. The names are few,
// such as `project-takes-1.xlsx`, so later rounds also write over a workbook that is already
// there.
void Steward::exportWorkbook() {
    const AppLocalizations& l10n = _app.l10n();
    const bool ofCollection = _dice.oneIn(2);
    const bool byChapter = _dice.oneIn(2);
    const QString file = u"%1/workbooks/%2-%3-%4.xlsx"_s.arg(_places.outside)
                             .arg(ofCollection ? u"collection"_s : u"project"_s)
                             .arg(byChapter ? u"chapters"_s : u"takes"_s)
                             .arg(_dice.between(1, 2));
    const QDir folder = QFileInfo(file).dir();
    ensureFolder(folder.path());
    // What a kill left of a workbook on its way in, under a name that no workbook has.
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (!name.endsWith(u".xlsx"_s)) {
            std::cout << "LEFT " << qUtf8Printable(name) << " beside the workbooks" << std::endl;
        }
    }
    _fileDialogs.saveTargets = {file};
    openWorkbookExports(ofCollection);
    // Half of the kills are timed from the start, while the workbook is staged, and half from the
    // choice of where it goes, while it is delivered.
    const bool fromStaging = _dice.oneIn(2);
    // This also takes back an earlier true for the same name: while the file is being replaced,
    // the old acknowledgement no longer vouches for it.
    _journal.note([&](Holdings& holdings) { holdings.exports[file.toStdString()] = false; });
    _journal.begin("workbook");
    _window.clickWhenReady(byChapter ? l10n.progressExportChapterData() : l10n.progressExportData(),
                           fromStaging ? "export a workbook" : nullptr);
    _window.clickWhenReady(l10n.exportDestinationSaveButton(),
                           fromStaging ? nullptr : "export a workbook");
    const QString exported = l10n.collectionShareDataExported();
    // Three outcomes are kept apart here: no message in time, a success that makes the workbook
    // owed, and a failure, which counts as a fault.
    if (!_window.waitForSnackBar(
            [&](const QString& text) { return text == exported || text == l10n.exportFailed(); })) {
        std::cout << "UNANSWERED workbook, among: "
                  << qUtf8Printable(_ui.visibleTexts().join(u" | "_s)) << std::endl;
    } else if (_app.ui.snackBars.currentText() == exported) {
        _journal.note([&](Holdings& holdings) { holdings.exports[file.toStdString()] = true; });
        _window.acknowledge();
        _window.did(byChapter ? "workbook-chapters" : "workbook-takes", file);
    } else {
        // Nothing on this disk fails a write: a workbook cut short before must not stop the next.
        std::cout << "FAULT the workbook " << qUtf8Printable(file) << " failed" << std::endl;
    }
    // Whatever the outcome, the collection's view is left, so that the next flow starts from a
    // project again.
    if (ofCollection) {
        _app.state.collections().exitCollectionView();
    }
    _app.ui.pages.returnHome();
    // In a focused round the flow stays open, so a kill before the next export still counts
    // towards this one.
    if (!_isFocused) {
        _journal.leaveFlow();
    }
}

} // namespace orvel::test
