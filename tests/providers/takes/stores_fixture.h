#pragma once

#include "providers/comments/comment_store.h"
#include "providers/images/image_store.h"
#include "providers/store/store_context.h"
#include "providers/store/store_core.h"
#include "providers/takes/take_store.h"
#include "support/child_test.h"
#include "support/manual_clock.h"
#include "support/platform/temp_profile.h"
#include "support/records/builders.h"
#include "support/waiting.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace orvel::test {

/// The rest of the application's state, as plain fields.
struct ScriptedContext final : StoreContext {
    QString fingerprint = u"me"_s;
    QString activeId = u"project-1"_s;
    OrderedMap<QString, Project> projects{{activeId, makeProject()}};
    bool coordinator = true;
    std::optional<QSet<QString>> scope;
    std::optional<Pericope> pericope = makePericope();
    bool inclusive = false;

    QString localFingerprint() const override { return fingerprint; }
    QString resolveDisplayName(const QString& of) const override { return of.toUpper(); }
    QString activeProjectId() const override { return activeId; }
    const Project* findProject(const QString& id) const override { return projects.find(id); }
    bool isCoordinator() const override { return coordinator; }
    std::optional<QSet<QString>> collectionScope() const override { return scope; }
    std::optional<Pericope> selectedPericope() const override { return pericope; }
    bool showInclusiveRecordings() const override { return inclusive; }
    QString uiLanguage() const override { return u"en"_s; }
    void updateProject(const Project& project) override { projects.insert(project.id, project); }
};

/// The loaded stores of takes, comments and images, on a real preference file.
class StoresFixture : public testing::Test {
protected:
    StoresFixture() { start(); }

    StoreCore& core() { return _stores->core; }
    TakeStore& takes() { return _stores->takes; }
    CommentStore& comments() { return _stores->comments; }
    ImageStore& images() { return _stores->images; }

    /// Without `readComments` the comments are left for the test to load, as a start leaves them
    /// until its first screen is painted.
    void restart(bool readComments = true) {
        _stores.reset();
        profile.reopenPreferences();
        start(readComments);
    }

    void flush() { ASSERT_TRUE(await(core().flush())); }

    QString file(const QString& name) {
        return makeFile(profile.supportPath(u"recordings/"_s + name));
    }

    /// A take by the local identity, with an audio file named after it.
    TranslationRecording newTake(const QString& id, const QString& pericopeId = u"passage-1"_s) {
        TranslationRecording take = makeTake(id, pericopeId);
        take.filePath = file(id + u".m4a"_s);
        take.authorFingerprint = context.fingerprint;
        return take;
    }

    TranslationRecording addTake(const QString& id,
                                 const std::function<void(TranslationRecording&)>& change = {}) {
        TranslationRecording take = newTake(id);
        if (change) {
            change(take);
        }
        takes().addRecording(take);
        return take;
    }

    TranslationRecording stored(const QString& id) { return takes().recordingById(id).value(); }

    template <typename Records>
    static std::string idsOf(const Records& records) {
        QStringList ids;
        for (const auto& record : records) {
            ids.append(record.id);
        }
        return ids.join(u' ').toStdString();
    }

    TempProfile profile;
    ManualClock clock;
    ScriptedContext context;
    QList<Topics> notifications;

private:
    struct Stores {
        Stores(TempProfile& profile, const Clock& clock, StoreContext& context)
            : core(profile.preferences(), clock, profile.supportPath()),
              comments(core, context),
              images(core, context),
              takes(core, context, comments) {}

        StoreCore core;
        CommentStore comments;
        ImageStore images;
        TakeStore takes;
    };

    void start(bool readComments = true) {
        _stores.emplace(profile, clock, context);
        await(takes().load());
        if (readComments) {
            await(comments().load());
        }
        await(images().load());
        notifications.clear();
        QObject::connect(&core(), &StoreCore::changed,
                         [this](Topics topics) { notifications.append(topics); });
    }

    std::optional<Stores> _stores;
};

/// The loaded stores of one install on a profile that a process of its own writes, as the
/// application opens them there.
struct ReopenedStores {
    explicit ReopenedStores(const QString& base)
        : profile(base),
          core(profile.preferences, clock, profile.folders.orvelApplicationSupportDirectory()),
          comments(core, context),
          images(core, context),
          takes(core, context, comments) {
        await(takes.load());
        await(comments.load());
        await(images.load());
    }

    [[nodiscard]] QString audioPath(const QString& name) const {
        return QDir(core.supportFolder()).filePath(u"recordings/"_s + name + u".m4a"_s);
    }

    ReopenedProfile profile;
    SystemClock clock;
    ScriptedContext context;
    StoreCore core;
    CommentStore comments;
    ImageStore images;
    TakeStore takes;
};

/// Kills the child test `name` life after life, and hands `check(stores, saved, life)` the
/// `Stores` that each next start opens on the child's folder, once their takes have read whole,
/// with the last count that the child said was durable.
template <typename Stores, typename Check>
void killLifeAfterLifeReopening(const QString& name, const char* variable, const ChildLives& lives,
                                const Check& check) {
    MortalChild child(name, variable);
    child.killLifeAfterLife(lives, [&](int saved, int life) {
        Stores stores(child.folder());
        ASSERT_FALSE(stores.takes.recordingsLoadIncomplete()) << "life " << life;
        check(stores, saved, life);
    });
}

} // namespace orvel::test
