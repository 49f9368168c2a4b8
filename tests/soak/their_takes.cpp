/*
 * Plants takes by another author and has the window copy them to the user's own, so that a kill at
 * some point can be followed by an audit of what was left. Both flows add the original, open its
 * menu, begin a journal flow, click, wait for the outcome, acknowledge it and leave the flow. The
 * number of finished originals is kept nowhere but in the take store itself, as passages numbered
 * from 1 without a gap, and the audit walks the same numbers. The journal adds the passages whose
 * copies were acknowledged, which the audit holds the application to.
 */
#include "soak/their_takes.h"

#include "app/app_scope.h"
#include "l10n/app_localizations.h"
#include "platform/preferences/preference_store.h"
#include "providers/orvel_app_state.h"
#include "providers/selection/selection_store.h"
#include "providers/takes/take_store.h"
#include "soak/audit.h"
#include "soak/steward_window.h"
#include "support/audio/sound.h"
#include "support/records/builders.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <iostream>

namespace orvel::test {
namespace {

using namespace std::chrono_literals;

const QString theirFingerprint = u"f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0"_s;
/// Long enough that the copy of its file can be caught by a kill.
constexpr auto theirLength = 3min;

/// Under "passage-", as the translator's own passages are, so that no audit takes them for an
/// import's; past the chapters that the translator records in.
Pericope theirPassage(int number) {
    // Number 1 gives a start of 1501000 and so a reference that begins at 01501001; each later
    // number moves on by 1000, which keeps the passages apart. The damaged take's 01499001 lies
    // below them all.
    const int start = 1'000'000 + (500 + number) * 1000;
    return makePericope(u"passage-theirs-%1"_s.arg(number),
                        u"0%1-0%2"_s.arg(start + 1).arg(start + versesInPassage));
}

QString theirLabel(int number) {
    return u"Their take %1"_s.arg(number);
}

/// The takes of a passage of theirs: the original, and the copies by anybody else.
struct TakesOfPassage {
    // Empty when no take in the passage has their fingerprint, which is how both the count and the
    // audit find the end of the numbered passages.
    std::optional<TranslationRecording> theirs;
    QList<TranslationRecording> copies;
};

TakesOfPassage takesOf(const OrvelAppState& state, const QString& passageId) {
    TakesOfPassage found;
    for (const TranslationRecording& take : state.takes().recordingsFor(passageId)) {
        if (take.authorFingerprint == theirFingerprint) {
            found.theirs = take;
        } else {
            // The fingerprint alone decides, so a take by any other author lands here too; whether
            // it is really the user's own is left to the audit.
            found.copies.append(take);
        }
    }
    return found;
}

// Counts up from passage 1 to the first one without their original. With originals in passages 1
// and 2 it gives 2, and the next copy uses 3. Reading this from the store lets the numbering go on
// after a restart.
int theirsStored(const OrvelAppState& state) {
    int count = 0;
    while (takesOf(state, theirPassage(count + 1).id).theirs) {
        ++count;
    }
    return count;
}

/// What is done to the file of a take before it is copied.
enum class Spoiling { gone, folder, loop };

QString nameOf(Spoiling spoiling) {
    switch (spoiling) {
    case Spoiling::gone:
        return u"gone"_s;
    case Spoiling::folder:
        return u"a folder"_s;
    case Spoiling::loop:
        return u"a loop of links"_s;
    }
    Q_UNREACHABLE();
}

// The file is removed first in every case, because neither a folder nor a link can be made at a
// path that is taken. For `gone` that removal is all there is to do.
void spoil(const QString& file, Spoiling spoiling) {
    QFile::remove(file);
    if (spoiling == Spoiling::folder) {
        QDir().mkpath(file);
    } else if (spoiling == Spoiling::loop) {
        // The first link makes `file` point to its ".other", the second makes ".other" point back,
        // so that following either never ends at a real file.
        QFile::link(file + u".other"_s, file);
        QFile::link(file, file + u".other"_s);
    }
}

// Undoes whichever spoiling is there without being told which: removing a file also removes a link
// but leaves a folder alone, and the last line takes the folder. Steps that find nothing do no
// harm.
void clearSpoiled(const QString& file) {
    QFile::remove(file + u".other"_s);
    QFile::remove(file);
    QDir(file).removeRecursively();
}

// Only reports, where `require` throws, so an audit goes on to the remaining takes. The flush gets
// the line out before a kill can come.
void fault(const QString& what) {
    std::cout << "FAULT " << qUtf8Printable(what) << std::endl;
}

} // namespace

// `isFocused` is kept as a reference, so a change by the caller counts from the next copy on, and
// the caller's variable must outlive this object.
TheirTakes::TheirTakes(const StewardWindow& window, QString recordingsFolder, Journal& journal,
                       Dice& dice, const bool& isFocused)
    : _window(window),
      _recordingsFolder(std::move(recordingsFolder)),
      _journal(journal),
      _dice(dice),
      _isFocused(isFocused) {}

void TheirTakes::addTheirs(const Pericope& passage, const QString& id, const QString& label,
                           const QString& file) const {
    TranslationRecording take = makeTake(id, passage.id, translatorsProject);
    take.authorFingerprint = theirFingerprint;
    take.label = label;
    take.indexReference = passage.indexReference;
    take.verseMarkers = {};
    take.durationMs = std::chrono::milliseconds(theirLength).count();
    take.filePath = writeAudioFile(file, tone(440, theirLength));
    // As a bundle brings it: with the checksum of its file, so that no start asks the user
    // whether it is theirs.
    take.checksum = QString::fromLatin1(
        QCryptographicHash::hash(readFile(take.filePath, 64 << 20), QCryptographicHash::Sha256)
            .toHex());
    const AppScope& app = _window.app();
    app.state.takes().addRecording(take);
    // The original has to be stored before the copy is asked for; otherwise a kill during the copy
    // could lose both, and the audit could not tell what the copy was made from.
    require(waitUntil([&app] { return !app.preferences.hasPendingWrites(); }),
            "their take to be saved");
}

void TheirTakes::openMenuOf(const Pericope& passage, const QString& label) const {
    const AppScope& app = _window.app();
    // The passage is selected before the tab opens, and the label awaited before the click, since
    // the right click needs the take to be on show.
    app.state.selection().selectPericope(passage);
    _window.openTab(app.l10n().navTranslate());
    const UiDriver& ui = _window.ui();
    require(ui.waitFor(label), "their take");
    ui.rightClick(label);
}

void TheirTakes::copyOne() {
    if (_isFocused && _dice.oneIn(3)) {
        copySpoiled();
        return;
    }
    const AppScope& app = _window.app();
    const int number = theirsStored(app.state) + 1;
    const Pericope passage = theirPassage(number);
    addTheirs(passage, u"theirs-%1"_s.arg(number), theirLabel(number),
              u"%1/theirs-%2/final.m4a"_s.arg(_recordingsFolder).arg(number));
    openMenuOf(passage, theirLabel(number));
    _journal.begin("copy-to-mine");
    _window.clickWhenReady(app.l10n().copyToMine(), "copy to mine");
    // Both must hold at once. A copy that is in the store but still being written could be lost to
    // a kill, and the audit would then report an acknowledged copy as gone.
    require(waitUntil(
                [&] {
                    return !takesOf(app.state, passage.id).copies.isEmpty() &&
                           !app.preferences.hasPendingWrites();
                },
                answerTimeout),
            "the copy to be saved");
    // Noted before the acknowledgement, because that may end the round and the audit would then
    // know nothing of this copy.
    _journal.note(
        [&](Holdings& holdings) { holdings.copiedPassages.push_back(passage.id.toStdString()); });
    _window.acknowledge();
    _window.did("copy-to-mine", passage.id);
    // Some kills are to fall after the acknowledgement, while the copy's writes settle.
    std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 2s));
    _journal.leaveFlow();
}

