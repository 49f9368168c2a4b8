/*
 * Turns the records of a recovery package into JSON and back, and builds its file name. The two
 * readers differ in strictness: RecoveryPackageIndex throws on damage, since a restore goes by
 * what it lists, while RecoveryCollaborators gives none or drops single names, so that damage
 * there need not stop a restore. Missing values get defaults in both. Times that cannot be read
 * fall back to the caller's `now`, so the code here reads no clock.
 */
#include "services/backup/recovery_package_records.h"

#include "models/formats/export_names.h"
#include "services/backup/records/backup_json.h"
#include "utils/json.h"
#include "utils/literals.h"

namespace orvel {
namespace {

QString describe(const QString& message, const QString& cause) {
    // Both texts go in by one call, which fills the places in a single pass. With two chained
    // calls, a "%2" inside the message would be taken for the place of the cause.
    return cause.isEmpty() ? message : u"%1 (%2)"_s.arg(message, cause);
}

} // namespace

// what() gives the joined text as UTF-8, while the two parts stay apart for callers that show only
// one.
RecoveryPackageException::RecoveryPackageException(const QString& message, const QString& cause)
    : std::runtime_error(describe(message, cause).toStdString()),
      _message(message),
      _cause(cause) {}

Json RecoveryPackageIdentityInfo::toJson() const {
    Json json = Json::object();
    json["displayName"] = displayName;
    json["fingerprint"] = fingerprint;
    json["fingerprintLanguage"] = fingerprintLanguage;
    return json;
}

RecoveryPackageIdentityInfo RecoveryPackageIdentityInfo::fromJson(const Json& json) {
    using namespace backup_json;
    const QString language = text(json, "fingerprintLanguage");
    // A missing language and an empty one both come out of text() as empty, so the member itself
    // is asked: missing or null gives "en", while a written empty text stays empty.
    return {.displayName = text(json, "displayName"),
            .fingerprint = text(json, "fingerprint"),
            .fingerprintLanguage =
                jsonMember(json, "fingerprintLanguage").is_null() ? u"en"_s : language};
}

Json RecoveryPackageIndex::toJson() const {
    Json json = Json::object();
    json["version"] = version;
    json["createdAt"] = createdAt.toLocal().toIso8601();
    json["identity"] = identity.toJson();
    Json projectList = Json::array();
    for (const RecoveryPackageProjectEntry& project : projects) {
        projectList.push_back(project.toJson());
    }
    json["projects"] = std::move(projectList);
    return json;
}

RecoveryPackageIndex RecoveryPackageIndex::fromJson(const Json& json, Timestamp now) {
    using namespace backup_json;
    requireObject(json);
    // A list or an identity of another kind would read as a package without projects, or as one
    // of nobody: the index is damaged, and says so.
    const Json& identity = jsonMember(json, "identity");
    // Null passes, as a missing member reads the same way. It gives an identity with empty texts
    // further down.
    if (!identity.is_null() && !identity.is_object()) {
        throw JsonError("The recovery package's identity is not an object");
    }
    const Json& projects = jsonMember(json, "projects");
    if (!projects.is_null() && !projects.is_array()) {
        throw JsonError("The recovery package's projects are not a list");
    }
    RecoveryPackageIndex index{
        .version = integer(json, "version", 1),
        .identity = RecoveryPackageIdentityInfo::fromJson(objectOrEmpty(json, "identity"))};
    const Json& created = jsonMember(json, "createdAt");
    // More lenient than the checks above: a number or a text that is no time does not refuse the
    // index but gives `now`.
    const auto createdAt =
        created.is_string() ? Timestamp::tryParse(created.get<QString>()) : std::nullopt;
    index.createdAt = createdAt.value_or(now);
    if (projects.is_array()) {
        // One bad entry throws and fails the whole index. Every element is made into an entry, so
        // a caller with a file from outside must bound their number first, as readIndex does.
        for (const Json& project : projects) {
            index.projects.append(RecoveryPackageProjectEntry::fromJson(project));
        }
    }
    return index;
}

Json RecoveryCollaborators::toJson() const {
    Json circleList = Json::array();
    for (const TrustCircle& circle : circles) {
        circleList.push_back(circle.toJson());
    }
    Json names = Json::object();
    for (const auto& [fingerprint, name] : knownIdentities) {
        names[fingerprint.toStdString()] = name;
    }
    Json json = Json::object();
    json["circles"] = std::move(circleList);
    json["knownIdentities"] = std::move(names);
    return json;
}

std::optional<RecoveryCollaborators> RecoveryCollaborators::tryParse(const Json& json,
                                                                     Timestamp now) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    RecoveryCollaborators collaborators;
    try {
        if (const Json& circles = jsonMember(json, "circles"); circles.is_array()) {
            for (const Json& circle : circles) {
                if (circle.is_object()) {
                    collaborators.circles.append(TrustCircle::fromJson(circle, now));
                }
            }
        }
    } catch (const JsonError&) {
        // One unreadable circle gives up the whole record, names included. For a list of a good
        // circle, the number 5 and a broken circle object, the 5 is skipped, but the broken one
        // makes the result none and the good circle is lost too.
        return std::nullopt;
    }
    if (const Json& names = jsonMember(json, "knownIdentities"); names.is_object()) {
        for (const auto& [fingerprint, name] : names.items()) {
            // A bad name costs only itself: of {"": "A", "f1": 7, "f2": "", "f3": "B"} just f3
            // stays.
            if (!fingerprint.empty() && name.is_string() && !name.get<QString>().isEmpty()) {
                collaborators.knownIdentities.insert(QString::fromStdString(fingerprint),
                                                     name.get<QString>());
            }
        }
    }
    // An object without either member gives an empty record, which is not the same as none.
    return collaborators;
}

QString recoveryPackageFileName(qsizetype projectCount, Timestamp now) {
    // One project gives "1-project", two give "2-projects". Two exports can get the same name, so
    // the name alone is not unique: PackagePathClaim then adds a number before the extension,
    // starting at "-2".
    const QString count = projectCount == 1 ? u"1-project"_s : u"%1-projects"_s.arg(projectCount);
    return buildOrvelExportName({u"backup"_s, count}, u"orvel-backup", now);
}

} // namespace orvel
