/*
 * Drives the project, collection and importer stores through a test install and checks what they
 * answer, both at once and after a restart that loads the stored rows again. Some tests bypass the
 * stores and write preference rows directly, or build a second app state on the same preferences,
 * to control what a load finds. Others start a merge, change the project before awaiting it, and
 * check that the change survives. Ownership checks depend on the local fingerprint set by the
 * fixture, and stage list checks on a high water mark that later edit counts must exceed.
 */
#include "providers/projects/project_store.h"

#include "providers/identities/identity_store.h"
#include "providers/key_terms/key_term_store.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_importer.h"
#include "support/growth.h"
#include "support/state/test_install.h"
#include "support/waiting.h"
#include "utils/json.h"

namespace orvel {
namespace {

using test::makeProject;
using testing::ElementsAre;

class Projects : public testing::Test {
protected:
    // Projects whose creator is "me" therefore count as this install's own, while "you" and "them"
    // stand for other identities in the tests below.
    Projects() { install->identities().setLocalFingerprint(u"me"_s); }

    // Asks the install on each call instead of keeping a reference, so tests can go on using it
    // after install.restart().
    ProjectStore& projects() { return install->projects(); }

    void create(const QString& id, ProjectType type = ProjectType::tradition) {
        Project project = makeProject(id);
        project.projectType = type;
        projects().createProject(project);
    }

    Project import(IncomingProject incoming) {
        return install->projectImports().importOrMergeProject(incoming);
    }

    /// A project here whose glossary holds the term "ours".
    Project createWithOurTerm() {
        // The returned copy stays as it was when later edits change the stored project, so tests
        // can use it as the state before the merge.
        Project local = makeProject();
        local.keyTerms.insert(
            u"ours"_s,
            {.id = u"ours"_s, .term = {.label = u"Grace"_s}, .translation = {.text = u"before"_s}});
        projects().createProject(local);
        return local;
    }

    /// Changes the rendering of "ours" as the user does.
    void editOurTerm(const QString& projectId) {
        // Takes a copy of the stored term. The change reaches the store through
        // saveProjectKeyTerm, the same path for each test that edits while a merge runs.
        ProjectKeyTerm edited = *projects().findProject(projectId)->keyTerms.find(u"ours"_s);
        edited.translation.text = u"edited"_s;
        install->keyTerms().saveProjectKeyTerm(edited, projectId);
    }

    // The edit count is separate from the number of stages: it orders versions of the list, so
    // tests set it to see how the high water mark reacts.
    static ProjectStageList numbered(int count, int editCount = 0) {
        return {.mode = StageListMode::numbered, .count = count, .editCount = editCount};
    }

