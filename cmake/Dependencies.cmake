find_package(Qt6 6.4 REQUIRED COMPONENTS Concurrent Core DBus Gui Multimedia Network Qml Svg Test
                                          Widgets)
# Qt Test defines absolute paths that we do not use and that would defeat the compiler cache.
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
find_package(QCoro6 REQUIRED COMPONENTS Coro Core)
find_package(Qt6Keychain REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
# Where a line may break between words of Lao, Khmer or Myanmar, which Qt leaves whole.
find_package(ICU REQUIRED COMPONENTS uc)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The application allocates with mimalloc. Start-up decodes tens of thousands of stored records on
# several threads at once, and the C library's heap for each thread grows a page at a time, each
# step a call that holds the whole address space, so the threads would take turns. The sanitizers
# bring allocators of their own.
if(NOT ORVEL_SANITIZE)
    find_package(mimalloc 2 REQUIRED)
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(Espeak REQUIRED IMPORTED_TARGET espeak-ng)
pkg_check_modules(Mpv REQUIRED IMPORTED_TARGET mpv)
pkg_check_modules(Zip REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(QrEncode REQUIRED IMPORTED_TARGET libqrencode)
pkg_check_modules(PocketSphinx IMPORTED_TARGET pocketsphinx sphinxbase)
if(PocketSphinx_FOUND)
    # Debian's pkg-config file names an include folder that the package does not have.
    foreach(folder IN LISTS PocketSphinx_INCLUDE_DIRS)
        if(EXISTS "${folder}")
            list(APPEND sphinx_include_folders "${folder}")
        endif()
    endforeach()
    set_target_properties(PkgConfig::PocketSphinx PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${sphinx_include_folders}")
endif()

if(ORVEL_BUILD_TESTS)
    find_package(GTest REQUIRED)
else()
    find_package(GTest QUIET)
endif()

set(ORVEL_NODE_MODULES "${PROJECT_SOURCE_DIR}/node_modules" CACHE PATH
    "Where npm has installed the icon packages and the typesetter")
