/*
 * Turns the colour name that authorColor() derives from a fingerprint into a colour of the theme,
 * keeping no state of its own.
 */
#include "views/identity/author_swatch.h"

#include "providers/identities/identity_store.h"
#include "views/kit/theme/colors.h"

namespace orvel {

QColor authorSwatch(const QString& fingerprint) {
    switch (authorColor(fingerprint)) {
    case AuthorColor::blue:
        return colors::blue;
    case AuthorColor::teal:
        return colors::teal;
    case AuthorColor::deepPurple:
        return colors::deepPurple;
    case AuthorColor::pink:
        return colors::pink;
    case AuthorColor::indigo:
        return colors::indigo;
    case AuthorColor::cyan:
        return colors::cyan;
    case AuthorColor::deepOrange:
        return colors::deepOrange;
    case AuthorColor::brown:
        return colors::brown;
    case AuthorColor::grey:
        break;
    }
    // Grey leaves the switch to end here, so a value that no case names is drawn grey too.
    return colors::grey;
}

} // namespace orvel