    test::TestInstall install;
};

// The resource is created first, yet "a" takes over when "b" goes to the bin. A binned project is
// hidden from projectById while its name can still be resolved.
TEST_F(Projects, TheBinHidesAProjectAndHandsOverToTheFirstLiveOneThatIsNoResource) {
    create(u"resource"_s, ProjectType::resource);
    create(u"a"_s);
    create(u"b"_s);

    projects().softDeleteProject(u"b"_s);
    EXPECT_EQ(projects().activeProjectId(), u"a"_s);
    EXPECT_EQ(projects().projectById(u"b"_s), nullptr);
    EXPECT_EQ(projects().resolveProjectName(u"b"_s), makeProject(u"b"_s).name);

    // With "a" gone too, just the resource is live, so nothing becomes active. Restoring "b" does
    // not select it, and neither does the restart: having no active project is a state that a load
    // keeps.
    projects().softDeleteProject(u"a"_s);
    projects().restoreProject(u"b"_s);
    install.restart();
    EXPECT_FALSE(projects().hasActiveProject());
    EXPECT_NE(projects().projectById(u"b"_s), nullptr);
    // Being in the bin does not take "a" off the list of locally created projects, and the list
    // keeps the order of creation across the restart.
    EXPECT_THAT(projects().locallyCreatedProjectIds(), ElementsAre("resource", "a", "b"));
}

TEST_F(Projects, ALoadRepairsTheActiveIdAndDropsLocalIdsWithoutAProject) {
    create(u"a"_s);
    // Both values are written behind the store's back, so they take effect at the restart. "gone"
    // names no project: the active id falls back to "a", and the local list loses that entry but
    // keeps "a".
    install.preferences().setString(u"active_project_id"_s, u"gone"_s);
    install.preferences().setStringList(u"locally_created_project_ids"_s, {u"gone"_s, u"a"_s});

    install.restart();
    EXPECT_EQ(projects().activeProjectId(), u"a"_s);
    EXPECT_THAT(projects().locallyCreatedProjectIds(), ElementsAre("a"));
}

TEST_F(Projects, AStoredRecordWithoutAnIdIsNoChoiceAndStaysStored) {
    create(u"a"_s);
    const std::pair<QString, QByteArray> rows[] = {
        {u"missing"_s, R"({"name": "No id"})"},
        {u"blank"_s, R"({"id": "", "name": "Blank"})"},
        {u"null"_s, R"({"id": null, "name": "Null"})"},
    };
    // Rows from earlier passes are not removed, so the last load meets all three malformed records
    // at once and must still offer just "a".
    for (const auto& [row, json] : rows) {
        install.settle();
        install.preferences().putRow(u"projects"_s, {.id = row, .json = json});

        install.restart();
        EXPECT_THAT(projects().allProjectsIncludingDeleted(),
                    ElementsAre(testing::Field(&Project::id, u"a"_s)))
            << json.constData();
        EXPECT_EQ(projects().activeProjectId(), u"a"_s);
        // Compares the raw bytes: the load must skip the record without deleting it or writing it
        // back in another form.
        EXPECT_THAT(install.preferences().rows(u"projects"_s),
                    testing::Contains(testing::Field(&PreferenceRow::json, json)));
    }
}

TEST_F(Projects, OneCreatedDuringTheLoadComesFirstAndOutlivesARestart) {
    create(u"stored"_s);
    create(u"both"_s);
    install.settle();

    {
        // A second state on the same preferences, in its own scope so that it is gone before the
        // restart reads what it wrote.
        OrvelAppState state(install.preferences(), install.folders(), install.assets(),
                            install.clock());
        // Guards the premise. Had the load already finished, the projects below would be ordinary
        // creations and the test would prove nothing about the overlap.
        ASSERT_FALSE(state.isInitialLoadDone());
        Project early = makeProject(u"both"_s);
        early.name = u"Made early"_s;
        // "both" is also among the stored rows, so the load later meets an id that is already
        // taken in memory. The newer record must win over the stored one.
        state.projects().createProject(early);
        state.projects().createProject(makeProject(u"new"_s));
        test::await(state.initialLoadComplete());
        // The writes must be out before the state is destroyed at the end of this scope, or the
        // restart could miss them.
        EXPECT_TRUE(test::await(state.flush()));
    }

    install.restart();
    QStringList ids;
    for (const Project& project : projects().projects()) {
        ids.append(project.id);
    }
    // Exactly three ids, so "both" may not appear twice, once as stored and once as made early.
    EXPECT_THAT(ids, testing::UnorderedElementsAre("stored", "both", "new"));
    EXPECT_EQ(projects().findProject(u"both"_s)->name, u"Made early"_s);
}

TEST_F(Projects, AStoredListLoadsInTimeAlongItsLength) {
    install.settle();
    // Twice the rows, so that a search of the list for each row stands out above the start.
    test::expectTimeAlongTheCount("Loading stored projects", [this](int few) {
        const int count = 2 * few;
        std::vector<PreferenceRow> rows;
        for (int number = 0; number < count; ++number) {
            const QString id = u"p%1"_s.arg(number);
            rows.push_back({.id = id, .json = toJsonText(makeProject(id).toJson()).toUtf8()});
        }
        // Building and storing the rows stays outside the measured function, so that the time
        // covers the start and the load alone.
        install.preferences().replaceRows(u"projects"_s, std::move(rows));
        return test::nanosecondsOf([this, count] {
            OrvelAppState state(install.preferences(), install.folders(), install.assets(),
                                install.clock());
            test::await(state.initialLoadComplete());
            // Makes sure that the measured load really took in all the rows; a load that stopped
            // early would look fast.
            EXPECT_EQ(state.projects().allProjectsIncludingDeleted().size(), count);
        });
    });
}

TEST_F(Projects, ANewProjectGetsAColourThatIsFree) {
    // Takes 40 and the indexes 1 to 11 with 7 left out. Asked with 0, the store must answer with
    // that gap.
    for (const int index : {40, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11}) {
        Project project = makeProject(QString::number(index));
        project.colorIndex = index;
        projects().createProject(project);
    }
    EXPECT_EQ(projects().nextProjectColorIndex(0), 7);

    // A project in the bin no longer holds its colour: 3 was taken until now, and asking with 3
    // gives 3 back.
    projects().softDeleteProject(u"3"_s);
    EXPECT_EQ(projects().nextProjectColorIndex(3), 3);
}

TEST_F(Projects, ASeedMakesTheColoursOfNewProjectsTheSameEachTime) {
    // Builds a fresh state per call, so each sequence starts from the seed alone. No project is
    // created between the picks; comparing eight of them makes it unlikely that two seeds agree by
    // chance.
    const auto colours = [this](quint32 seed) {
        OrvelAppState state(install.preferences(), install.folders(), install.assets(),
                            install.clock(), seed);
        test::await(state.initialLoadComplete());
        QList<int> picked;
        for (int project = 0; project < 8; ++project) {
            picked.append(state.projects().nextProjectColorIndex());
        }
        return picked;
    };
    EXPECT_EQ(colours(7), colours(7));
    EXPECT_NE(colours(7), colours(8));
}

TEST_F(Projects, WhoMayEditDependsOnCreatorAndBundleType) {
    struct Case {
        QString creator;
        std::optional<BundleType> bundleType;
        bool coordinates;
        bool mayEdit;
    };
    // Coordinating and editing are separate answers. An empty creator coordinates but may not edit
    // a refine bundle, which here needs the creator to be "me". Someone else's project may be
    // edited without a bundle type or as sync, though "me" does not coordinate it.
    const Case cases[] = {
        {u""_s, std::nullopt, true, true},
        {u""_s, BundleType::refine, true, false},
        {u"me"_s, BundleType::refine, true, true},
        {u"you"_s, std::nullopt, false, true},
        {u"you"_s, BundleType::refine, false, false},
        {u"you"_s, BundleType::sync, false, true},
    };
    for (const auto& [creator, bundleType, coordinates, mayEdit] : cases) {
        const Project project{.creatorFingerprint = creator, .bundleType = bundleType};
        EXPECT_EQ(projects().isCoordinatorOf(&project), coordinates) << creator;
        EXPECT_EQ(projects().mayEditAuthoredProject(&project), mayEdit) << creator;
    }
}

TEST_F(Projects, StagesCannotShrinkBelowATakeAndEditsCountAboveTheHighWater) {
    Project project = makeProject();
    // The high water mark is set above the list's own edit count, 12 against 4, so that the next
    // edit shows which of the two it counts from.
    project.stages = numbered(9, 4);
    project.stageListHighWater = 12;
    projects().createProject(project);
    auto take = test::makeTake();
    take.stage = 5;
    install.addTake(take);

    // Shrinking to 3 would cut off the take at stage 5, so the update names that stage and leaves
    // the count at 9. An unknown project is denied instead.
    EXPECT_EQ(install->tryUpdateStageList(project.id, numbered(3)).blockingStage, 5);
    EXPECT_TRUE(install->tryUpdateStageList(u"unknown"_s, numbered(3)).denied);
    EXPECT_EQ(projects().activeProject()->stages.count, 9);

    // Five stages still include the take's stage, so this is accepted, with the edit numbered 12 +
    // 1 = 13. Repeating the same list is accepted as well but is no new edit: the count stays at
    // 13, not 14.
    EXPECT_EQ(install->tryUpdateStageList(project.id, numbered(5)), StageListUpdate());
    EXPECT_EQ(install->tryUpdateStageList(project.id, numbered(5)), StageListUpdate());
    EXPECT_EQ(projects().activeProject()->stages.editCount, 13);

    // Replacing the record with a fresh one must not lower the mark, otherwise edit numbers
    // already given out could be used again.
    projects().updateProject(makeProject());
    EXPECT_EQ(projects().activeProject()->stageListHighWater, 13);
}

TEST_F(Projects, AnImportedProjectReservesEditsAndOnlyItsBundleTypeCanChangeLater) {
    const Project first = import({.id = u"p"_s,
                                  .name = u"First"_s,
                                  .creatorFingerprint = u"you"_s,
                                  .stages = numbered(3, 5)});
    // The incoming edit count 5 plus a reserve of 1000.
    EXPECT_EQ(first.stageListHighWater, 1005);
    EXPECT_EQ(projects().activeProjectId(), u"p"_s);

    // A contribute bundle for a known project changes nothing, not even the name. The sync below
    // changes the bundle type and still leaves the name as "First".
    EXPECT_EQ(import({.id = u"p"_s, .name = u"Second"_s, .bundleType = BundleType::contribute}),
              first);
    const Project synced =
        import({.id = u"p"_s, .name = u"Third"_s, .bundleType = BundleType::sync});
    EXPECT_EQ(synced.bundleType, BundleType::sync);
    EXPECT_EQ(synced.name, u"First"_s);

    // For a project created by "me" even a sync bundle leaves the record as it was, unlike the one
    // by "you" above.
    const Project own = import({.id = u"own"_s, .creatorFingerprint = u"me"_s});
    EXPECT_EQ(import({.id = u"own"_s, .bundleType = BundleType::sync}), own);
}

TEST_F(Projects, ABundleForgetsThatAProjectOfAnotherIdentityWasMadeHere) {
    struct Case {
        QString creator;
        BundleType bundleType;
        bool restoresOwnProject;
        bool staysLocal;
    };
    // For "you", the contribute bundle drops the local mark, while a sync that restores an own
    // project keeps it. With an empty creator the bundle type decides: sync drops the mark and
    // contribute keeps it. A project by "me" keeps it.
    const Case cases[] = {
        {u"you"_s, BundleType::contribute, false, false},
        {u"you"_s, BundleType::sync, true, true},
        {u""_s, BundleType::sync, false, false},
        {u""_s, BundleType::contribute, false, true},
        {u"me"_s, BundleType::sync, false, true},
    };
    for (const auto& [creator, bundleType, restoresOwnProject, staysLocal] : cases) {
        // Joins the parts that differ between the cases, giving each its own project; a shared id
        // would let one case's import affect the next.
        const QString id = creator + codeOf(bundleType) + QString::number(int(restoresOwnProject));
        Project project = makeProject(id);
        project.creatorFingerprint = creator;
        project.bundleType = BundleType::refine;
        projects().createProject(project);
        import({.id = id, .bundleType = bundleType, .restoresOwnProject = restoresOwnProject});
        EXPECT_EQ(projects().locallyCreatedProjectIds().contains(id), staysLocal) << id;
    }
}

TEST_F(Projects, StageListEditCountsStopAtTheirCeiling) {
    // 999,500 plus the reserve of 1000 would be 1,000,500, so the mark is cut to 1,000,000.
    const Project project = import({.id = u"p"_s, .stages = numbered(3, 999'500)});
    EXPECT_EQ(project.stageListHighWater, 1'000'000);

    // The next edit would be number 1,000,001. Its number stays at the ceiling, but the new stage
    // count is still taken over.
    EXPECT_EQ(install->tryUpdateStageList(project.id, numbered(4)), StageListUpdate());
    EXPECT_EQ(projects().findProject(project.id)->stages.editCount, 1'000'000);
    EXPECT_EQ(projects().findProject(project.id)->stages.count, 4);
}

TEST_F(Projects, ARestoredStateReplacesTheRecordButKeepsLocalTermsAndTheHighWater) {
    Project local = makeProject();
    local.stageListHighWater = 40;
    local.keyTerms.insert(u"ours"_s, {.id = u"ours"_s});
    projects().createProject(local);

    Project incoming = makeProject();
    incoming.name = u"Restored"_s;
    incoming.creatorFingerprint = u"them"_s;
    incoming.stages = numbered(3, 5);
    incoming.keyTerms.insert(u"theirs"_s, {.id = u"theirs"_s});
    test::await(install->projectImports().restoreFullProjectState(incoming, {}));

    install.restart();
    const Project& restored = *projects().activeProject();
    EXPECT_EQ(restored.name, u"Restored"_s);
    // The reserve is added to the larger of the local mark 40 and the incoming edit count 5,
    // giving 1040 and not 1005.
    EXPECT_EQ(restored.stageListHighWater, 1040);
    EXPECT_THAT(restored.keyTerms.keys(), ElementsAre(u"ours"_s, u"theirs"_s));
    // The restored record names "them" as creator, so the project no longer counts as made here.
    EXPECT_TRUE(projects().locallyCreatedProjectIds().isEmpty());
}

// The glossaries are merged on a worker: an edit made here meanwhile is merged with, not lost.
TEST_F(Projects, AKeyTermEditedWhileARestoreMergesStays) {
    const Project local = createWithOurTerm();
    Project incoming = makeProject();
    incoming.name = u"Restored"_s;
    incoming.keyTerms.insert(u"theirs"_s, {.id = u"theirs"_s});

    // A QCoro task starts running when it is called, up to its first suspension. Holding it
    // without awaiting lets the edit below fall between the start of the merge and its end.
    QCoro::Task<> restoring = install->projectImports().restoreFullProjectState(incoming, {});
    editOurTerm(local.id);
    test::await(std::move(restoring));

    install.restart();
    const Project& restored = *projects().findProject(local.id);
    EXPECT_EQ(restored.name, u"Restored"_s);
    EXPECT_THAT(restored.keyTerms.keys(), ElementsAre(u"ours"_s, u"theirs"_s));
    EXPECT_EQ(restored.keyTerms.find(u"ours"_s)->translation.text, u"edited"_s);
}

// Deleted while the glossaries merged, the project went with its takes and its terms' audio: the
// restore must not bring back a shell of it.
TEST_F(Projects, AProjectDeletedWhileARestoreMergesStaysDeleted) {
    const Project local = makeProject();
    projects().createProject(local);
    Project incoming = makeProject();
    incoming.name = u"Restored"_s;
    incoming.keyTerms.insert(u"theirs"_s, {.id = u"theirs"_s});

    QCoro::Task<> restoring = install->projectImports().restoreFullProjectState(incoming, {});
    // Runs before the held task is awaited, so the restore resumes with its project gone and has
    // to notice that for itself.
    install->deleteProject(local.id);
    test::await(std::move(restoring));

    install.restart();
    EXPECT_EQ(projects().findProject(local.id), nullptr);
}

// A sync's key terms are merged on a worker in the same way.
TEST_F(Projects, ASyncsKeyTermsKeepAnEditMadeWhileTheyMergeAndLeaveADeletedProjectDeleted) {
    const Project local = createWithOurTerm();
    // The incoming map holds just "theirs". Terms missing from it are kept, so "ours" must still
    // be there afterwards, with the edit made during the merge.
    QCoro::Task<> merging = install->projectImports().mergeIncomingKeyTerms(
        local.id, {{u"theirs"_s, {.id = u"theirs"_s}}}, {});
    editOurTerm(local.id);
    test::await(std::move(merging));
    install.restart();
    const Project& merged = *projects().findProject(local.id);
    EXPECT_THAT(merged.keyTerms.keys(), ElementsAre(u"ours"_s, u"theirs"_s));
    EXPECT_EQ(merged.keyTerms.find(u"ours"_s)->translation.text, u"edited"_s);

    // The earlier task was moved into await, so the variable can take a new one. This second merge
    // starts on a live project that is deleted before it finishes.
    merging = install->projectImports().mergeIncomingKeyTerms(local.id,
                                                              {{u"late"_s, {.id = u"late"_s}}}, {});
    install->deleteProject(local.id);
    test::await(std::move(merging));
    install.restart();
    EXPECT_EQ(projects().findProject(local.id), nullptr);
}

// An import holds its writes until all its records go in together; merging the glossaries on a
// worker must not let the project's row reach the disk ahead of the rest.
TEST_F(Projects, GlossariesMergedWithinWorkThatHoldsItsWritesAreHeldWithIt) {
    const Project local = createWithOurTerm();
    Project incoming = local;
    incoming.keyTerms.insert(u"theirs"_s, {.id = u"theirs"_s});
    ProjectImporter& imports = install->projectImports();
    const std::vector<std::pair<const char*, std::function<QCoro::Task<>()>>> merges = {
        {"a sync's terms",
         [&] { return imports.mergeIncomingKeyTerms(local.id, incoming.keyTerms, {}); }},
        {"a restore", [&] { return imports.restoreFullProjectState(incoming, {}); }},
    };
    for (const auto& [name, merge] : merges) {
        // Puts back the record without "theirs". Otherwise the second merge would find the term
        // already there and have nothing to write.
        projects().putProject(local);
        // Reads the row from the preferences on each call, not the project in memory, which may
        // already hold the merged terms while the write is held.
        const auto stored = [&] {
            return install.preferences().findRow(u"projects"_s, {}, local.id)->json;
        };
        const QByteArray before = stored();
        bool heldAfterTheMerge = false;
        // This lambda is itself a coroutine and refers to its captures and locals by reference, so
        // it has to finish within this statement. The comparison runs after the merge but before
        // the surrounding work ends, the one moment at which an early write would show.
        test::await(install->runWithOwnWrites([&]() -> QCoro::Task<> {
            co_await merge();
            heldAfterTheMerge = stored() == before;
        }));
        EXPECT_TRUE(heldAfterTheMerge) << name;
        EXPECT_TRUE(projects().findProject(local.id)->keyTerms.contains(u"theirs"_s)) << name;
        // Without this check, a merge that never wrote its row would also pass as held.
        EXPECT_NE(stored(), before) << name << ": written once the work ends";
    }
}

TEST_F(Projects, OnlyANonCoordinatorAdoptsAnIncomingStageList) {
    // The creator doubles as the project id. With the reserve switched off the mark starts at 3;
    // with it, it would be 1003 and the incoming 7 could not be seen to raise it.
    for (const QString& creator : {u"me"_s, u"you"_s}) {
        import({.id = creator,
                .creatorFingerprint = creator,
                .stages = numbered(3, 3),
                .reserveStageListEdits = false});
        install->projectImports().adoptIncomingStageList(creator, numbered(6, 7));
        // The mark rises for both projects, even for the coordinator's own, whose stage count
        // stays at 3 below.
        EXPECT_EQ(projects().findProject(creator)->stageListHighWater, 7);
    }
    EXPECT_EQ(projects().findProject(u"me"_s)->stages.count, 3);
    EXPECT_EQ(projects().findProject(u"you"_s)->stages.count, 6);
}

TEST_F(Projects, AResourceProjectIsMadeOnceAndKeepsItsNameWhenGivenNone) {
    install->projectImports().getOrCreateResourceProject(u"x"_s, u"you"_s, u"Stories"_s);
    // The empty creator and name must not overwrite what the first call stored. The same key leads
    // to the same id, so there is still one project, and a resource does not become active.
    const Project again = install->projectImports().getOrCreateResourceProject(u"x"_s, {}, {});

    EXPECT_EQ(again.id, u"resource-x"_s);
    EXPECT_EQ(again.name, u"Stories"_s);
    EXPECT_EQ(projects().projects().size(), 1);
    EXPECT_FALSE(projects().hasActiveProject());
}

TEST_F(Projects, TheCollectionViewReturnsToItsTabAndSkipsProjectsInTheBin) {
    create(u"a"_s);
    EXPECT_FALSE(install->collections().canCreateCollection());
    create(u"b"_s);
    EXPECT_TRUE(install->collections().canCreateCollection());
    install->collections().createCollection({.id = u"both"_s, .projectIds = {u"b"_s, u"a"_s}});
    install->collections().createCollection({.id = u"one"_s, .projectIds = {u"a"_s}});

    CollectionStore& collections = install.restart().collections();
    // The collection was made with "b" before "a": the order of the ids does not matter. The
    // second argument leaves out a collection by its id, and "both" is the sole one with this
    // pair.
    EXPECT_TRUE(collections.hasCollectionWithProjects({u"a"_s, u"b"_s}));
    EXPECT_FALSE(collections.hasCollectionWithProjects({u"a"_s, u"b"_s}, u"both"_s));

    collections.enterCollectionView(u"one"_s);
    collections.enterCollectionView(u"both"_s);
    projects().softDeleteProject(u"a"_s);
    // The scope follows the collection entered last, "both", less the project now in the bin.
    EXPECT_THAT(collections.collectionScopeProjectIds(), ElementsAre("b"));

    // Selecting a project leaves the collection view even when its id is already the active one.
    projects().setActiveProject(projects().activeProjectId());
    EXPECT_FALSE(collections.isViewingCollection());
}

// Only live projects that are not resources, two of one type, make a collection possible.
TEST_F(Projects, ACollectionNeedsTwoLiveProjectsOfOneType) {
    create(u"told"_s);
    create(u"binned"_s);
    projects().softDeleteProject(u"binned"_s);
    create(u"source-1"_s, ProjectType::resource);
    create(u"source-2"_s, ProjectType::resource);
    create(u"health"_s, ProjectType::health);
    // "told" has no partner: "binned" shares its type but is in the bin, the two resources do not
    // count, and "health" is alone in its type. "retold" then completes the pair, as create()
    // makes tradition projects by default.
    EXPECT_FALSE(install->collections().canCreateCollection());
    create(u"retold"_s);
    EXPECT_TRUE(install->collections().canCreateCollection());
}

} // namespace
} // namespace orvel
