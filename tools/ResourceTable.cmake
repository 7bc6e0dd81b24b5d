# orvo_resource_table(<target> <folder>)
# Compiles the files under <folder> (relative to the project root) into a
# resource table linked into <target>: <folder>/<type>/<name>.<ext> becomes the
# resource NAME of type TYPE (docs/resources.md). Files directly in <folder>
# (such as its CMakeLists.txt) and hidden files are not resources.
#
# The program's table is the one of the library orvo_resources. An executable
# (a test) may have one table of its own, searched before the program's.

if(NOT TARGET orvo_resource_tool)
  add_executable(orvo_resource_tool ${CMAKE_CURRENT_LIST_DIR}/ResourceTable.cpp)
  # A build tool: no sanitizers or fuzzing instrumentation of the build.
  set_target_properties(orvo_resource_tool PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra" LINK_OPTIONS "")
endif()

function(orvo_resource_table target folder)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "orvo_resource_table: no target ${target}")
  endif()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "EXECUTABLE")
    set(prefix OrvoExecutableResource)
  else()
    set(prefix OrvoProgramResource)
  endif()
  set(root ${PROJECT_SOURCE_DIR}/${folder})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
  list(FILTER files INCLUDE REGEX "/")
  list(FILTER files EXCLUDE REGEX "(^|/)\\.")
  list(SORT files)
  list(TRANSFORM files PREPEND ${root}/ OUTPUT_VARIABLE paths)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND orvo_resource_tool ${out} ${prefix} ${root} ${files}
    DEPENDS orvo_resource_tool ${paths}
    COMMENT "Resource table of ${target} from ${folder}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
