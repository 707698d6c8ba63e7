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
endfunction()
