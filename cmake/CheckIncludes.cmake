cmake_minimum_required(VERSION 3.25)
# Run by the build (cmake -P) for one library: every #include "folder/..."
# in the library's folder must name a header of a folder the library may
# reach through its links (CONFIG gives LIBRARY, FOLDER, ALL_FOLDERS and
# ALLOWED). Includes of anything that is not one of the program's library
# folders (the standard library, generated headers) are not checked.
include(${CONFIG})
file(GLOB files ${SOURCE_DIR}/${FOLDER}/*.h ${SOURCE_DIR}/${FOLDER}/*.cpp)
set(errors "")
foreach(file ${files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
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
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
      string(APPEND errors "  ${rel}: #include \"${header}\" (${owner}/ is not below ${FOLDER}/)\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "${LIBRARY} includes headers of libraries it does not link:\n${errors}"
                      "Move the code to the right layer, or reach it through the table of services (shell/Services.h).")
endif()
file(WRITE ${STAMP} "")
