cmake_minimum_required(VERSION 3.25)
# Run by the build (cmake -P) for one library: every #include "folder/..."
# in the library's folder must name a header of a folder the library may
# reach through its links (CONFIG gives LIBRARY, FOLDER, ALL_FOLDERS,
# ALLOWED and TOOL_HEADERS). Includes of anything that is not one of the
# program's library folders (generated headers) are not checked.
#
# Outside platform/, an #include <...> must name a header of the C++
# standard library or one of TOOL_HEADERS: the system's and Qt's interfaces
# are reached through the platform layer only.
include(${CONFIG})

# The C++ standard library's headers (C++23), with the C library's in their
# <cname> form; <name.h> forms of the C headers are system headers here.
set(STANDARD_HEADERS
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
  condition_variable coroutine deque exception execution expected filesystem flat_map flat_set format
  forward_list fstream functional future generator initializer_list iomanip ios iosfwd iostream istream
  iterator latch limits list locale map mdspan memory memory_resource mutex new numbers numeric optional
  ostream print queue random ranges ratio regex scoped_allocator semaphore set shared_mutex
  source_location span spanstream sstream stack stacktrace stdexcept stdfloat stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
  cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)

set(check_system TRUE)
if(FOLDER MATCHES "^platform(/|$)")
  set(check_system FALSE)
endif()

file(GLOB files ${SOURCE_DIR}/${FOLDER}/*.h ${SOURCE_DIR}/${FOLDER}/*.cpp ${SOURCE_DIR}/${FOLDER}/*.l
     ${SOURCE_DIR}/${FOLDER}/*.y)
set(errors "")
set(system_errors "")
foreach(file ${files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if(check_system AND NOT header IN_LIST STANDARD_HEADERS AND NOT header IN_LIST TOOL_HEADERS)
        string(APPEND system_errors "  ${rel}: #include <${header}>\n")
      endif()
      continue()
    endif()
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    # The library folder the header lies in: the longest folder that is a
    # prefix of its path.
    set(owner "")
    foreach(folder ${ALL_FOLDERS})
      string(LENGTH "${folder}/" n)
      string(SUBSTRING "${header}" 0 ${n} head)
      if(head STREQUAL "${folder}/")
        string(LENGTH "${owner}" m)
        string(LENGTH "${folder}" k)
        if(k GREATER m)
          set(owner ${folder})
        endif()
      endif()
    endforeach()
    if(owner AND NOT owner IN_LIST ALLOWED)
      string(APPEND errors "  ${rel}: #include \"${header}\" (${owner}/ is not below ${FOLDER}/)\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "${LIBRARY} includes headers of libraries it does not link:\n${errors}"
                      "Move the code to the right layer, or reach it through the table of services (shell/Services.h).")
endif()
if(system_errors)
  message(FATAL_ERROR "${LIBRARY} includes system headers outside platform/:\n${system_errors}"
                      "Reach the system through a function of the platform layer (platform/core for files and processes).")
endif()
file(WRITE ${STAMP} "")
