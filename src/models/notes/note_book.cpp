#include "models/notes/note_book.h"

#include "models/notes/otn_records.h"
#include "models/notes/translation_note_records.h"
#include "utils/json.h"
#include "utils/json_record.h"

namespace orvel {

template <typename Note>
NoteBook<Note> NoteBook<Note>::fromJson(const Json& json, const QString& defaultLanguage) {
    const JsonReader reader(json);
    NoteBook book{.language = reader.get<QString>("language"),
                  .bookNumber = reader.get<qint64>("book_number"),
                  .bookCode = reader.get<QString>("book_code"),
                  .bookName = reader.get<QString>("book_name"),
                  .notes = {}};
    if (book.language.isEmpty()) {
        book.language = defaultLanguage;
    }
    for (const Json& note : jsonItems(reader.array("notes"))) {
        book.notes.append(Note::fromJson(note, book.language));
    }
    return book;
}

template <typename Note>
Json NoteBook<Note>::toJson() const {
    Json list = Json::array();
    for (const Note& note : notes) {
        list.push_back(note.toJson());
    }
    return JsonWriter()
        .set("language", language)
        .set("book_number", bookNumber)
        .set("book_code", bookCode)
        .set("book_name", bookName)
        .set("notes", list)
        .take();
}

template struct NoteBook<OtnNote>;
template struct NoteBook<TranslationNote>;

} // namespace orvel
