#include "providers/projects/project_row_encoder.h"

#include "models/key_terms/key_term_audio_path.h"
#include "utils/json.h"
#include "utils/json_codec.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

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

QByteArray termEntry(const QString& id, const ProjectKeyTerm& term, const QString& supportFolder) {
    KeyTermMap::Map alone;
    alone.insert(id, term);
    const QByteArray text = toJsonBytes(
        encodeJson(withStoredKeyTermAudio(KeyTermMap(std::move(alone)), supportFolder).map()));
    // The object's one member, without its braces.
    return text.sliced(1, text.size() - 2);
}

bool isKeyTerms(const LargeMember& member) {
    return std::string_view(member.key) == "keyTerms";
}

bool isBriefVersions(const LargeMember& member) {
    return std::string_view(member.key) == "briefVersions";
}

/// The text of `versions` made from `text`, that of `encoded`, when the list has only grown since:
/// a project may keep thousands of versions, each with its interview, and a save adds one.
std::optional<QByteArray> withAppendedVersions(const QList<BriefVersion>& versions,
                                               const QList<BriefVersion>& encoded,
                                               const QByteArray& text) {
    if (encoded.isEmpty() || versions.size() <= encoded.size() || !text.endsWith(']') ||
        !std::ranges::equal(versions.first(encoded.size()), encoded)) {
        return std::nullopt;
    }
    QByteArray grown = text.chopped(1);
    for (const BriefVersion& version : versions.sliced(encoded.size())) {
        grown += ',';
        grown += toJsonBytes(encodeJson(version));
    }
    grown += ']';
    return grown;
}

bool isHelperThreads(const LargeMember& member) {
    return std::string_view(member.key) == "helperThreads";
}

using HelperThreads = OrderedMap<QString, HelperChatThread>;

/// The text of `threads`, and in `ends` where each thread's list of turns closes in it, or -1 for a
/// thread without turns.
QByteArray threadsText(const HelperThreads& threads, QList<qsizetype>& ends) {
    ends.clear();
    if (threads.isEmpty()) {
        return {};
    }
    QByteArray text = "{";
    for (const auto& [key, thread] : threads) {
        if (text.size() > 1) {
            text += ',';
        }
        text += toJsonBytes(encodeJson(key));
        text += ':';
        const QByteArray entry = toJsonBytes(encodeJson(thread));
        // The turns are followed by nothing but a number, so their list is the last one closed.
        ends.append(thread.turns.isEmpty() ? -1 : text.size() + entry.lastIndexOf(']'));
        text += entry;
    }
    text += '}';
    return text;
}

/// Whether `thread` is `before` with turns added after its own, and nothing else changed.
bool onlyGrew(const HelperChatThread& thread, const HelperChatThread& before) {
    return thread.conversationId == before.conversationId &&
           thread.lastSentBriefRevision == before.lastSentBriefRevision &&
           !before.turns.isEmpty() && thread.turns.size() > before.turns.size() &&
           std::equal(before.turns.cbegin(), before.turns.cend(), thread.turns.cbegin());
}

/// The text of `threads` made from `text`, that of `encoded`, when threads have only gained turns
/// since: a conversation may hold megabytes, and each question and answer adds one turn.
std::optional<QByteArray> withAppendedTurns(const HelperThreads& threads,
                                            const HelperThreads& encoded, const QByteArray& text,
                                            QList<qsizetype>& ends) {
    if (threads.isEmpty() || threads.size() != encoded.size() || ends.size() != threads.size()) {
        return std::nullopt;
    }
    QList<qsizetype> grown;
    auto before = encoded.begin();
    for (const auto& [key, thread] : threads) {
        const qsizetype index = before - encoded.begin();
        if (key != before->first) {
            return std::nullopt;
        }
        if (thread != before->second) {
            if (ends.at(index) < 0 || !onlyGrew(thread, before->second)) {
                return std::nullopt;
            }
            grown.append(index);
        }
        ++before;
    }
    QByteArray made = text;
    // From the last, so that the places of those before stay as they are.
    for (auto index = grown.crbegin(); index != grown.crend(); ++index) {
        const HelperChatThread& thread = (threads.begin() + *index)->second;
        const HelperChatThread& old = (encoded.begin() + *index)->second;
        QByteArray added;
        for (const HelperTurn& turn : thread.turns.sliced(old.turns.size())) {
            added += ',';
            added += toJsonBytes(encodeJson(turn));
        }
        made.insert(ends.at(*index), added);
        for (qsizetype later = *index; later < ends.size(); ++later) {
            ends[later] += ends.at(later) >= 0 ? added.size() : 0;
        }
    }
    return made;
}