void TheirTakes::copySpoiled() {
    const AppScope& app = _window.app();
    const QString file = _recordingsFolder + u"/"_s + spoiledTakeId + u"/final.m4a"_s;
    // An earlier run that was killed may have left its folder or links here, and the new audio
    // needs the path free.
    clearSpoiled(file);
    const Pericope passage = makePericope(u"passage-spoiled"_s, u"01499001-01499012"_s);
    const QString label = u"Their damaged take"_s;
    addTheirs(passage, spoiledTakeId, label, file);
    const Spoiling spoiling =
        _dice.oneOf(QList<Spoiling>{Spoiling::gone, Spoiling::folder, Spoiling::loop});
    // Only now, as `addTheirs` needs the whole file for its checksum.
    spoil(file, spoiling);
    openMenuOf(passage, label);
    _journal.begin("copy-spoiled");
    _window.clickWhenReady(app.l10n().copyToMine(), "copy a spoiled take");
    require(_window.waitForSnackBar(
                [&](const QString& text) { return text == app.l10n().takeAudioMissing(); }),
            "the copy of a damaged take to be refused");
    _window.acknowledge();
    _window.did("copy-refused", nameOf(spoiling));
    // The message alone does not prove a refusal, so the store is checked for a copy as well.
    if (!takesOf(app.state, passage.id).copies.isEmpty()) {
        fault(u"a take whose file is %1 was copied"_s.arg(nameOf(spoiling)));
    }
    // The id and passage are the same on each run, so the take goes before its file is cleared,
    // and the next run starts without it.
    app.state.takes().removeRecording(spoiledTakeId);
    require(waitUntil([&app] { return !app.preferences.hasPendingWrites(); }),
            "the damaged take to be removed");
    clearSpoiled(file);
    _journal.leaveFlow();
}

void auditTheirTakes(const OrvelAppState& state, Journal& journal) {
    // Ends at the first number without an original. A passage with no copy passes here, since a
    // kill may have come before the copy was acknowledged.
    for (int number = 1;; ++number) {
        const QString passage = theirPassage(number).id;
        const TakesOfPassage found = takesOf(state, passage);
        if (!found.theirs) {
            break;
        }
        if (found.copies.size() > 1) {
            fault(u"the take %1 was copied %2 times"_s.arg(found.theirs->id)
                      .arg(found.copies.size()));
        }
        for (const TranslationRecording& copy : found.copies) {
            // A copy must belong to the user, have a path of its own and match the original in
            // size. A missing copy counts as 0 bytes, which differs from the original while that
            // file is there.
            if (!state.takes().isOwnRecording(copy) || copy.filePath == found.theirs->filePath ||
                QFileInfo(copy.filePath).size() != QFileInfo(found.theirs->filePath).size()) {
                fault(u"the copy %1 of %2 is not the user's own whole copy"_s.arg(
                    copy.id, found.theirs->id));
            }
        }
    }
    // Works from the journal instead of the store, and so also catches a lost original, which
    // would merely have ended the loop above.
    for (const std::string& passage : journal.holdings().copiedPassages) {
        const TakesOfPassage found = takesOf(state, QString::fromStdString(passage));
        if (!found.theirs || found.copies.isEmpty()) {
            fault(u"the acknowledged copy in %1 is gone"_s.arg(QString::fromStdString(passage)));
        }
    }
}

} // namespace orvel::test
