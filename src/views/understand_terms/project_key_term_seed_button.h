#pragma once

#include "services/key_terms/key_term_seeding.h"
#include "utils/task.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orvel {

class DictionaryContentService;
class FiaContentService;
class IconButton;
struct DictionaryEntry;
struct KeyTermPage;
struct KeyTermsContext;

/// The bookmark in the header of a key-term or article sheet: one tap adds the term shown to the
/// active project's glossary; once it is there, the tap opens the glossary's term. Hidden where
/// the glossary cannot be changed.
class ProjectKeyTermSeedButton final : public QWidget {
    Q_OBJECT

public:
    ProjectKeyTermSeedButton(const KeyTermsContext& app,
                             std::optional<ProjectKeyTermSeedCandidate> candidate);

    [[nodiscard]] bool isOffered() const;
    /// A term with the candidate's word is in the glossary.
    [[nodiscard]] bool isAdded() const;

private:
    void refresh();
    [[nodiscard]] QCoro::Task<> press();

    const KeyTermsContext& _app;
    std::optional<ProjectKeyTermSeedCandidate> _candidate;
    IconButton* _button;
    bool _busy = false;
    bool _addedWhenPressed = false;
};

/// The glossary buttons of the key-term and article sheets, for the term or article shown. The
/// guides are searched only when the sheet shows another term.
[[nodiscard]] std::function<QWidget*(const KeyTermPage&)>
keyTermSeedButtons(const KeyTermsContext& app, const FiaContentService& guides);
/// None for a reader of another kind of content.
[[nodiscard]] std::function<QWidget*(const DictionaryEntry&)>
articleSeedButtons(const KeyTermsContext& app, const DictionaryContentService& reader);

} // namespace orvel
