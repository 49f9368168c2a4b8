/*
 * Checks request bodies against tables of key rules and reports the first problem found as text.
 * One walker compares a body's keys with a rule list in a single pass, which covers presence,
 * order, type and emptiness together. The two public checks choose the rule list and then add the
 * conditions that a table cannot express, such as one key depending on another.
 */
#include "support/backend/assistant_bodies.h"

#include <QList>

#include <string>
#include <vector>

namespace orvel::test {
namespace {

enum class Written {
    always,
    /// Present only with a value other than null.
    whenSet,
    /// Present only with a non-empty text or list.
    whenNonEmpty,
};

enum class Kind { text, list, object, boolean };

struct KeyRule {
    const char* key;
    Kind kind;
    Written written;
};

struct Operation {
    const char* name;
    std::vector<KeyRule> keys;
};

// The keys stand in the order a body must write them. "operation" is absent from the lists because
// the caller checks it before the walk.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> table = {
        {"assess_back_translation",
         {{"brief", Kind::object, Written::always},
          {"passageText", Kind::text, Written::always},
          {"backTranslation", Kind::text, Written::always},
          {"reference", Kind::text, Written::always},
          {"fiaContext", Kind::list, Written::whenNonEmpty},
          {"indexReference", Kind::text, Written::whenNonEmpty},
          {"language", Kind::text, Written::whenNonEmpty}}},
        {"translate_brief",
         {{"brief", Kind::object, Written::always}, {"language", Kind::text, Written::always}}},
        {"brief_interview",
         {{"history", Kind::list, Written::always},
          {"partialBrief", Kind::object, Written::whenSet},
          {"language", Kind::text, Written::whenNonEmpty}}},
        {"summarize_progress",
         {{"brief", Kind::object, Written::whenSet},
          {"passages", Kind::list, Written::always},
          {"language", Kind::text, Written::whenNonEmpty}}},
        {"explain_passage",
         {{"brief", Kind::object, Written::whenSet},
          {"passageText", Kind::text, Written::always},
          {"fiaContext", Kind::list, Written::always},
          {"reference", Kind::text, Written::always},
          {"indexReference", Kind::text, Written::whenNonEmpty},
          {"language", Kind::text, Written::whenNonEmpty}}},
    };
    return table;
}

// Null matches no kind, so a key sent as null is reported as having the wrong type, even where the
// rule makes the key optional.
bool hasKind(const Json& value, Kind kind) {
    switch (kind) {
    case Kind::text:
        return value.is_string();
    case Kind::list:
        return value.is_array();
    case Kind::object:
        return value.is_object();
    case Kind::boolean:
        return value.is_boolean();
    }
    return false;
}

// A boolean is never empty, so `false` passes here.
bool isEmptyValue(const Json& value) {
    return (value.is_string() && value.get<std::string>().empty()) ||
           (value.is_array() && value.empty()) || (value.is_object() && value.empty());
}

/// Walks the body's keys against the rules in their order, starting at `first`.
QString problemWithKeys(const Json& body, const std::vector<KeyRule>& rules, std::size_t first) {
    // The check of order relies on `Json` giving its keys in the order they were written.
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items()) {
        keys.push_back(key);
    }
    std::size_t at = first;
    for (const KeyRule& rule : rules) {
        // `at` moves on only when a rule matches. For "brief_interview" with the keys operation,
        // history, language, the walk starts at 1, matches history, skips partialBrief while `at`
        // stays 2, then matches language and ends at 3, the number of keys.
        const bool present = at < keys.size() && keys[at] == rule.key;
        if (!present) {
            if (rule.written == Written::always) {
                return QStringLiteral("\"%1\" is missing or out of order").arg(rule.key);
            }
            continue;
        }
        const Json& value = body.at(rule.key);
        if (!hasKind(value, rule.kind)) {
            return QStringLiteral("\"%1\" has the wrong type").arg(rule.key);
        }
        // An `always` key may be empty, and so may a `whenSet` object; neither is reported here.
        if (rule.written == Written::whenNonEmpty && isEmptyValue(value)) {
            return QStringLiteral("\"%1\" is sent empty").arg(rule.key);
        }
        ++at;
    }
    // Catches unknown keys and also optional keys that come too late: with language before
    // partialBrief, the rule for partialBrief is passed over first, and the key is left at the
    // end.
    if (at < keys.size()) {
        return QStringLiteral("\"%1\" is unexpected or out of order")
            .arg(QString::fromStdString(keys[at]));
    }
    return {};
}

