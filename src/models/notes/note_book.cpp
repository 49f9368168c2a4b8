#include "models/notes/note_book.h"

#include "models/notes/otn_records.h"
#include "models/notes/translation_note_records.h"
#include "utils/json.h"
#include "utils/json_record.h"

namespace orvel {

namespace {

template <typename Note>
NoteBook<Note> bookWithoutNotes(const JsonReader& reader, const QString& defaultLanguage) {
    NoteBook<Note> book{.language = reader.get<QString>("language"),
                        .bookNumber = reader.get<qint64>("book_number"),
                        .bookCode = reader.get<QString>("book_code"),
                        .bookName = reader.get<QString>("book_name"),
                        .notes = {}};
    if (book.language.isEmpty()) {
        book.language = defaultLanguage;
    }
    return book;
}

} // namespace

template <typename Note>
NoteBook<Note> NoteBook<Note>::fromJson(const Json& json, const QString& defaultLanguage) {
    const JsonReader reader(json);
    NoteBook book = bookWithoutNotes<Note>(reader, defaultLanguage);
    for (const Json& note : jsonItems(reader.array("notes"))) {
        book.notes.append(Note::fromJson(note, book.language));
    }
    return book;
}

template <typename Note>
NoteBook<Note> NoteBook<Note>::fromJson(Json&& json, const QString& defaultLanguage) {
    const JsonReader reader(json);
    NoteBook book = bookWithoutNotes<Note>(reader, defaultLanguage);
    if (reader.array("notes").empty()) {
        return book;
    }
    // Each note's tree goes once its record is made: the trees of a whole book's notes are
    // several times the size of their records.
    for (Json& note : *jsonMemberToTake(json, "notes")) {
        book.notes.append(Note::fromJson(note, book.language));
        note = Json();
    }
    return book;
}

template <typename Note>
Json NoteBook<Note>::toJson() const {
    Json book = JsonWriter()
                    .set("language", language)
                    .set("book_number", bookNumber)
                    .set("book_code", bookCode)
                    .set("book_name", bookName)
                    .set("notes", Json::array())
                    .take();
    // Written in place: a copy of a whole book's notes would double what writing it holds.
    Json& list = book["notes"];
    for (const Note& note : notes) {
        list.push_back(note.toJson());
    }
    return book;
}

template struct NoteBook<OtnNote>;
template struct NoteBook<TranslationNote>;

} // namespace orvel
