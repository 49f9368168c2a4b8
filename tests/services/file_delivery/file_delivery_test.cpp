/*
 * Delivers exports from a temporary profile through scripted dialogs, desktop and view, then
 * checks the files on disk, the registry of exported files and the notices that the view received.
 * The replaced write and open64 take effect for the whole test program, but they record only while
 * the watching flag is set. What they record stays in shared containers, which one test reads
 * after its deliveries have ended. The sweep tests set file times or the clock against each other,
 * because a sweep decides by comparing the two. Every test gets its own profile, so no file or
 * record passes from one to the next.
 */
#include "services/file_delivery/export_cleanup.h"
#include "services/file_delivery/export_names.h"
#include "services/file_delivery/file_delivery.h"
#include "services/security/exported_file_registry.h"
#include "support/busy_pool.h"
#include "support/delivery/delivery_rig.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/waiting.h"
#include "utils/files.h"
#include "utils/literals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>

namespace {

/// Set while a test looks at the rights that the copies have as they are written.
std::atomic<bool> watchingCopies = false;
// Guards the three containers below, which the replaced calls fill from whichever thread happens
// to open or write a copy.
std::mutex copiesSeen;
/// The rights of a working copy at each write into it.
std::vector<mode_t> rightsWhileWritten;
/// The flags that each handle of a working copy was opened with, by handle.
std::map<int, int> workingCopyHandles;
/// Of each write into a working copy, the flags that its handle was opened with.
std::vector<int> flagsOfHandlesWritten;

// Tells a working copy by its ending alone. If that ending no longer matched the names that copies
// are written under, nothing would be recorded, and the test that demands at least two writes
// would fail.
bool isWorkingCopy(std::string_view path) {
    return path.ends_with(".orvel-partial");
}

} // namespace

// Stands in for the system's call, to see who may read a copy while it fills: whoever opened it
// then would keep it open to everything that followed.
extern "C" ssize_t write(int handle, const void* bytes, size_t count) {
    // Writes outside the watched stretch go straight to the kernel, without the lookup or the
    // lock.
    if (watchingCopies.load()) {
        std::array<char, 4096> target{};
        const std::string link = "/proc/self/fd/" + std::to_string(handle);
        // The kernel knows only the handle, so the name comes from its link under /proc. The link
        // is read without a closing zero, which is why the view below is built from the returned
        // length.
        const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
        struct stat status{};
        if (length > 0 && isWorkingCopy(std::string_view(target.data(), size_t(length))) &&
            ::fstat(handle, &status) == 0) {
            const std::lock_guard lock(copiesSeen);
            rightsWhileWritten.push_back(status.st_mode);
            const auto opened = workingCopyHandles.find(handle);
            // A handle that open64 never saw counts as opened with no flags. That fails the later
            // check for O_CREAT and O_EXCL, so a copy written through some other way of opening
            // shows up instead of being passed over.
            flagsOfHandlesWritten.push_back(opened == workingCopyHandles.end() ? 0
                                                                               : opened->second);
        }
    }
    // Goes to the kernel directly, since a call to write by name would end up in this function
    // again.
    return ::syscall(SYS_write, handle, bytes, count);
}

// The same for the call that the file classes open a file by its name with: what is opened by
// name once the copy was made may be a link, or a file that someone else holds open.
extern "C" int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    // O_LARGEFILE is what sets open64 apart from open, so it has to be added by hand here.
    // AT_FDCWD resolves a relative path against the working directory, as open does.
    const auto handle =
        static_cast<int>(::syscall(SYS_openat, AT_FDCWD, path, flags | O_LARGEFILE, mode));
    if (watchingCopies.load() && handle >= 0 && isWorkingCopy(path)) {
        const std::lock_guard lock(copiesSeen);
        // Assigns instead of inserting, because the system gives out a closed handle's number
        // again: if 12 was one copy and is now the next, the flags of the newer open must win.
        workingCopyHandles[handle] = flags;
    }
    return handle;
}

namespace orvel {
namespace {

using test::await;
using test::makeFile;

// Answers the question about the destination at once with what the test set beforehand. Notices
// add up over all deliveries of a test, while only the last message is kept.
struct ScriptedView final : DeliveryView {
    [[nodiscard]] bool isShown() const override { return shown; }
    QCoro::Task<std::optional<ExportDestination>> pickDestination() override {
        // Each question sets this anew, so the view can vanish between the question and its
        // answer: the destination is still returned, but isShown is false by the time the delivery
        // goes on.
        shown = !closesWhileAsking;
        return readyTask(destination);
    }
    void showNotice(DeliveryNotice notice) override { notices.append(notice); }
    void showMessage(const QString& text) override { message = text; }

