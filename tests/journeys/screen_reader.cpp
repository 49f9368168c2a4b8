/*
 * Gives the screen reader tests their common ground: one function reads whatever lies on top and
 * returns its faults as text, to be compared with an empty list, and the others fill the stores
 * and bring up the view to be read. They act on the TestApp they are given and keep nothing
 * themselves.
 */
#include "screen_reader.h"

#include "app/main_window.h"
#include "providers/projects/collection_store.h"
#include "providers/projects/project_store.h"
#include "providers/selection/selection_store.h"
#include "providers/settings/settings_store.h"
#include "screens/understand/understand_screen.h"
#include "screens/understand/understand_view.h"
#include "services/resource_root/resource_storage_state.h"
#include "services/understand/understand_frame.h"
#include "support/app/test_app.h"
#include "support/content/fixture_content.h"
#include "support/refine/refine_stage.h"
#include "support/ui/accessible_controls.h"
#include "support/waiting.h"
#include "views/kit/kit_window.h"
#include "views/kit/overlays/layer_stack.h"
#include "views/understand_terms/key_term_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <gtest/gtest.h>

namespace orvel {

// The cast is unchecked: the app's window has to be a KitWindow.
LayerStack& layersOf(test::TestApp& app) {
    return static_cast<KitWindow&>(app.window()).layers();
}

QStringList faultsOf(test::TestApp& app) {
    app->settle();
    // What is under a sheet or page is covered, and the keyboard rightly stays out of it.
    QWidget* layer = layersOf(app).top();
    // With no layer open, the window itself is read.
    QWidget& top = layer ? *layer : app.window();
    test::AccessibleReading found = test::readAccessibly(top);
    // With nothing to reach there would be nothing to find fault with, and an empty page would
    // pass.
    EXPECT_FALSE(found.reachable.isEmpty()) << top.metaObject()->className();
    // The focus enters a page, sheet or menu as it opens, and a reader speaks its name.
    if (layer && layer != layersOf(app).all().front() && accessibleNameOf(layer).isEmpty()) {
        found.faults.append(u"no name: the "_s +
                            QString::fromLatin1(layer->metaObject()->className()));
    }
    // The same controls are then visited with the Tab key, so faults of reading and of tabbing
    // come back in one list.
    return found.faults + test::tabbingFaults(app.driver(), top, found.reachable);
}

void viewCollection(test::TestApp& app, bool withTakes) {
    for (const QString& id : {u"north"_s, u"south"_s}) {
        Project project = test::makeProject(id);
        project.name = id;
        app.state().projects().createProject(project);
        if (withTakes) {
            TranslationRecording take = test::makeTakeWithVerses(u"rec_"_s + id);
            take.projectId = id;
            app.addTake(take);
        }
    }
    // The collection names its projects by id, so they are created before it, and it is entered
    // last.
    app.state().collections().createCollection(
        {.id = u"both"_s, .name = u"Lake"_s, .projectIds = {u"north"_s, u"south"_s}});
    app.navigator().enterCollectionView(u"both"_s);
}

void showStudyCards(test::TestApp& app) {
    Project project = *app.state().projects().activeProject();
    project.projectType = ProjectType::ancient;
    app.state().projects().updateProject(project);
    for (const QString& publisher : {u"ofxbible"_s, u"ofxguide"_s, u"ofxotn"_s, u"ofxtn"_s}) {
        test::extractFixtureBundle(
            publisher + u"-eng-41"_s,
            app.profile.supportPath(u"content_bundles/%1/eng/41"_s.arg(publisher)));
    }
    // The bundles were unpacked straight onto the disk, so the app has to be told that its content
    // has changed before a passage is chosen.
    app.context().resourceStorage.bumpContentBundlesDiskGeneration();
    app.state().selection().selectPericope(test::makePericope(u"mark-1"_s, u"41001001-41001008"_s));
    app.navigator().showTab(tabIndex::understand);
    UnderstandFrame& frame = app->find<UnderstandScreen>().view().frame();
    ASSERT_TRUE(test::waitUntil([&] { return !frame.content().biblePassages.isEmpty(); }));
    // The reload is only started here; the wait below tells when the guide has arrived. A failed
    // wait leaves this function alone, not the test that called it.
    launch(frame.reloadServices());
    ASSERT_TRUE(test::waitUntil([&] { return !frame.content().guidePericopes.isEmpty(); }));
}

// The source shares the take's passage id and reference, which ties the two together.
void addElderSource(test::TestApp& app, const TranslationRecording& take) {
    TranslationRecording source = test::makeTake(u"rec_source"_s, take.pericopeId);
    source.purpose = RecordingPurpose::source;
    source.status = RecordingStatus::affirmed;
    source.label = u"Elder"_s;
    source.indexReference = take.indexReference;
    app.addTake(source);
}

} // namespace orvel
