# Helpers shared by every folder.
#
# wendaro_library(<target> [DEPS <targets>...] [QT <components>...])
#   A static library of every .cpp in the calling folder. The repository root is
#   the include root ("platform/core/String.h", "net/Client.h"). QT links Qt
#   components privately; only platform libraries may use it.
#   DEPS are linked publicly (the library's headers use them), PRIVATE_DEPS
#   privately (only its sources do). The library's folder and its links are
#   recorded for wendaro_check_layers(). NO_INCLUDE names library folders
#   whose headers the library's own files must not include even where its
#   links reach them (a store that links the network layer still includes no
#   window code of platform/ui).
function(wendaro_library target)
  cmake_parse_arguments(W "" "" "DEPS;PRIVATE_DEPS;QT;SOURCES;NO_INCLUDE" ${ARGN})
  if(W_SOURCES)
    set(srcs ${W_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(W_DEPS)
    target_link_libraries(${target} PUBLIC ${W_DEPS})
  endif()
  if(W_PRIVATE_DEPS)
    target_link_libraries(${target} PRIVATE ${W_PRIVATE_DEPS})
  endif()
  foreach(qt ${W_QT})
    target_link_libraries(${target} PRIVATE Qt6::${qt})
  endforeach()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY WENDARO_LIBRARIES ${target})
  set_property(GLOBAL PROPERTY WENDARO_FOLDER_${target} ${folder})
  set_property(GLOBAL PROPERTY WENDARO_LINKS_${target} ${W_DEPS} ${W_PRIVATE_DEPS})
  set_property(GLOBAL PROPERTY WENDARO_NO_INCLUDE_${target} ${W_NO_INCLUDE})
endfunction()

# The folders whose headers a library may include: its own and those of every
# library it links, directly or through them.
function(_wendaro_reachable target out)
  set(seen ${target})
  set(queue ${target})
  set(folders "")
  while(queue)
    list(POP_FRONT queue lib)
    get_property(folder GLOBAL PROPERTY WENDARO_FOLDER_${lib})
    list(APPEND folders ${folder})
    get_property(links GLOBAL PROPERTY WENDARO_LINKS_${lib})
    foreach(link ${links})
      get_property(known GLOBAL PROPERTY WENDARO_FOLDER_${link} SET)
      if(known AND NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# wendaro_check_layers()
#   Called once, after every library is defined. Each library's build first
#   checks that its folder's sources and headers include only headers of the
#   folders it may reach (cmake/CheckIncludes.cmake), so an include that climbs
#   a layer, or reaches into a service the library does not link, fails the
#   build with the file and line.
function(wendaro_check_layers)
  get_property(libs GLOBAL PROPERTY WENDARO_LIBRARIES)
  set(all_folders "")
  foreach(lib ${libs})
    get_property(folder GLOBAL PROPERTY WENDARO_FOLDER_${lib})
    list(APPEND all_folders ${folder})
  endforeach()
  foreach(lib ${libs})
    get_property(folder GLOBAL PROPERTY WENDARO_FOLDER_${lib})
    _wendaro_reachable(${lib} allowed)
    get_property(barred GLOBAL PROPERTY WENDARO_NO_INCLUDE_${lib})
    if(barred)
      list(REMOVE_ITEM allowed ${barred})
    endif()
    file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    set(config ${CMAKE_BINARY_DIR}/layers/${lib}.cmake)
    file(WRITE ${config}.in "set(LIBRARY \"${lib}\")\nset(FOLDER \"${folder}\")\nset(ALL_FOLDERS \"${all_folders}\")\nset(ALLOWED \"${allowed}\")\n")
    configure_file(${config}.in ${config} COPYONLY)
    set(stamp ${CMAKE_BINARY_DIR}/layers/${lib}.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DCONFIG=${config} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
      DEPENDS ${files} ${config} ${CMAKE_SOURCE_DIR}/cmake/CheckIncludes.cmake
      COMMENT "Checking the includes of ${folder}/ against its layer"
      VERBATIM)
    add_custom_target(layers_${lib} DEPENDS ${stamp})
    add_dependencies(${lib} layers_${lib})
  endforeach()
endfunction()

# wendaro_test(<name> [DEPS <targets>...] [MAIN core|gui] [SOURCES ...])
#   One GoogleTest program of every .cpp in the calling folder, registered with
#   CTest test by test. Runs headless (QT_QPA_PLATFORM=offscreen).
function(wendaro_test name)
  cmake_parse_arguments(W "" "TIMEOUT;MAIN" "DEPS;SOURCES" ${ARGN})
  if(NOT W_MAIN)
    set(W_MAIN core)
  endif()
  if(W_SOURCES)
    set(srcs ${W_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(target test_${name})
  add_executable(${target} ${srcs})
  target_link_libraries(${target} PRIVATE ${W_DEPS} wendaro_test_main_${W_MAIN} wendaro_test_support wendaro_resources GTest::gtest GTest::gmock)
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 120)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    # One environment entry only: a list here would shift the properties
    # after it. The tests find the source tree through the path compiled
    # into the test support (WENDARO_SOURCE_DIR overrides it).
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT ${W_TIMEOUT}
               LABELS ${name})
endfunction()

# wendaro_fuzz(<name> [DEPS <targets>...] [SOURCES ...])
#   A libFuzzer program fuzz_<name> of the calling folder's <Name>Fuzz.cpp
#   (or SOURCES), built only with -DWENDARO_FUZZ=ON (clang, with
#   AddressSanitizer and UndefinedBehaviorSanitizer); scripts/fuzz runs each
#   for a few seconds with the seeds in tests/fuzz/corpus/<name>/.
function(wendaro_fuzz name)
  cmake_parse_arguments(W "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT W_SOURCES)
    string(SUBSTRING ${name} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${name} 1 -1 rest)
    set(W_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${first}${rest}Fuzz.cpp)
  endif()
  add_executable(fuzz_${name} ${W_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${W_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(wendaro_fuzzers fuzz_${name})
endfunction()