/// The text of `answers`, made of the entries in `entries` of those unchanged since `encoded` and
/// new ones for the rest; `entries` holds those of `answers` alone from then on.
template <typename Answer>
QByteArray answersText(const OrderedMap<QString, Answer>& answers,
                       const OrderedMap<QString, Answer>& encoded,
                       QHash<QString, QByteArray>& entries) {
    if (answers.isEmpty()) {
        entries.clear();
        return {};
    }
    QHash<QString, QByteArray> kept;
    kept.reserve(answers.size());
    QList<QByteArray> parts;
    parts.reserve(answers.size());
    qsizetype size = 1;
    for (const auto& [key, answer] : answers) {
        const Answer* before = encoded.find(key);
        const auto made = entries.constFind(key);
        const auto entry = kept.insert(key, before && *before == answer && made != entries.cend()
                                                ? *made
                                                : toJsonBytes(encodeJson(key)) + ':' +
                                                      toJsonBytes(encodeJson(answer)));
        parts.append(*entry);
        size += entry->size() + 1;
    }
    QByteArray text;
    text.reserve(size);
    text += '{';
    for (const QByteArray& part : std::as_const(parts)) {
        if (text.size() > 1) {
            text += ',';
        }
        text += part;
    }
    text += '}';
    entries = std::move(kept);
    return text;
}

} // namespace

const std::array<LargeMember, 6> ProjectRowEncoder::largeMembers{
    largeMember<&Project::briefVersions>("briefVersions"),
    largeMember<&Project::briefTranslations>("briefTranslations"),
    largeMember<&Project::helperThreads>("helperThreads"),
    largeMember<&Project::passageExplanations>("passageExplanations"),
    largeMember<&Project::complianceReports>("complianceReports"),
    {
        .key = "keyTerms",
        .same = [](const Project& a,
                   const Project& b) { return KeyTermMap::sameInOrder(a.keyTerms, b.keyTerms); },
        .copy = [](const Project& from, Project& to) { to.keyTerms = from.keyTerms; },
        .clear = [](Project& project) { project.keyTerms = {}; },
    },
};

ProjectRowEncoder::ProjectRowEncoder(QString supportFolder)
    : _supportFolder(std::move(supportFolder)) {}

