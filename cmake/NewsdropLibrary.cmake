# Each library's headers are reached through an include root of its own in the
# build tree, holding one link named after the source folder ("model/feeditem.h").
# A target sees only its own root and those of the libraries it links, so an
# include that skips a floor fails to compile.
function(newsdrop_include_root target folder)
    get_filename_component(name ${folder} NAME)
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()

# One static library per source folder; the sources are globbed so parallel work
# on a folder does not fight over a file list.
function(newsdrop_folder_library name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    newsdrop_include_root(${name} ${CMAKE_CURRENT_SOURCE_DIR})
    newsdrop_header_check(${name} ${CMAKE_CURRENT_SOURCE_DIR})
    if(name MATCHES "^Newsdrop(Ui|Browser|App)$")
        newsdrop_precompile(${name} gui)
    else()
        newsdrop_precompile(${name} core)
    endif()
endfunction()

# Qt's headers are most of every translation unit's compile time, so each target
# precompiles the ones most files include. The header check builds without them,
# so a header that forgets an include still fails there.
set(newsdrop_pch_core <algorithm> <functional> <memory> <optional> <string> <vector>
    <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QObject> <QPointer> <QString> <QStringList> <QTimer> <QUrl>)
set(newsdrop_pch_gui ${newsdrop_pch_core} <QAction> <QApplication> <QIcon> <QLabel> <QMenu> <QPushButton>
    <QVBoxLayout> <QWidget>)
set(newsdrop_pch_test <QCoreApplication> <QTemporaryDir> <gtest/gtest.h>)
function(newsdrop_precompile target kind)
    if(NOT NEWSDROP_PCH)
        return()
    endif()
    set(headers ${newsdrop_pch_${kind}})
    if(kind STREQUAL "coretest")
        set(headers ${newsdrop_pch_core} ${newsdrop_pch_test})
    elseif(kind STREQUAL "guitest")
        set(headers ${newsdrop_pch_gui} ${newsdrop_pch_test})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Every header compiles on its own: one generated file per header that includes only
# it, built against the library's own include paths and without the precompiled ones.
function(newsdrop_header_check target folder)
    if(NOT NEWSDROP_HEADER_CHECK)
        return()
    endif()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${folder}/*.h)
    get_filename_component(name ${folder} NAME)
    set(sources "")
    foreach(header ${headers})
        file(RELATIVE_PATH relative ${folder} ${header})
        string(MAKE_C_IDENTIFIER ${relative} id)
        set(source ${CMAKE_BINARY_DIR}/headercheck/${target}/${id}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${name}/${relative}\"\n")
        list(APPEND sources ${source})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_library(${target}HeaderCheck OBJECT ${sources})
    set_target_properties(${target}HeaderCheck PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    target_link_libraries(${target}HeaderCheck PRIVATE ${target})
endfunction()
