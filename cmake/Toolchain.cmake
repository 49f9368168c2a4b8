if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    message(FATAL_ERROR
        "GCC 12 destroys the temporaries of co_await expressions wrongly and corrupts the heap. "
        "Use Clang: cmake --preset release")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

add_compile_options(-Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
                    -Wno-missing-field-initializers)
add_compile_definitions(QT_NO_FOREACH QT_NO_CAST_TO_ASCII QT_DISABLE_DEPRECATED_BEFORE=0x060000)
# The standard library of GCC 12 implements std::stable_sort with a function that it deprecates.
add_compile_options(-U__DEPRECATED)

if(ORVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined LINKER:--compress-debug-sections=zstd)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()
if(ORVEL_BUILD_FUZZERS)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(ORVEL_MOLD mold)
if(ORVEL_MOLD)
    add_link_options(-fuse-ld=mold LINKER:--as-needed)
endif()

# Paths are hashed relative to the checkout, so that all work trees share one cache.
find_program(ORVEL_CCACHE ccache)
if(ORVEL_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 CCACHE_PCH_EXTSUM=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        "${ORVEL_CCACHE}")
endif()
