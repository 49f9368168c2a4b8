/*
 * Maps a project type to its icon through a switch. A value that matches no case gets Icon::None,
 * so callers still receive a valid Icon.
 */
#include "views/projects/project_type_icon.h"

namespace orvel {

Icon projectTypeIcon(ProjectType type) {
    switch (type) {
    case ProjectType::tradition:
        return Icon::RecordVoiceOver;
    case ProjectType::health:
        return Icon::Favorite;
    case ProjectType::literacy:
        return Icon::AutoStories;
    case ProjectType::media:
        return Icon::Radio;
    case ProjectType::ancient:
        return Icon::MenuBook;
    case ProjectType::resource:
        return Icon::Star;
    }
    return Icon::None;
}

} // namespace orvel
