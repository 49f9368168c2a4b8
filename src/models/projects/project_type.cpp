/*
 * Maps each project type to its stored code, its label and its colour. Codes and looks sit in
 * separate tables, both in the order of the enumerators, so a new type must take the same place in
 * each.
 */
#include "models/projects/project_type.h"

#include "l10n/app_localizations.h"
#include "utils/enum_codes.h"

namespace orvel {
namespace {

constexpr auto codes =
    enumCodes<ProjectType>(u"tradition", u"health", u"literacy", u"media", u"ancient", u"resource");

struct TypeLook {
    QString (AppLocalizations::*label)() const;
    QRgb color;
};

// A row left out would still compile, but its label pointer would be null when `localizedLabel`
// calls through it.
constexpr std::array<TypeLook, allProjectTypes.size()> looks = {{
    {&AppLocalizations::projectTypeTradition, 0xFF00796B},
    {&AppLocalizations::projectTypeHealth, 0xFF2E7D32},
    {&AppLocalizations::projectTypeLiteracy, 0xFF7B1FA2},
    {&AppLocalizations::projectTypeMedia, 0xFFE65100},
    {&AppLocalizations::projectTypeAncient, 0xFF303F9F},
    {&AppLocalizations::projectTypeResource, 0xFFFF8F00},
}};

const TypeLook& lookOf(ProjectType type) {
    return looks.at(static_cast<std::size_t>(type));
}

} // namespace

QString codeOf(ProjectType type) {
    return codes.codeOf(type);
}

ProjectType projectTypeFromCode(QStringView code) {
    // These two codes are only read. `codeOf` never gives them, so a project saved again carries
    // "ancient" or "media".
    if (code == u"scripture") {
        return ProjectType::ancient;
    }
    if (code == u"radio") {
        return ProjectType::media;
    }
    return codes.find(code).value_or(ProjectType::tradition);
}

QString localizedLabel(ProjectType type, const AppLocalizations& l10n) {
    return (l10n.*lookOf(type).label)();
}

QColor colorOf(ProjectType type) {
    return lookOf(type).color;
}

} // namespace orvel
