/*
 * Fills the tab with an UnderstandView and adds a header button whose callback reloads the frame's
 * services. The callback holds a QPointer, so it does nothing once the frame is gone.
 */
#include "screens/understand/understand_screen.h"

#include "screens/understand/understand_view.h"
#include "services/understand/understand_frame.h"
#include "utils/async.h"
#include "views/content_entry/get_content_entry_button.h"
#include "views/kit/layout/flex_layout.h"

namespace orvel {

UnderstandScreen::UnderstandScreen(const UnderstandContext& app)
    : _view(new UnderstandView(app, UnderstandViewOptions::stageTab())) {
    setLayout(column({expanded(_view)}));
    addHeaderAction(new GetContentEntryButton(app, [frame = QPointer(&_view->frame())] {
        if (frame) {
            launch(frame->reloadServices());
        }
    }));
}

} // namespace orvel