// The keys are all optional, so an empty brief passes.
QString problemWithReducedBrief(const Json& brief) {
    static const std::vector<KeyRule> rules = {
        {"targetAudience", Kind::text, Written::whenNonEmpty},
        {"translationPhilosophy", Kind::text, Written::whenNonEmpty},
        {"styleRegister", Kind::text, Written::whenNonEmpty},
        {"keyTerms", Kind::list, Written::whenNonEmpty},
        {"culturalAdaptations", Kind::list, Written::whenNonEmpty},
    };
    if (const QString problem = problemWithKeys(brief, rules, 0); !problem.isEmpty()) {
        return QStringLiteral("brief: ") + problem;
    }
    if (brief.contains("targetAudience")) {
        const QString audience = brief.at("targetAudience").get<QString>();
        if (audience != audience.trimmed()) {
            return QStringLiteral("brief: the target audience is not trimmed");
        }
    }
    return {};
}

} // namespace

QString problemWithAiAssistBody(const Json& body) {
    // The emptiness test must come first, since `begin()` of an empty body has no key to read.
    if (body.empty() || body.begin().key() != "operation" || !body.begin()->is_string()) {
        return QStringLiteral("\"operation\" must come first");
    }
    const std::string name = body.begin()->get<std::string>();
    for (const Operation& operation : operations()) {
        if (name == operation.name) {
            // Starts at 1 to step over "operation". A "brief" is checked here only for being an
            // object; its own keys are not looked at.
            return problemWithKeys(body, operation.keys, 1);
        }
    }
    return QStringLiteral("unknown operation");
}

QString problemWithAssistChatBody(const Json& body) {
    static const std::vector<KeyRule> rules = {
        {"conversationId", Kind::text, Written::always},
        {"message", Kind::text, Written::always},
        {"messageType", Kind::text, Written::always},
        {"includeBriefContext", Kind::boolean, Written::always},
        {"opening", Kind::boolean, Written::whenSet},
        {"language", Kind::text, Written::whenNonEmpty},
        {"passageReference", Kind::text, Written::whenNonEmpty},
        {"brief", Kind::object, Written::whenSet},
    };
    // The checks below read required keys with `at`, which throws for a missing key, so they must
    // follow this walk.
    if (QString problem = problemWithKeys(body, rules, 0); !problem.isEmpty()) {
        return problem;
    }
    // The table lets an `always` text be empty, so the id needs its own test, while an empty
    // "message" passes.
    if (body.at("conversationId").get<std::string>().empty()) {
        return QStringLiteral("\"conversationId\" is empty");
    }
    if (body.at("messageType") != "text") {
        return QStringLiteral("\"messageType\" is not \"text\"");
    }
    // The flag is either left out or true.
    if (body.contains("opening") && body.at("opening") != true) {
        return QStringLiteral("\"opening\" is sent false");
    }
    if (body.contains("passageReference")) {
        const QString reference = body.at("passageReference").get<QString>();
        if (reference != reference.trimmed() || reference.trimmed().isEmpty()) {
            return QStringLiteral("\"passageReference\" is not trimmed");
        }
    }
    if (body.contains("brief")) {
        // The rule works in one direction: "includeBriefContext" may be true without a brief.
        if (body.at("includeBriefContext") != true) {
            return QStringLiteral("a brief is sent without \"includeBriefContext\"");
        }
        return problemWithReducedBrief(body.at("brief"));
    }
    return {};
}

} // namespace orvel::test
