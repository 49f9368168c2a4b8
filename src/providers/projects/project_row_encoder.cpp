#include "providers/projects/project_row_encoder.h"

#include "models/key_terms/key_term_audio_path.h"
#include "utils/json.h"

#include <algorithm>

namespace orvel {
namespace {

using LargeMember = ProjectRowEncoder::LargeMember;

template <auto member>
constexpr LargeMember largeMember(const char* key) {
    return {
        .key = key,
        // In order: a map's own comparison ignores the order, which its text keeps.
        .same = [](const Project& a,
                   const Project& b) { return std::ranges::equal(a.*member, b.*member); },
        .copy = [](const Project& from, Project& to) { to.*member = from.*member; },
        .clear = [](Project& project) { project.*member = {}; },
    };
}

QByteArray encodedMember(const Project& project, const LargeMember& member,
                         const QString& supportFolder) {
    // Through the record's own encoding, which leaves out an empty member.
    Project alone{.id = project.id};
    member.copy(project, alone);
    const Json json = projectWithStoredKeyTermAudio(std::move(alone), supportFolder).toJson();
    const auto found = json.find(member.key);
    return found != json.end() ? toJsonBytes(*found) : QByteArray();
}

} // namespace

const std::array<LargeMember, 6> ProjectRowEncoder::largeMembers{
    largeMember<&Project::briefVersions>("briefVersions"),
    largeMember<&Project::briefTranslations>("briefTranslations"),
    largeMember<&Project::helperThreads>("helperThreads"),
    largeMember<&Project::passageExplanations>("passageExplanations"),
    largeMember<&Project::complianceReports>("complianceReports"),
    largeMember<&Project::keyTerms>("keyTerms"),
};

ProjectRowEncoder::ProjectRowEncoder(QString supportFolder)
    : _supportFolder(std::move(supportFolder)) {}

QByteArray ProjectRowEncoder::encode(const Project& project) {
    LargeTexts& large = _texts[project.id];
    Project rest = project;
    for (size_t index = 0; index < largeMembers.size(); ++index) {
        const LargeMember& member = largeMembers.at(index);
        if (!member.same(project, large.source)) {
            large.texts.at(index) = encodedMember(project, member, _supportFolder);
            member.copy(project, large.source);
        }
        member.clear(rest);
    }

    Json json = rest.toJson();
    for (const LargeMember& member : largeMembers) {
        json.erase(member.key);
    }
    QByteArray text = toJsonBytes(json);
    text.chop(1);
    for (size_t index = 0; index < largeMembers.size(); ++index) {
        if (const QByteArray& member = large.texts.at(index); !member.isEmpty()) {
            if (text.size() > 1) {
                text += ',';
            }
            text += "\"";
            text += largeMembers.at(index).key;
            text += "\":";
            text += member;
        }
    }
    text += '}';
    return text;
}

ProjectRowEncoder::LargeTexts ProjectRowEncoder::largeTextsOf(const Project& project,
                                                              const QString& supportFolder) {
    LargeTexts large;
    for (size_t index = 0; index < largeMembers.size(); ++index) {
        const LargeMember& member = largeMembers.at(index);
        large.texts.at(index) = encodedMember(project, member, supportFolder);
        member.copy(project, large.source);
    }
    return large;
}

void ProjectRowEncoder::adopt(const QString& projectId, LargeTexts texts) {
    if (!holds(projectId)) {
        _texts.emplace(projectId, std::move(texts));
    }
}

} // namespace orvel
