# What a distributor may set with -DNAME=value. A library hands a setting to the one source file
# that reads it with orvel_use_settings().

# Named in the credit lines of study content. A line leaves out what is empty.
set(ORVEL_FIA_RIGHTS_HOLDER "" CACHE STRING "Rights holder of the FIA study guides")
set(ORVEL_EWE_ADDRESS "" CACHE STRING "Web address of the EWE content source")
set(ORVEL_NOTES_PUBLISHER "" CACHE STRING "Publisher of the Open Translator's Notes")
set(ORVEL_NOTES_PUBLISHER_PT "" CACHE STRING "That publisher's name in Portuguese, if it differs")
set(ORVEL_NOTES_ADDRESS "" CACHE STRING "Web address of the Open Translator's Notes")
set(ORVEL_DICTIONARY_PUBLISHER "" CACHE STRING "Publisher of the Open Dictionary")
