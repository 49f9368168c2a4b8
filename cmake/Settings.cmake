# What a distributor may set with -DNAME=value. A library hands a setting to the one source file
# that reads it with orvel_use_settings().

set(ORVEL_BUILD_NUMBER "1" CACHE STRING "Shown after the version in the information sheet")

# Named in the credit lines of study content. A line leaves out what is empty.
set(ORVEL_FIA_RIGHTS_HOLDER "" CACHE STRING "Rights holder of the FIA study guides")
set(ORVEL_FIA_ADDRESS "" CACHE STRING "Web address of the FIA study guides' publisher")
set(ORVEL_TRANSLATION_NOTES_ADDRESS "" CACHE STRING "Web address of the translation notes' publisher")
set(ORVEL_CONTENT_DISTRIBUTOR "" CACHE STRING "Name of the platform that distributes the study content")
set(ORVEL_EWE_ADDRESS "" CACHE STRING "Web address of the EWE content source")
set(ORVEL_NOTES_PUBLISHER "" CACHE STRING "Publisher of the Open Translator's Notes")
set(ORVEL_NOTES_PUBLISHER_PT "" CACHE STRING "That publisher's name in Portuguese, if it differs")
set(ORVEL_NOTES_ADDRESS "" CACHE STRING "Web address of the Open Translator's Notes")
set(ORVEL_DICTIONARY_PUBLISHER "" CACHE STRING "Publisher of the Open Dictionary")
set(ORVEL_DICTIONARY_ADDRESS "" CACHE STRING "Web address of the Open Dictionary's publisher")
set(ORVEL_TRANSLATION_WORDS_ADDRESS "" CACHE STRING
    "Web address of the translation-words articles' publisher")
set(ORVEL_TRANSLATION_WORDS_COPYRIGHT "© 2022 Qv" CACHE STRING
    "Copyright line of translation-words articles whose catalogue entry names none")
# Packaged data. The key guards only public data; files packed under one key open under no other.
set(ORVEL_PACKAGED_DATA_FOLDER "${PROJECT_SOURCE_DIR}/assets/sensitive"
    CACHE PATH "The folder whose .enc files are compiled into the program")
set(ORVEL_ASSET_KEY_LABEL "orvel-packaged-assets-v1"
    CACHE STRING "Packaged data key: a label of 24 ASCII characters")
set(ORVEL_ASSET_KEY_SALT "8nmunc3xuexI/+kq5OcwyQ=="
    CACHE STRING "Packaged data key: 16 bytes as base64")
set(ORVEL_ASSET_KEY_BASE "+78Zb0VYIOuKzB7xKtV4esQXrcyIHxC9eA1HuJ1lTWI="
    CACHE STRING "Packaged data key: 32 bytes as base64")
set(ORVEL_ASSET_KEY_FRAGMENT "TLJW8i4KE7FyMfsqHbu5SHWYkR4EmDRi7HHPwJHPM1g="
    CACHE STRING "Packaged data key: 32 more bytes as base64")

set(ORVEL_UNLOCK_DIGESTS "" CACHE STRING
    "Comma-separated SHA-256 digests of the lower-case project names that unlock the scripture mode")
# Speech.
set(ORVEL_DICTATION_MODEL_FOLDER "/usr/share/pocketsphinx/model/en-us"
    CACHE STRING "PocketSphinx's English model; a relative path starts at the program's folder")
set(ORVEL_SHORT_LINK_HOST "" CACHE STRING "Host of the scripture short links in study content")
# Content. Without a host the catalogue is never fetched, and only its packaged snapshot is shown.
set(ORVEL_CATALOG_HOST "" CACHE STRING "Host of the content catalogue, as host or host:port")
set(ORVEL_PUBLISHER_CODES "" CACHE STRING
    "Display names of publisher and translation codes in content labels, as CODE=Name;CODE=Name")
set(ORVEL_STUDY_GUIDE_SHORT_NAME "" CACHE STRING
    "Short name of the study guides' publisher, before the titles of their content sections")
set(ORVEL_NOTES_SHORT_NAME "" CACHE STRING
    "Short name of the translator's notes' publisher, before the title of their sections")
set(ORVEL_TRANSLATION_NOTES_INITIALS "Qv" CACHE STRING
    "Initials of the translation notes' publisher, before the titles of its sections")
set(ORVEL_DICTIONARY_SHORT_NAME "" CACHE STRING
    "Short name of the dictionary's publisher, before the title of its sections")
# Cloud backup and the assistant. Without a base address and a key both stay hidden. Addresses must
# be HTTPS (plain HTTP only to this computer, for tests).
set(ORVEL_BACKUP_BASE_URL "" CACHE STRING "Address of the backup backend")
set(ORVEL_BACKUP_FUNCTIONS_URL "" CACHE STRING
    "Address of the backend's functions; by default the base address followed by functions/v1")
set(ORVEL_BACKUP_ANON_KEY "" CACHE STRING "The backend's anonymous API key")
set(ORVEL_HELPER_ADDRESS "" CACHE STRING
    "Web page of the service behind the translation helper, which the helper chat links to")
