#pragma once

#include "models/key_terms/project_key_term.h"

#include <stdexcept>

namespace orvel {

/// A glossary refused a change, and stays as it was.
class KeyTermException : public std::runtime_error {
public:
    enum class Reason { noProject, readOnly, blankId, blankSource, sourceChanged, termGone };

    KeyTermException(Reason reason, const QString& message)
        : std::runtime_error(message.toStdString()), _reason(reason) {}

    [[nodiscard]] Reason reason() const { return _reason; }

private:
    Reason _reason;
};

struct KeyTermSaveOptions {
    /// Refuses a term that was deleted while it was being edited.
    bool requireExisting = false;
    bool replaceHandPassages = false;
    /// Otherwise the given ranges are added to those of a sourced term.
    bool replaceSeededPassages = false;
};

/// What the glossary holds once `given` has been saved over `stored`, which is null for a new term.
/// Throws `KeyTermException`.
[[nodiscard]] ProjectKeyTerm savedKeyTerm(const ProjectKeyTerm& given, const ProjectKeyTerm* stored,
                                          KeyTermSaveOptions options, Timestamp now);

} // namespace orvel