    std::optional<ExportDestination> destination;
    bool closesWhileAsking = false;
    bool shown = true;
    QList<DeliveryNotice> notices;
    QString message;
};

class Delivery : public testing::Test {
protected:
    // Runs one delivery to its end and rethrows what it throws. The view and the source are the
    // fixture's, so a test that changes either changes every later delivery too.
    FileShareResult deliver(std::optional<ExportDestination> destination,
                            DeliveryOptions options = {}) {
        view->destination = destination;
        return await(rig.delivery.shareOrSaveFile(view, source, std::move(options)));
    }

    [[nodiscard]] QString download(const QString& name) const {
        return *profile.folders().downloadsDirectory() + u'/' + name;
    }

    // Has to stay the first member: the rig takes its folders from here and the source file is
    // created inside it, and members are built in the order of their declaration.
    test::TempProfile profile;
    test::DeliveryRig rig{profile.folders()};
    std::shared_ptr<ScriptedView> view = std::make_shared<ScriptedView>();
    // The seven bytes "payload" are what the tests look for in a finished copy.
    QString source = makeFile(profile.supportPath(u"pack.orvel"_s), "payload");
};

using enum ExportDestination;

TEST_F(Delivery, SavesRecordsAndRevealsTheChosenTarget) {
    // The target exists already with other content, so the save has to replace it and not merely
    // create it.
    const QString target = makeFile(profile.outsidePath(u"chosen"_s), "old");
    rig.dialogs.saveTargets = {target, target, target};
    // The name asks for a folder, but only its last part may reach the dialog: "sub/Mark.orvel" is
    // suggested as "Mark.orvel".
    EXPECT_EQ(deliver(saveToDevice, {.fileName = u"sub/Mark.orvel"_s}),
              FileShareResult{.savedPath = target});
    EXPECT_EQ(rig.dialogs.suggestedNames, QStringList{u"Mark.orvel"_s});
    EXPECT_EQ(readFile(target), "payload");
    EXPECT_EQ(await(rig.registry.load()), QStringList{target});
    EXPECT_EQ(rig.desktop.revealed, QStringList{target});

    EXPECT_FALSE(deliver(saveToDevice, {.confirmPlainSave = false}).failed());
    source = makeFile(profile.supportPath(u"report.HTML"_s));
    EXPECT_FALSE(deliver(saveToDevice).failed());
    // The notices of all three saves are in this list, so a single entry means that two of them
    // ended without one.
    EXPECT_EQ(view->notices, QList{DeliveryNotice::saved});
}

// An export of hundreds of megabytes is copied beside the pool that painting waits for.
TEST_F(Delivery, CopiesWhileTheSharedPoolIsBusy) {
    const QString target = profile.outsidePath(u"chosen.orvel"_s);
    rig.dialogs.saveTargets = {target};
    // Set directly, because deliver() would wait for the result itself, while the helper below
    // needs the task before it has finished.
    view->destination = saveToDevice;
    // The second function tells when the copy is complete. A missing file has size 0, so it holds
    // only once all seven bytes stand under the target's name.
    const FileShareResult result = test::awaitBesideBusyPool<FileShareResult>(
        [&] { return rig.delivery.shareOrSaveFile(view, source, {.confirmPlainSave = false}); },
        [&] { return QFileInfo(target).size() == qint64(std::strlen("payload")); });
    EXPECT_EQ(result, FileShareResult{.savedPath = target});
    EXPECT_EQ(readFile(target), "payload");
}

// What only its owner may read, as a package that holds the identity's seeds, stays so when it is
// saved or sent; what anyone may read is copied as the folder makes new files.
TEST_F(Delivery, SavesACopyNoMoreOpenThanItsSource) {
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    constexpr auto others = QFile::ReadGroup | QFile::ReadOther;
    // Only the reading rights of group and others are taken away. Without that the checks below
    // would say nothing, so a failure ends the test here.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::permissions(source) & ~others));
    const QString chosen = profile.outsidePath(u"chosen.orvel"_s);
    rig.dialogs.saveTargets = {chosen};
    // Stays set over both the save and the send, so that each way of delivering is watched while
    // it writes.
    watchingCopies = true;
    ASSERT_EQ(deliver(saveToDevice).savedPath, chosen);
    EXPECT_EQ(QFile::permissions(chosen) & others, QFile::Permissions()) << "saved";
    EXPECT_EQ(QFile::permissions(chosen) & ownerOnly, ownerOnly);
    const auto sent = deliver(sendToApp).savedPath;
    watchingCopies = false;
    ASSERT_TRUE(sent);
    EXPECT_EQ(QFile::permissions(*sent) & others, QFile::Permissions()) << "sent";
    // Closed from its first byte on, not only once whole.
    ASSERT_GE(rightsWhileWritten.size(), 2U);
    // The size check above asks for one write from each of the two deliveries, and so keeps these
    // loops from passing over empty lists.
    for (const mode_t rights : rightsWhileWritten) {
        // The mask is octal 044: a mode ending in 600 leaves 0, while one ending in 644 leaves 044
        // and fails, even if the rights were narrowed later.
        EXPECT_EQ(rights & (S_IRGRP | S_IROTH), 0U) << std::oct << rights;
    }
    // Written only through the handle that made the copy: what is opened again by its name may
    // be a link, or a file that someone else put there and holds open.
    for (const int flags : flagsOfHandlesWritten) {
        // With both flags the open fails when the name exists already, even as a link, so a handle
        // that carries them belongs to a file that this very open created.
        EXPECT_EQ(flags & (O_CREAT | O_EXCL), O_CREAT | O_EXCL) << std::oct << flags;
    }

    source = makeFile(profile.supportPath(u"open.orvel"_s), "payload");
    // Read from a real new file instead of being written out, since the rights of new files depend
    // on the umask that the tests run under.
    const QFile::Permissions made = QFile::permissions(source);
    const auto plain = deliver(sendToApp).savedPath;
    ASSERT_TRUE(plain);
    EXPECT_EQ(QFile::permissions(*plain), made);
}

TEST_F(Delivery, SendingCopiesIntoDownloadsUnderAFreeName) {
    EXPECT_EQ(deliver(sendToApp).savedPath, download(u"pack.orvel"_s));
    // The first copy still holds the plain name, so the number 2 goes in before the ending.
    EXPECT_EQ(deliver(sendToApp).savedPath, download(u"pack-2.orvel"_s));
    EXPECT_EQ(deliver(sendToApp, {.overwriteSameName = true}).savedPath, download(u"pack.orvel"_s));
    // Three deliveries leave two records: the third wrote to the path of the first, and a path is
    // recorded once.
    EXPECT_EQ(await(rig.registry.load()).size(), 2);
    EXPECT_EQ(view->notices.count(DeliveryNotice::saved), 3);
}

TEST_F(Delivery, AFailedCopyLeavesTheTargetAsItWasAndRecordsOnlyWhatWasOurs) {
    const QString users = makeFile(profile.outsidePath(u"theirs.orvel"_s), "theirs");
    const QString ours = makeFile(profile.outsidePath(u"ours.orvel"_s), "ours");
    await(rig.registry.recordWritten(ours));
    // Never created, so every copy from it fails.
    const QString missing = profile.supportPath(u"gone.orvel"_s);
    struct Case {
        QString target;
        std::optional<QByteArray> leftThere;
        bool staysRecorded;
    };
    // In turn: a file of the user's that no record names, an earlier export that is recorded, and
    // a path with no file. An empty leftThere means that no file may stand there after the
    // failure.
    const Case cases[] = {{users, "theirs", false},
                          {ours, "ours", true},
                          {profile.outsidePath(u"new.orvel"_s), std::nullopt, false}};
    for (const auto& [target, leftThere, staysRecorded] : cases) {
        EXPECT_THROW(await(rig.delivery.copyAndRecordExportedFile(missing, target)), FileError);
        EXPECT_EQ(tryReadFile(target), leftThere) << target;
        EXPECT_EQ(await(rig.registry.load()).contains(target), staysRecorded) << target;
        EXPECT_FALSE(QFileInfo::exists(exportWorkingPath(target))) << target;
    }
    // A copy that takes the place of the user's file makes it an export of ours.
    EXPECT_EQ(await(rig.delivery.copyAndRecordExportedFile(source, users)), users);
    EXPECT_EQ(readFile(users), "payload");
    // The same path was absent from the registry after the failed attempt above, so it is the
    // successful copy that put it there.
    EXPECT_TRUE(await(rig.registry.load()).contains(users));
    EXPECT_FALSE(QFileInfo::exists(exportWorkingPath(users)));
}

TEST_F(Delivery, AFailedCopyIntoAFullRecordKeepsTheExportsThatItPushedOut) {
    QStringList exported;
    // Fills the record, so that one more path would have to push an older one out.
    for (int index = 0; index < 500; ++index) {
        exported.append(profile.outsidePath(u"export-%1.orvel"_s.arg(index)));
        await(rig.registry.recordWritten(exported.last()));
    }
    const QString missing = profile.supportPath(u"gone.orvel"_s);
    EXPECT_THROW(
        await(rig.delivery.copyAndRecordExportedFile(missing, profile.outsidePath(u"new.orvel"_s))),
        FileError);
    // The order is compared as well: the new path must be gone, and a restored export has to be
    // back in its old place, not at the end.
    EXPECT_EQ(await(rig.registry.load()), exported);
}

TEST_F(Delivery, TellsCancellingFromFailingAndIsSilentOnceTheViewIsGone) {
    using enum DeliveryNotice;
    const FileShareResult dismissed{.status = ShareSheetStatus::dismissed};
    EXPECT_EQ(deliver(std::nullopt), dismissed);
    // No save target is scripted yet, so the dialog returns no path, which counts as cancelling
    // just like no destination at all.
    EXPECT_EQ(deliver(saveToDevice), dismissed);
    // The source is a plain file, so no folder can exist below it and the save has to fail.
    rig.dialogs.saveTargets = {source + u"/below a file"_s};
    EXPECT_EQ(deliver(saveToDevice), FileShareResult{.hadError = true});

    view->closesWhileAsking = true;
    EXPECT_TRUE(deliver(sendToApp).failed());
    // Set back by hand, as otherwise only the next question would renew it.
    view->shown = true;
    view->closesWhileAsking = false;
    QFile::remove(source);
    EXPECT_EQ(deliver(sendToApp), FileShareResult());
    // The three entries come from the first three deliveries. The closed view and the missing
    // source add none, though neither of them delivered anything.
    EXPECT_EQ(view->notices, QList({cancelled, cancelled, failed}));
    EXPECT_TRUE(rig.desktop.revealed.isEmpty());
}

TEST_F(Delivery, AStagedExportGoesOnceItsDeliveryEndedHoweverItEnded) {
    const QString target = profile.outsidePath(u"chosen.orvel"_s);
    rig.dialogs.saveTargets = {target};
    // Stages a new file on every call, since the previous one went with its delivery. An empty
    // result stands for a FileError that came through, which differs from a FileShareResult
    // without a path.
    const auto stageAndDeliver = [&](std::optional<ExportDestination> destination) {
        view->destination = destination;
        const QString staged = stageExportFile(profile.folders(), u"pack.orvel"_s, "payload");
        std::optional<FileShareResult> result;
        try {
            result = await(deliverStagedExport(rig.delivery, view, staged));
        } catch (const FileError&) {
        }
        // Checks the folder around the staged file, so that an empty staging folder left behind
        // fails too.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(staged).path())) << staged.toStdString();
        return result;
    };
    EXPECT_EQ(stageAndDeliver(saveToDevice), FileShareResult{.savedPath = target});
    EXPECT_EQ(readFile(target), "payload");
    EXPECT_EQ(stageAndDeliver(std::nullopt),
              FileShareResult{.status = ShareSheetStatus::dismissed});

    view->closesWhileAsking = true;
    EXPECT_EQ(stageAndDeliver(saveToDevice), FileShareResult());
    view->closesWhileAsking = false;
    view->shown = true;

    // A file stands where the copies for other applications go.
    const QString downloads = *profile.folders().downloadsDirectory();
    // The folder must go first, as a file cannot take its name while it exists.
    QDir(downloads).removeRecursively();
    makeFile(downloads);
    EXPECT_EQ(stageAndDeliver(sendToApp), std::nullopt) << "the failure passes on";
}

TEST_F(Delivery, CopiesATextUnlessItIsEmpty) {
    EXPECT_EQ(rig.delivery.shareTextOrCopy(*view, u"text"_s, u"Copied"_s), TextShareResult::copied);
    // The empty text must change neither clipboard nor message, which is why both are checked only
    // after this call and still hold the values of the first.
    EXPECT_EQ(rig.delivery.shareTextOrCopy(*view, {}, u"Again"_s), TextShareResult::skipped);
    EXPECT_EQ(rig.desktop.clipboard, u"text"_s);
    EXPECT_EQ(view->message, u"Copied"_s);
}

TEST_F(Delivery, NamesNeverLeaveTheFolderAndKeepTheirEnding) {
    // None of these leaves a usable last part, also when a backslash or a drive's colon is taken
    // as a separator, so the name falls back to that of the source.
    for (const auto& unusable : {u".."_s, u"/"_s, u"  "_s, u"a\\.."_s, u"C:"_s}) {
        EXPECT_EQ(effectiveExportFileName(source, unusable), u"pack.orvel"_s);
    }
    // The number goes before the ending. ".orvel.zip" counts as one ending, of ".tar.gz" only
    // ".gz" does, and the leading dot of ".hidden" starts a name and no ending.
    const std::pair<QString, QString> cases[] = {
        {u"Notes.Orvel-Backup"_s, u"Notes-2.Orvel-Backup"_s},
        {u"a.orvel.zip"_s, u"a-2.orvel.zip"_s},
        {u"data.tar.gz"_s, u"data.tar-2.gz"_s},
        {u".hidden"_s, u".hidden-2"_s}};
    for (const auto& [taken, next] : cases) {
        EXPECT_EQ(uniqueExportPath(QFileInfo(makeFile(download(taken))).path(), taken),
                  download(next));
    }
}

TEST_F(Delivery, SweepsOnlyOldRecoveryPackages) {
    const QString temporary = profile.folders().orvelTempDirectory();
    const QString package = makeFile(temporary + u"/ORVEL_BACKUP_1.ORVEL-BACKUP"_s);
    // A folder that bears a package's name; neither it nor the file in it may be removed.
    const QString inFolder = makeFile(temporary + u"/orvel_backup_2.orvel-backup/a"_s);
    const QString other = makeFile(temporary + u"/mine.orvel-backup"_s);
    // The files carry the real time, so the clock starts from there. At three hours the package
    // stays and at five it goes, which puts the limit in between.
    test::ManualClock clock(SystemClock().now() + 3h);
    await(sweepStaleBackupExportsAtStartup(profile.folders(), clock));
    EXPECT_TRUE(QFile::exists(package));
    clock.advance(2h);
    await(sweepStaleBackupExportsAtStartup(profile.folders(), clock));
    EXPECT_TRUE(!QFile::exists(package) && QFile::exists(inFolder) && QFile::exists(other));
}

TEST_F(Delivery, SweepsTheStagingOfExportsThatAnEarlierRunLeftBehind) {
    const QString temporary = profile.folders().orvelTempDirectory();
    const QString abandoned = makeFile(temporary + u"/export_1/project.orvel"_s);
    // Differs from a staging folder only in lacking the underscore after "export", so a looser
    // match on the name would delete it.
    const QString other = makeFile(temporary + u"/exported/project.orvel"_s);
    const QString outside = makeFile(download(u"kept/project.orvel"_s));
    // The link has the name of a staging folder but leads to one in Downloads. A sweep that went
    // through it would delete a file that was already delivered.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), temporary + u"/export_2"_s));
    // A run that starts before a file was staged leaves it to the export that is staging it.
    test::ManualClock clock(SystemClock().now() - 1min);
    await(sweepAbandonedExportStagingAtStartup(profile.folders(), clock.now()));
    EXPECT_TRUE(QFile::exists(abandoned));

    // Moves the start of the run from one minute before the staging to one minute after it, and
    // only then is the export one of an earlier run.
    clock.advance(2min);
    await(sweepAbandonedExportStagingAtStartup(profile.folders(), clock.now()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(abandoned).path()));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(outside)) << "a link is never followed";