QByteArray ProjectRowEncoder::encode(const Project& project) {
    LargeTexts& large = _texts[project.id];
    Project rest = project;
    for (size_t index = 0; index < largeMembers.size(); ++index) {
        const LargeMember& member = largeMembers.at(index);
        if (!member.same(project, large.source)) {
            encodeMember(index, project, large, _aheadTerms[project.id], _supportFolder);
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
    TermTexts none;
    for (size_t index = 0; index < largeMembers.size(); ++index) {
        encodeMember(index, project, large, none, supportFolder);
    }
    return large;
}

void ProjectRowEncoder::adopt(const QString& projectId, LargeTexts texts) {
    if (!holds(projectId)) {
        _texts.emplace(projectId, std::move(texts));
    }
}

ProjectRowEncoder::TermTexts ProjectRowEncoder::termTextsOf(const QList<ProjectKeyTerm>& terms,
                                                            const QString& supportFolder) {
    TermTexts texts;
    texts.reserve(terms.size());
    for (const ProjectKeyTerm& term : terms) {
        texts.insert(term.id, {.term = term, .text = termEntry(term.id, term, supportFolder)});
    }
    return texts;
}

void ProjectRowEncoder::adoptTerms(const QString& projectId, TermTexts texts) {
    _aheadTerms.emplace(projectId, std::move(texts));
}

void ProjectRowEncoder::forget(const QString& projectId) {
    _texts.remove(projectId);
    _aheadTerms.remove(projectId);
}

void ProjectRowEncoder::clear() {
    _texts.clear();
    _aheadTerms.clear();
}

bool ProjectRowEncoder::keepEntry(const QString& id, const ProjectKeyTerm& term, TermTexts& large,
                                  TermTexts& ahead, const QString& supportFolder) {
    if (const auto entry = large.constFind(id); entry != large.cend() && entry->term == term) {
        return false;
    }
    if (const auto prepared = ahead.find(id); prepared != ahead.end() && prepared->term == term) {
        large.emplace(id, std::move(*prepared));
        ahead.erase(prepared);
        return true;
    }
    large.insert(id, {.term = term, .text = termEntry(id, term, supportFolder)});
    return true;
}

void ProjectRowEncoder::encodeKeyTerms(const KeyTermMap& terms, LargeTexts& large, QByteArray& text,
                                       TermTexts& ahead, const QString& supportFolder) {
    if (terms.isEmpty()) {
        large.terms.clear();
        large.termStarts.clear();
        text.clear();
        return;
    }
    // The entries are kept in place, as making thousands afresh would cost more than the edit;
    // where the glossary tells which terms changed since the last text, only those are looked at.
    const std::optional<QSet<QString>> changed = terms.changedSince(large.source.keyTerms);
    if (changed && replaceEntries(terms, *changed, large, text, ahead, supportFolder)) {
        return;
    }
    if (changed) {
        for (const QString& id : *changed) {
            if (const ProjectKeyTerm* term = terms.find(id)) {
                keepEntry(id, *term, large.terms, ahead, supportFolder);
            } else {
                large.terms.remove(id);
            }
        }
    } else {
        keepEveryEntry(terms, large.terms, ahead, supportFolder);
    }
    QList<const QByteArray*> entries;
    entries.reserve(terms.size());
    qsizetype size = 1;
    for (const auto& [id, term] : terms) {
        entries.append(&large.terms.constFind(id)->text);
        size += entries.back()->size() + 1;
    }
    text.clear();
    text.reserve(size);
    large.termStarts.clear();
    large.termStarts.reserve(entries.size());
    text += '{';
    for (const QByteArray* entry : std::as_const(entries)) {
        if (text.size() > 1) {
            text += ',';
        }
        large.termStarts.append(text.size());
        text += *entry;
    }
    text += '}';
}

void ProjectRowEncoder::keepEveryEntry(const KeyTermMap& terms, TermTexts& large, TermTexts& ahead,
                                       const QString& supportFolder) {
    // A glossary's first text takes the entries made ahead as they are, and checks each: a whole
    // restored glossary moved over one entry at a time would hold the window for frames.
    const bool tookAhead = large.isEmpty() && !ahead.isEmpty();
    if (tookAhead) {
        large = std::exchange(ahead, {});
    }
    for (const auto& [id, term] : terms) {
        if (const auto entry = tookAhead ? large.find(id) : large.end(); entry != large.end()) {
            if (entry->term == term) {
                continue;
            }
            // Made for another version of the term, which a later save may yet hold.
            ahead.emplace(id, std::move(*entry));
            large.erase(entry);
        }
        keepEntry(id, term, large, ahead, supportFolder);
    }
    if (large.size() > terms.size()) {
        large.removeIf([&](const TermTexts::iterator& entry) {
            if (terms.contains(entry.key())) {
                return false;
            }
            // Made ahead for a term that this glossary does not hold yet: it waits for its save.
            if (tookAhead) {
                ahead.emplace(entry.key(), std::move(entry.value()));
            }
            return true;
        });
    }
}

bool ProjectRowEncoder::replaceEntries(const KeyTermMap& terms, const QSet<QString>& changed,
                                       LargeTexts& large, QByteArray& text, TermTexts& ahead,
                                       const QString& supportFolder) {
    // Each replacement moves the text behind it, so a change of many terms is made afresh. Terms
    // added after the others only lengthen it.
    constexpr qsizetype mostReplaced = 16;
    const KeyTermMap& before = large.source.keyTerms;
    const qsizetype kept = before.size();
    if (kept == 0 || terms.size() < kept || large.termStarts.size() != kept) {
        return false;
    }
    qsizetype added = 0;
    const bool inPlace = std::ranges::all_of(changed, [&](const QString& id) {
        const qsizetype place = terms.map().placeOf(id);
        if (place >= kept) {
            ++added;
            return !before.contains(id);
        }
        return place >= 0 && place == before.map().placeOf(id) && large.terms.contains(id);
    });
    if (!inPlace || added != terms.size() - kept) {
        return false;
    }
    // The terms that a line of copies has touched may be many, and most of them as they were.
    QList<std::pair<qsizetype, qsizetype>> replaced;
    // Up to the comma before the next entry, or the closing brace.
    const auto entryEnd = [&](qsizetype place) {
        return place + 1 < kept ? large.termStarts.at(place + 1) - 1 : text.size() - 1;
    };
    for (const QString& id : changed) {
        const qsizetype place = terms.map().placeOf(id);
        if (place >= kept) {
            continue;
        }
        if (keepEntry(id, *terms.find(id), large.terms, ahead, supportFolder)) {
            replaced.append({place, entryEnd(place) - large.termStarts.at(place)});
        }
        if (replaced.size() > mostReplaced) {
            return false;
        }
    }
    for (const auto& [place, oldSize] : std::as_const(replaced)) {
        const QByteArray& entry = large.terms.constFind(terms.map().begin()[place].first)->text;
        text.replace(large.termStarts.at(place), oldSize, entry);
        for (qsizetype later = place + 1; later < large.termStarts.size(); ++later) {
            large.termStarts[later] += entry.size() - oldSize;
        }
    }
    // The new terms follow, as when a glossary file's are added.
    appendEntries(terms, kept, large, text, ahead, supportFolder);
    return true;
}

void ProjectRowEncoder::appendEntries(const KeyTermMap& terms, qsizetype from, LargeTexts& large,
                                      QByteArray& text, TermTexts& ahead,
                                      const QString& supportFolder) {
    if (from == terms.size()) {
        return;
    }
    text.chop(1);
    for (auto term = terms.begin() + from; term != terms.end(); ++term) {
        keepEntry(term->first, term->second, large.terms, ahead, supportFolder);
        text += ',';
        large.termStarts.append(text.size());
        text += large.terms.constFind(term->first)->text;
    }
    text += '}';
}

void ProjectRowEncoder::encodeMember(size_t index, const Project& project, LargeTexts& large,
                                     TermTexts& ahead, const QString& supportFolder) {
    const LargeMember& member = largeMembers.at(index);
    if (isKeyTerms(member)) {
        encodeKeyTerms(project.keyTerms, large, large.texts.at(index), ahead, supportFolder);
    } else if (std::string_view(member.key) == "complianceReports") {
        large.texts.at(index) = answersText(project.complianceReports,
                                            large.source.complianceReports, large.reportEntries);
    } else if (std::string_view(member.key) == "passageExplanations") {
        large.texts.at(index) =
            answersText(project.passageExplanations, large.source.passageExplanations,
                        large.explanationEntries);
    } else if (isHelperThreads(member)) {
        QByteArray& text = large.texts.at(index);
        const auto grown = withAppendedTurns(project.helperThreads, large.source.helperThreads,
                                             text, large.turnsEnds);
        text = grown ? *grown : threadsText(project.helperThreads, large.turnsEnds);
    } else if (const auto grown =
                   isBriefVersions(member)
                       ? withAppendedVersions(project.briefVersions, large.source.briefVersions,
                                              large.texts.at(index))
                       : std::nullopt) {
        large.texts.at(index) = *grown;
    } else {
        large.texts.at(index) = encodedMember(project, member, supportFolder);
    }
    member.copy(project, large.source);
}

} // namespace orvel
