/*
 * Holds the book names of the supported languages and the English abbreviations as constant
 * arrays, and hands them out without copying. Position carries the meaning: a book's index is its
 * number minus one, so John, book 43, is at index 42. The first list must stay English, because
 * the fallback here and `englishList` in book_names.cpp both take the first entry. The lookup maps
 * in book_names.cpp are built from these arrays. A list with a name left out still compiles: the
 * later names move down one book and the last place is left empty.
 */
#include "scripture/book_name_table.h"

#include <algorithm>

namespace orvel {
namespace {

// clang-format off
constexpr BookNameList lists[] = {
    {u"en", {
        u"Genesis", u"Exodus", u"Leviticus", u"Numbers", u"Deuteronomy", u"Joshua", u"Judges",
        u"Ruth", u"1 Samuel", u"2 Samuel", u"1 Kings", u"2 Kings", u"1 Chronicles",
        u"2 Chronicles", u"Ezra", u"Nehemiah", u"Esther", u"Job", u"Psalms", u"Proverbs",
        u"Ecclesiastes", u"Song of Solomon", u"Isaiah", u"Jeremiah", u"Lamentations", u"Ezekiel",
        u"Daniel", u"Hosea", u"Joel", u"Amos", u"Obadiah", u"Jonah", u"Micah", u"Nahum",
        u"Habakkuk", u"Zephaniah", u"Haggai", u"Zechariah", u"Malachi", u"Matthew", u"Mark",
        u"Luke", u"John", u"Acts", u"Romans", u"1 Corinthians", u"2 Corinthians", u"Galatians",
        u"Ephesians", u"Philippians", u"Colossians", u"1 Thessalonians", u"2 Thessalonians",
        u"1 Timothy", u"2 Timothy", u"Titus", u"Philemon", u"Hebrews", u"James", u"1 Peter",
        u"2 Peter", u"1 John", u"2 John", u"3 John", u"Jude", u"Revelation",
    }},
    {u"ar", { // Van Dyck
        u"التكوين", u"الخروج", u"اللاويين", u"العدد", u"التثنية", u"يشوع", u"القضاة", u"راعوث",
        u"صموئيل الأول", u"صموئيل الثاني", u"الملوك الأول", u"الملوك الثاني",
        u"أخبار الأيام الأول", u"أخبار الأيام الثاني", u"عزرا", u"نحميا", u"أستير", u"أيوب",
        u"المزامير", u"الأمثال", u"الجامعة", u"نشيد الأنشاد", u"إشعياء", u"إرميا", u"مراثي إرميا",
        u"حزقيال", u"دانيال", u"هوشع", u"يوئيل", u"عاموس", u"عوبديا", u"يونان", u"ميخا", u"ناحوم",
        u"حبقوق", u"صفنيا", u"حجي", u"زكريا", u"ملاخي", u"متى", u"مرقس", u"لوقا", u"يوحنا",
        u"أعمال الرسل", u"رومية", u"كورنثوس الأولى", u"كورنثوس الثانية", u"غلاطية", u"أفسس",
        u"فيلبي", u"كولوسي", u"تسالونيكي الأولى", u"تسالونيكي الثانية", u"تيموثاوس الأولى",
        u"تيموثاوس الثانية", u"تيطس", u"فليمون", u"العبرانيين", u"يعقوب", u"بطرس الأولى",
        u"بطرس الثانية", u"يوحنا الأولى", u"يوحنا الثانية", u"يوحنا الثالثة", u"يهوذا", u"الرؤيا",
    }},
    {u"bi", { // Baebol long Bislama
        u"Jenesis", u"Eksodas", u"Levitikas", u"Namba", u"Dutronome", u"Josua", u"Jajes", u"Rut",
        u"1 Samuel", u"2 Samuel", u"1 King", u"2 King", u"1 Kronikel", u"2 Kronikel", u"Esra",
        u"Nehemaea", u"Esta", u"Job", u"Ol Sam", u"Ol Proveb", u"Prija", u"Sing blong Solomon",
        u"Aesea", u"Jeremaea", u"Krae", u"Esikel", u"Daniel", u"Hosea", u"Joel", u"Amos",
        u"Obadia", u"Jona", u"Maeka", u"Neham", u"Habakuk", u"Sefanaea", u"Hagae", u"Sekaraea",
        u"Malakae", u"Matiu", u"Mak", u"Luk", u"Jon", u"Ol Wok", u"Rom", u"1 Korin", u"2 Korin",
        u"Galesia", u"Efesas", u"Filipae", u"Kolosi", u"1 Tesalonaeka", u"2 Tesalonaeka",
        u"1 Timoti", u"2 Timoti", u"Taetas", u"Filimon", u"Hibrus", u"Jemes", u"1 Pita", u"2 Pita",
        u"1 Jon", u"2 Jon", u"3 Jon", u"Jud", u"Revelesen",
    }},
    {u"es", { // Reina-Valera
        u"Génesis", u"Éxodo", u"Levítico", u"Números", u"Deuteronomio", u"Josué", u"Jueces",
        u"Rut", u"1 Samuel", u"2 Samuel", u"1 Reyes", u"2 Reyes", u"1 Crónicas", u"2 Crónicas",
        u"Esdras", u"Nehemías", u"Ester", u"Job", u"Salmos", u"Proverbios", u"Eclesiastés",
        u"Cantares", u"Isaías", u"Jeremías", u"Lamentaciones", u"Ezequiel", u"Daniel", u"Oseas",
        u"Joel", u"Amós", u"Abdías", u"Jonás", u"Miqueas", u"Nahúm", u"Habacuc", u"Sofonías",
        u"Hageo", u"Zacarías", u"Malaquías", u"Mateo", u"Marcos", u"Lucas", u"Juan", u"Hechos",
        u"Romanos", u"1 Corintios", u"2 Corintios", u"Gálatas", u"Efesios", u"Filipenses",
        u"Colosenses", u"1 Tesalonicenses", u"2 Tesalonicenses", u"1 Timoteo", u"2 Timoteo",
        u"Tito", u"Filemón", u"Hebreos", u"Santiago", u"1 Pedro", u"2 Pedro", u"1 Juan", u"2 Juan",
        u"3 Juan", u"Judas", u"Apocalipsis",
    }},
    {u"fr", { // Segond
        u"Genèse", u"Exode", u"Lévitique", u"Nombres", u"Deutéronome", u"Josué", u"Juges", u"Ruth",
        u"1 Samuel", u"2 Samuel", u"1 Rois", u"2 Rois", u"1 Chroniques", u"2 Chroniques",
        u"Esdras", u"Néhémie", u"Esther", u"Job", u"Psaumes", u"Proverbes", u"Ecclésiaste",
        u"Cantique des cantiques", u"Ésaïe", u"Jérémie", u"Lamentations", u"Ézéchiel", u"Daniel",
        u"Osée", u"Joël", u"Amos", u"Abdias", u"Jonas", u"Michée", u"Nahum", u"Habacuc",
        u"Sophonie", u"Aggée", u"Zacharie", u"Malachie", u"Matthieu", u"Marc", u"Luc", u"Jean",
        u"Actes", u"Romains", u"1 Corinthiens", u"2 Corinthiens", u"Galates", u"Éphésiens",
        u"Philippiens", u"Colossiens", u"1 Thessaloniciens", u"2 Thessaloniciens", u"1 Timothée",
        u"2 Timothée", u"Tite", u"Philémon", u"Hébreux", u"Jacques", u"1 Pierre", u"2 Pierre",
        u"1 Jean", u"2 Jean", u"3 Jean", u"Jude", u"Apocalypse",
    }},
    {u"ha", { // Littafi Mai Tsarki
        u"Farawa", u"Fitowa", u"Littafin Firistoci", u"Littafin Ƙidaya", u"Maimaitawar Shari'a",
        u"Joshuwa", u"Littafin Mahukunta", u"Rut", u"1 Sama'ila", u"2 Sama'ila", u"1 Sarakuna",
        u"2 Sarakuna", u"1 Tarihi", u"2 Tarihi", u"Ezra", u"Nehemiya", u"Esta", u"Ayuba",
        u"Zabura", u"Karin Magana", u"Mai Hadishi", u"Waƙar Waƙoƙi", u"Ishaya", u"Irmiya",
        u"Makoki", u"Ezekiyel", u"Daniyel", u"Yusha'u", u"Yowel", u"Amos", u"Obadiya", u"Yunusa",
        u"Mika", u"Nahum", u"Habakuk", u"Zafaniya", u"Haggai", u"Zakariya", u"Malakai", u"Matiyu",
        u"Markus", u"Luka", u"Yahaya", u"Ayyukan Manzanni", u"Romawa", u"1 Korantiyawa",
        u"2 Korantiyawa", u"Galatiyawa", u"Afisawa", u"Filibiyawa", u"Kolosiyawa",
        u"1 Tasalonikawa", u"2 Tasalonikawa", u"1 Timoti", u"2 Timoti", u"Titus", u"Filimon",
        u"Ibraniyawa", u"Yakubu", u"1 Bitrus", u"2 Bitrus", u"1 Yahaya", u"2 Yahaya", u"3 Yahaya",
        u"Yahuza", u"Wahayin Yahaya",
    }},
    {u"hi", { // Hindi Old Version
        u"उत्पत्ति", u"निर्गमन", u"लैव्यव्यवस्था", u"गिनती", u"व्यवस्थाविवरण", u"यहोशू",
        u"न्यायियों", u"रूत", u"1 शमूएल", u"2 शमूएल", u"1 राजाओं", u"2 राजाओं", u"1 इतिहास",
        u"2 इतिहास", u"एज्रा", u"नहेम्याह", u"एस्तेर", u"अय्यूब", u"भजन संहिता", u"नीतिवचन",
        u"सभोपदेशक", u"श्रेष्ठगीत", u"यशायाह", u"यिर्मयाह", u"विलापगीत", u"यहेजकेल", u"दानिय्येल",
        u"होशे", u"योएल", u"आमोस", u"ओबद्याह", u"योना", u"मीका", u"नहूम", u"हबक्कूक", u"सपन्याह",
        u"हाग्गै", u"जकर्याह", u"मलाकी", u"मत्ती", u"मरकुस", u"लूका", u"यूहन्ना",
        u"प्रेरितों के काम", u"रोमियों", u"1 कुरिन्थियों", u"2 कुरिन्थियों", u"गलातियों",
        u"इफिसियों", u"फिलिप्पियों", u"कुलुस्सियों", u"1 थिस्सलुनीकियों", u"2 थिस्सलुनीकियों",
        u"1 तीमुथियुस", u"2 तीमुथियुस", u"तीतुस", u"फिलेमोन", u"इब्रानियों", u"याकूब", u"1 पतरस",
        u"2 पतरस", u"1 यूहन्ना", u"2 यूहन्ना", u"3 यूहन्ना", u"यहूदा", u"प्रकाशितवाक्य",
    }},
    {u"id", { // Terjemahan Baru
        u"Kejadian", u"Keluaran", u"Imamat", u"Bilangan", u"Ulangan", u"Yosua", u"Hakim-hakim",
        u"Rut", u"1 Samuel", u"2 Samuel", u"1 Raja-raja", u"2 Raja-raja", u"1 Tawarikh",
        u"2 Tawarikh", u"Ezra", u"Nehemia", u"Ester", u"Ayub", u"Mazmur", u"Amsal", u"Pengkhotbah",
        u"Kidung Agung", u"Yesaya", u"Yeremia", u"Ratapan", u"Yehezkiel", u"Daniel", u"Hosea",
        u"Yoel", u"Amos", u"Obaja", u"Yunus", u"Mikha", u"Nahum", u"Habakuk", u"Zefanya", u"Hagai",
        u"Zakharia", u"Maleakhi", u"Matius", u"Markus", u"Lukas", u"Yohanes", u"Kisah Para Rasul",
        u"Roma", u"1 Korintus", u"2 Korintus", u"Galatia", u"Efesus", u"Filipi", u"Kolose",
        u"1 Tesalonika", u"2 Tesalonika", u"1 Timotius", u"2 Timotius", u"Titus", u"Filemon",
        u"Ibrani", u"Yakobus", u"1 Petrus", u"2 Petrus", u"1 Yohanes", u"2 Yohanes", u"3 Yohanes",
        u"Yudas", u"Wahyu",
    }},
    {u"lo", { // Lao Bible
        u"ປະຖົມມະການ", u"ອົບພະຍົບ", u"ລະບຽບພວກເລວີ", u"ຈົດບັນຊີ", u"ພຣະບັນຍັດສອງ", u"ໂຢຊວຍ",
        u"ພວກຜູ້ປົກຄອງ", u"ນາງຣຸດ", u"1 ຊາມູເອນ", u"2 ຊາມູເອນ", u"1 ກະສັດ", u"2 ກະສັດ",
        u"1 ຂ່າວຄາວ", u"2 ຂ່າວຄາວ", u"ເອຊະຣາ", u"ເນເຫມີຢາ", u"ເອສະເທີ", u"ໂຢບ", u"ເພງສັນລະເສີນ",
        u"ສຸພາສິດ", u"ປັນຍາຈານ", u"ຍອດເພງ", u"ເອຊາຢາ", u"ເຢເຣມີຢາ", u"ເພງຄໍ່າຄວນ", u"ເອເຊກຽນ",
        u"ດານີເອນ", u"ໂຮເສອາ", u"ໂຢເອນ", u"ອາໂມດ", u"ໂອບາດີຢາ", u"ໂຢນາ", u"ມີກາ", u"ນາຮູມ",
        u"ຮາບາກຸກ", u"ເຊຟານີຢາ", u"ຮັກກາຍ", u"ເຊຄາຣີຢາ", u"ມາລາກີ", u"ມັດທາຍ", u"ມາຣະໂກ", u"ລູກາ",
        u"ໂຢຮັນ", u"ກິດຈະການ", u"ໂຣມ", u"1 ໂກຣິນໂທ", u"2 ໂກຣິນໂທ", u"ຄາລາເຕຍ", u"ເອເຟໂຊ",
        u"ຟີລິບປອຍ", u"ໂກໂລຊາຍ", u"1 ເທຊະໂລນິກ", u"2 ເທຊະໂລນິກ", u"1 ຕີໂມທຽວ", u"2 ຕີໂມທຽວ",
        u"ຕີໂຕ", u"ຟີເລໂມນ", u"ເຮັບເຣີ", u"ຢາໂກໂບ", u"1 ເປໂຕ", u"2 ເປໂຕ", u"1 ໂຢຮັນ", u"2 ໂຢຮັນ",
        u"3 ໂຢຮັນ", u"ຢູດາ", u"ພຣະນິມິດ",
    }},
    {u"pt", { // Almeida
        u"Gênesis", u"Êxodo", u"Levítico", u"Números", u"Deuteronômio", u"Josué", u"Juízes",
        u"Rute", u"1 Samuel", u"2 Samuel", u"1 Reis", u"2 Reis", u"1 Crônicas", u"2 Crônicas",
        u"Esdras", u"Neemias", u"Ester", u"Jó", u"Salmos", u"Provérbios", u"Eclesiastes",
        u"Cânticos", u"Isaías", u"Jeremias", u"Lamentações", u"Ezequiel", u"Daniel", u"Oseias",
        u"Joel", u"Amós", u"Obadias", u"Jonas", u"Miqueias", u"Naum", u"Habacuque", u"Sofonias",
        u"Ageu", u"Zacarias", u"Malaquias", u"Mateus", u"Marcos", u"Lucas", u"João", u"Atos",
        u"Romanos", u"1 Coríntios", u"2 Coríntios", u"Gálatas", u"Efésios", u"Filipenses",
        u"Colossenses", u"1 Tessalonicenses", u"2 Tessalonicenses", u"1 Timóteo", u"2 Timóteo",
        u"Tito", u"Filemom", u"Hebreus", u"Tiago", u"1 Pedro", u"2 Pedro", u"1 João", u"2 João",
        u"3 João", u"Judas", u"Apocalipse",
    }},
    {u"zh", { // Chinese Union Version
        u"创世记", u"出埃及记", u"利未记", u"民数记", u"申命记", u"约书亚记", u"士师记", u"路得记",
        u"撒母耳记上", u"撒母耳记下", u"列王纪上", u"列王纪下", u"历代志上", u"历代志下",
        u"以斯拉记", u"尼希米记", u"以斯帖记", u"约伯记", u"诗篇", u"箴言", u"传道书", u"雅歌",
        u"以赛亚书", u"耶利米书", u"耶利米哀歌", u"以西结书", u"但以理书", u"何西阿书", u"约珥书",
        u"阿摩司书", u"俄巴底亚书", u"约拿书", u"弥迦书", u"那鸿书", u"哈巴谷书", u"西番雅书",
        u"哈该书", u"撒迦利亚书", u"玛拉基书", u"马太福音", u"马可福音", u"路加福音", u"约翰福音",
        u"使徒行传", u"罗马书", u"哥林多前书", u"哥林多后书", u"加拉太书", u"以弗所书",
        u"腓立比书", u"歌罗西书", u"帖撒罗尼迦前书", u"帖撒罗尼迦后书", u"提摩太前书",
        u"提摩太后书", u"提多书", u"腓利门书", u"希伯来书", u"雅各书", u"彼得前书", u"彼得后书",
        u"约翰一书", u"约翰二书", u"约翰三书", u"犹大书", u"启示录",
    }},
    {u"zh_Hant", { // Chinese Union Version
        u"創世記", u"出埃及記", u"利未記", u"民數記", u"申命記", u"約書亞記", u"士師記", u"路得記",
        u"撒母耳記上", u"撒母耳記下", u"列王紀上", u"列王紀下", u"歷代志上", u"歷代志下",
        u"以斯拉記", u"尼希米記", u"以斯帖記", u"約伯記", u"詩篇", u"箴言", u"傳道書", u"雅歌",
        u"以賽亞書", u"耶利米書", u"耶利米哀歌", u"以西結書", u"但以理書", u"何西阿書", u"約珥書",
        u"阿摩司書", u"俄巴底亞書", u"約拿書", u"彌迦書", u"那鴻書", u"哈巴谷書", u"西番雅書",
        u"哈該書", u"撒迦利亞書", u"瑪拉基書", u"馬太福音", u"馬可福音", u"路加福音", u"約翰福音",
        u"使徒行傳", u"羅馬書", u"哥林多前書", u"哥林多後書", u"加拉太書", u"以弗所書",
        u"腓立比書", u"歌羅西書", u"帖撒羅尼迦前書", u"帖撒羅尼迦後書", u"提摩太前書",
        u"提摩太後書", u"提多書", u"腓利門書", u"希伯來書", u"雅各書", u"彼得前書", u"彼得後書",
        u"約翰一書", u"約翰二書", u"約翰三書", u"猶大書", u"啟示錄",
    }},
};

// An abbreviation is matched whole, which settles beginnings that books share: "phil" is
// Philippians (50) though Philemon begins the same way, and "jud" is Jude (65), not Judges. If two
// books listed the same text, the lower number would keep it among the English aliases, as books
// are added in ascending order and a taken name stays. An entry that starts with a digit needs one
// digit and a space, as in "1 sam", because `addAlias` drops the second character to make "1sam".
// No piece between the bars may be empty, since `addAlias` reads its first character.
constexpr std::array<QStringView, bookCount> abbreviations = {
    u"gen|gn", u"exod|exo|ex", u"lev|lv|le", u"num|nm|nu", u"deut|deu|dt|de", u"josh|jos",
    u"judg|jdg|jgs", u"rut|ru", u"1 sam|1 sa|1 sm", u"2 sam|2 sa|2 sm", u"1 kgs|1 ki|1 kin",
    u"2 kgs|2 ki|2 kin", u"1 chr|1 chron|1 ch", u"2 chr|2 chron|2 ch", u"ezr", u"neh|ne",
    u"esth|est", u"jb", u"ps|psa|pss|psalm", u"prov|pro|prv|pr", u"eccl|eccles|ecc|qoh|qoheleth",
    u"song|sng|song of songs|song of sol|canticles", u"isa|is", u"jer|je", u"lam|la",
    u"ezek|eze|ezk", u"dan|dn", u"hos", u"jol|jl", u"amo|am", u"obad|oba|ob", u"jon|jnh", u"mic",
    u"nah|nam", u"hab", u"zeph|zep", u"hag", u"zech|zec", u"mal", u"matt|mat|mt", u"mrk|mk",
    u"luk|lk", u"jhn|jn|joh", u"act", u"rom|rm", u"1 cor|1 co", u"2 cor|2 co", u"gal", u"eph",
    u"phil|php", u"col", u"1 thess|1 thes|1 th", u"2 thess|2 thes|2 th", u"1 tim|1 ti|1 tm",
    u"2 tim|2 ti|2 tm", u"tit", u"phlm|philem|phm", u"heb", u"jas|jm", u"1 pet|1 pe|1 pt",
    u"2 pet|2 pe|2 pt", u"1 jn|1 jhn|1 joh", u"2 jn|2 jhn|2 joh", u"3 jn|3 jhn|3 joh", u"jud",
    u"rev|rv|revelations",
};
// clang-format on

} // namespace

// The span looks at a constant with static lifetime, so it and the views in it stay valid for the
// whole run. The order matters to callers: `allAliases` walks the lists from first to last, and a
// name keeps the book of the first list that has it. A list added to the array takes part in name
// lookup with no further change, but its names can also make a beginning ambiguous: "roman" starts
// both "Romans" and "Romanos", so the English name has to decide it.
std::span<const BookNameList> bookNameTable() {
    return lists;
}

// Tags are compared exactly, with their letter case and separator: "zh_Hant" finds its list, while
// "zh-Hant" or "ZH" finds nothing. There is no step from a regional tag to its language either, so
// "pt_BR" gives null although "pt" has a list. The callers use the null in different ways:
// `hasBookNames` reports it, `canonicalBookNumber` skips its first lookup, and
// `bookNamesOrEnglish` falls back.
const BookNameList* findBookNames(QStringView language) {
    // The projection compares `language` alone. As `lists` is a plain array, the search gives a
    // pointer to the element itself, which can be returned as it is.
    const auto* found = std::ranges::find(lists, language, &BookNameList::language);
    // The end pointer refers to no element, so a miss becomes null, which a caller can test
    // without knowing the array.
    return found == std::end(lists) ? nullptr : found;
}

// Gives a list for whatever tag comes in, so the caller needs no null check; the book number still
// has to be checked before it indexes `names`, as `localizedBookName` does. Book 43 is "Juan" for
// "es", "Jon" for "bi" and, as there is no list for "de", "John" for that. Whether the fallback
// was used shows in the `language` of the result, which is then "en".
const BookNameList& bookNamesOrEnglish(QStringView language) {
    const auto* list = findBookNames(language);
    // Index 0 is the English list. Putting another one first would change the fallback language,
    // and with it the names that `englishBookNames` returns.
    return list ? *list : lists[0];
}

// Each string still has to be split at "|", which `englishAliases` does while it adds the full
// English name beside the pieces. That is why "genesis" need not stand in "gen|gn". Variants of a
// full name are listed where a beginning would not do: "revelations" is longer than "Revelation",
// and "psalm" has to be an alias of its own because `exactBookNumber` and `englishBookNumber`
// accept no beginnings.
const std::array<QStringView, bookCount>& englishBookAbbreviations() {
    return abbreviations;
}

} // namespace orvel
