# Three precompiled headers serve the whole project. Of the product's headers they hold only
# utils/task.h, so everyday edits never rebuild them.

set(task_header "${PROJECT_SOURCE_DIR}/src/utils/task.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${task_header}")
file(SHA256 "${task_header}" task_header_digest)

# CMake would also name the header's source by an absolute path, which no other work tree shares.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT MSVC)
    set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

function(orvel_add_precompiled_header name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;DEPENDS")
    file(CONFIGURE OUTPUT "${name}.cpp" CONTENT "")
    add_library(${name} OBJECT EXCLUDE_FROM_ALL "${PROJECT_BINARY_DIR}/${name}.cpp")
    target_link_libraries(${name} PRIVATE ${arg_DEPENDS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_precompile_headers(${name} PRIVATE ${arg_HEADERS})

    # The compiled header holds absolute paths and so differs between work trees. It stays out of
    # the cache, which knows it by what it was made from.
    set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "")
    file(CONFIGURE OUTPUT "CMakeFiles/${name}.dir/cmake_pch.hxx.pch.sum" CONTENT
         "${arg_HEADERS} ${task_header_digest} ${Qt6_VERSION} ${QCoro6_VERSION} ${nlohmann_json_VERSION} ${GTest_VERSION}\n")
endfunction()

set(core_headers
    <algorithm> <array> <chrono> <functional> <map> <memory> <optional> <span> <stdexcept>
    <unordered_map> <variant> <vector>
    <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QFuture> <QHash> <QList> <QLocale>
    <QLoggingCategory> <QMap> <QObject> <QPointer> <QRegularExpression> <QSet> <QString>
    <QStringList> <QTimer> <QUrl> <QVariant>
    <utils/task.h> <nlohmann/json.hpp>)
set(widget_headers
    <QAbstractButton> <QAbstractListModel> <QApplication> <QBoxLayout> <QKeyEvent> <QListView>
    <QPainter> <QPainterPath> <QScrollArea> <QStyledItemDelegate> <QVariantAnimation> <QWidget>)
set(ORVEL_BASE_LIBRARIES Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)

orvel_add_precompiled_header(pch_core HEADERS ${core_headers} DEPENDS ${ORVEL_BASE_LIBRARIES})
orvel_add_precompiled_header(pch_widgets HEADERS ${core_headers} ${widget_headers}
                             DEPENDS ${ORVEL_BASE_LIBRARIES} Qt6::Widgets)
if(GTest_FOUND)
    orvel_add_precompiled_header(pch_tests HEADERS ${core_headers} <gtest/gtest.h> <gmock/gmock.h> <support/printers.h>
                                 DEPENDS ${ORVEL_BASE_LIBRARIES} GTest::gmock)
    target_include_directories(pch_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    set_target_properties(pch_tests PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
