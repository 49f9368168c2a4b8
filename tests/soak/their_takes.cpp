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
    const int start = 1'000'000 + (500 + number) * 1000;
    return makePericope(u"passage-theirs-%1"_s.arg(number),
                        u"0%1-0%2"_s.arg(start + 1).arg(start + versesInPassage));
}

QString theirLabel(int number) {
    return u"Their take %1"_s.arg(number);
}

/// The takes of a passage of theirs: the original, and the copies by anybody else.
struct TakesOfPassage {
    std::optional<TranslationRecording> theirs;
    QList<TranslationRecording> copies;
};

TakesOfPassage takesOf(const OrvelAppState& state, const QString& passageId) {
    TakesOfPassage found;
    for (const TranslationRecording& take : state.takes().recordingsFor(passageId)) {
        if (take.authorFingerprint == theirFingerprint) {
            found.theirs = take;
        } else {
            found.copies.append(take);
        }
    }
    return found;
}

int theirsStored(const OrvelAppState& state) {
    int count = 0;
    while (takesOf(state, theirPassage(count + 1).id).theirs) {
        ++count;
    }
    return count;
}

void fault(const QString& what) {
    std::cout << "FAULT " << qUtf8Printable(what) << std::endl;
}

} // namespace

TheirTakes::TheirTakes(const StewardWindow& window, QString recordingsFolder, Journal& journal,
                       Dice& dice)
    : _window(window),
      _recordingsFolder(std::move(recordingsFolder)),
      _journal(journal),
      _dice(dice) {}

void TheirTakes::addTheirs(int number) const {
    const Pericope passage = theirPassage(number);
    TranslationRecording take =
        makeTake(u"theirs-%1"_s.arg(number), passage.id, translatorsProject);
    take.authorFingerprint = theirFingerprint;
    take.label = theirLabel(number);
    take.indexReference = passage.indexReference;
    take.verseMarkers = {};
    take.durationMs = std::chrono::milliseconds(theirLength).count();
    take.filePath = writeAudioFile(u"%1/theirs-%2/final.m4a"_s.arg(_recordingsFolder).arg(number),
                                   tone(440, theirLength));
    // As a bundle brings it: with the checksum of its file, so that no start asks the user
    // whether it is theirs.
    take.checksum = QString::fromLatin1(
        QCryptographicHash::hash(readFile(take.filePath, 64 << 20), QCryptographicHash::Sha256)
            .toHex());
    const AppScope& app = _window.app();
    app.state.takes().addRecording(take);
    require(waitUntil([&app] { return !app.preferences.hasPendingWrites(); }),
            "their take to be saved");
}

void TheirTakes::copyOne() {
    const AppScope& app = _window.app();
    const int number = theirsStored(app.state) + 1;
    addTheirs(number);
    const Pericope passage = theirPassage(number);
    app.state.selection().selectPericope(passage);
    _window.openTab(app.l10n().navTranslate());
    const UiDriver& ui = _window.ui();
    require(ui.waitFor(theirLabel(number)), "their take");
    ui.rightClick(theirLabel(number));
    _journal.begin("copy-to-mine");
    _window.clickWhenReady(app.l10n().copyToMine(), "copy to mine");
    require(waitUntil(
                [&] {
                    return !takesOf(app.state, passage.id).copies.isEmpty() &&
                           !app.preferences.hasPendingWrites();
                },
                answerTimeout),
            "the copy to be saved");
    _journal.note(
        [&](Holdings& holdings) { holdings.copiedPassages.push_back(passage.id.toStdString()); });
    _window.acknowledge();
    _window.did("copy-to-mine", passage.id);
    // Some kills are to fall after the acknowledgement, while the copy's writes settle.
    std::ignore = waitUntil([] { return false; }, _dice.between(0ms, 2s));
    _journal.leaveFlow();
}

void auditTheirTakes(const OrvelAppState& state, Journal& journal) {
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
            if (!state.takes().isOwnRecording(copy) || copy.filePath == found.theirs->filePath ||
                QFileInfo(copy.filePath).size() != QFileInfo(found.theirs->filePath).size()) {
                fault(u"the copy %1 of %2 is not the user's own whole copy"_s.arg(
                    copy.id, found.theirs->id));
            }
        }
    }
    for (const std::string& passage : journal.holdings().copiedPassages) {
        const TakesOfPassage found = takesOf(state, QString::fromStdString(passage));
        if (!found.theirs || found.copies.isEmpty()) {
            fault(u"the acknowledged copy in %1 is gone"_s.arg(QString::fromStdString(passage)));
        }
    }
}

} // namespace orvel::test
