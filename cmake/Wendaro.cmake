# Helpers shared by every folder.
#
# wendaro_library(<target> [DEPS <targets>...] [QT <components>...])
#   A static library of every .cpp in the calling folder. The repository root is
#   the include root ("platform/core/String.h", "net/Client.h"). QT links Qt
#   components privately; only platform libraries may use it.
function(wendaro_library target)
  cmake_parse_arguments(W "" "" "DEPS;QT;SOURCES" ${ARGN})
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
  foreach(qt ${W_QT})
    target_link_libraries(${target} PRIVATE Qt6::${qt})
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
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WENDARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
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