    // What a run stamped before the clock was set back two days is no export of this run's.
    const QString stampedAhead = makeFile(temporary + u"/export_3/project.orvel"_s);
    const auto ahead = std::filesystem::file_time_type::clock::now() + std::chrono::hours(48);
    // Both the file and its folder are stamped, so neither of them still shows the present time.
    for (const QString& path : {stampedAhead, QFileInfo(stampedAhead).path()}) {
        std::filesystem::last_write_time(path.toStdString(), ahead);
    }
    await(sweepAbandonedExportStagingAtStartup(profile.folders(), clock.now()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(stampedAhead).path()));
}

TEST_F(Delivery, TheNextStartSweepsOnlyTheCopiesThatAKillCutShort) {
    // Sets a file's time back by an hour, well before the start of the run that the sweep is
    // given, and returns the path so that it can wrap makeFile.
    const auto stampedBeforeTheRun = [](const QString& path) {
        const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(path.toStdString(), earlier);
        return path;
    };
    const QString whole = makeFile(download(u"whole.orvel"_s), "payload");
    const QString cutShort =
        stampedBeforeTheRun(makeFile(exportWorkingPath(download(u"cut.orvel"_s)), "pay"));
    // Keeps its fresh time, which is later than the start of the run, one minute ago.
    const QString copying = makeFile(exportWorkingPath(download(u"copying.orvel"_s)), "pay");
    const QString notOurs =
        stampedBeforeTheRun(makeFile(exportWorkingPath(download(u"theirs.orvel"_s)), "pay"));
    // The path of "theirs.orvel" is left out on purpose: its working copy is as old as the cut
    // one, so only the missing record can save it.
    for (const QString& name : {u"whole.orvel"_s, u"cut.orvel"_s, u"copying.orvel"_s}) {
        await(rig.registry.recordWritten(download(name)));
    }

    await(rig.delivery.sweepCutShortCopies(SystemClock().now() - 1min));
    EXPECT_FALSE(QFile::exists(cutShort));
    EXPECT_TRUE(QFile::exists(whole));
    EXPECT_TRUE(QFile::exists(copying)) << "a copy of this run is at work";
    EXPECT_TRUE(QFile::exists(notOurs)) << "no export of ours names it";
}

// Files in Downloads under the names a copy writes through, which we did not make: a link to a
// file of the user's and a file of that name. No copy writes into them, deletes them or fails.
TEST_F(Delivery, ACopyNeverTouchesAFileThatHoldsItsWorkingName) {
    const QString theirs = makeFile(profile.outsidePath(u"their notes.txt"_s), "their notes");
    // The link below needs its folder to exist, and no delivery has created it yet.
    ensureFolder(*profile.folders().downloadsDirectory());
    ASSERT_TRUE(QFile::link(theirs, exportWorkingPath(download(u"pack.orvel"_s))));
    const QString sameName = makeFile(exportWorkingPath(download(u"pack-2.orvel"_s)), "theirs");

    // The names "pack.orvel" and "pack-2.orvel" are both free, but their working names are held,
    // so the search has to look at both and ends at 3.
    EXPECT_EQ(deliver(sendToApp).savedPath, download(u"pack-3.orvel"_s));
    EXPECT_EQ(readFile(download(u"pack-3.orvel"_s)), "payload");

    // A target whose working name is held is refused, and is no export of ours then.
    EXPECT_THROW(deliver(sendToApp, {.overwriteSameName = true}), FileError);
    const QString chosen = profile.outsidePath(u"chosen.orvel"_s);
    const QString held = makeFile(exportWorkingPath(chosen), "theirs too");
    rig.dialogs.saveTargets = {chosen};
    EXPECT_TRUE(deliver(saveToDevice).failed());
    // Only the successful copy is recorded. Had a refused target stayed in the list, a later sweep
    // could take the file under its working name for one of ours.
    EXPECT_EQ(await(rig.registry.load()), QStringList{download(u"pack-3.orvel"_s)});

    EXPECT_EQ(readFile(theirs), "their notes");
    EXPECT_EQ(readFile(sameName), "theirs");
    EXPECT_EQ(readFile(held), "theirs too");
    EXPECT_FALSE(QFileInfo::exists(download(u"pack.orvel"_s)));
    EXPECT_FALSE(QFileInfo::exists(chosen));
}

TEST_F(Delivery, ASweepLeavesTheStagingOfAnotherProfileOfTheUser) {
    const QString base = profile.outsidePath(u"user"_s);
    // The profiles differ in their own folder but share one system temporary folder, as two
    // profiles of the same user do.
    const auto profileNamed = [&base](const QString& name) {
        return AppFolders({.profile = base + u'/' + name, .systemTemporary = base + u"/tmp"_s});
    };
    const QString delivering = stageExportFile(profileNamed(u"first"_s), u"a.orvel"_s, "payload");
    // A minute past the staging, so the export is old enough to be swept and only its belonging to
    // another profile keeps it.
    test::ManualClock clock(SystemClock().now() + 1min);
    await(sweepAbandonedExportStagingAtStartup(profileNamed(u"second"_s), clock.now()));
    await(sweepStaleBackupExportsAtStartup(profileNamed(u"second"_s), clock));
    EXPECT_TRUE(QFile::exists(delivering));
}

} // namespace
} // namespace orvel
