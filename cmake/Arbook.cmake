# Helpers shared by every module.
#
#   arbook_library(<target> [DIRS <subdir>...] [LINK <libs>...])
#     A static library from the *.cpp files of the current folder (and of DIRS).
#   arbook_test(<target> [DIRS <subdir>...] [LINK <libs>...])
#     A GoogleTest program from the *.cpp files of the current folder, registered with CTest.
#   arbook_bench(<target> SOURCES <files>... [LINK <libs>...])

set(ARBOOK_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
# g++ 12 reports -Wrestrict inside std::string at -O2 and above where there is none (GCC PR 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ARBOOK_WARNINGS -Wno-restrict)
endif()

# Debug builds keep line tables (enough for sanitizer and crash stack traces) but not full debug
# information, which costs a sixth of their compile time.
option(ARBOOK_FULL_DEBUG_INFO "Full debug information in debug builds (locals for a debugger)" OFF)
if(NOT ARBOOK_FULL_DEBUG_INFO)
  set(CMAKE_CXX_FLAGS_DEBUG "-g1")
  set(CMAKE_C_FLAGS_DEBUG "-g1")
endif()

# The fuzz build instruments every library for libFuzzer's coverage and checks memory with ASan.
# Undefined behaviour is left to the sanitizer preset's tests: UBSan doubles this build's compile
# time, which CI pays on every change. Its compiler (clang) warns of other things than the one
# the project is checked with, so warnings do not stop it.
if(ARBOOK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ARBOOK_FUZZ needs clang (cmake --preset fuzz)")
  endif()
  set(ARBOOK_WARNINGS -Wall -Wno-missing-field-initializers)
  add_compile_options(-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address)
  add_link_options(-fsanitize=address)
endif()

if(ARBOOK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(_arbook_sources out)
  cmake_parse_arguments(A "" "" "DIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d IN LISTS A_DIRS)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

function(arbook_library target)
  cmake_parse_arguments(A "" "" "DIRS;LINK" ${ARGN})
  _arbook_sources(srcs DIRS ${A_DIRS})
  add_library(${target} ${ARBOOK_LIBRARY_KIND} ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${ARBOOK_WARNINGS})
  target_link_libraries(${target} PUBLIC ${A_LINK})
  set_property(GLOBAL APPEND PROPERTY ARBOOK_LIBRARIES ${target})
  set(deps "")
  foreach(l IN LISTS A_LINK)
    if(l MATCHES "^arbook_")
      list(APPEND deps ${l})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ARBOOK_DEPS_${target} ${deps})
endfunction()

# Every arbook library `target` needs, itself included, most dependent first.
function(arbook_closure out)
  set(result "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST result)
      continue()
    endif()
    list(APPEND result ${t})
    get_property(deps GLOBAL PROPERTY ARBOOK_DEPS_${t})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Sanitizer builds make each module a shared library: two dozen test programs then share one
# copy of the code instead of linking all of it each (gigabytes of disk and minutes of linking).
# Other builds link static archives whole.
option(ARBOOK_SHARED_MODULES "Build the modules as shared libraries" ${ARBOOK_SANITIZE})
if(ARBOOK_SHARED_MODULES)
  set(ARBOOK_LIBRARY_KIND SHARED)
else()
  set(ARBOOK_LIBRARY_KIND STATIC)
endif()

# Links the arbook libraries whole, so that their self-registering types (components, asset
# loaders) are all present in the program.
function(arbook_link_whole target)
  arbook_closure(libs ${ARGN})
  set(files "")
  foreach(l IN LISTS libs)
    list(APPEND files $<TARGET_FILE:${l}>)
  endforeach()
  if(ARBOOK_SHARED_MODULES)
    # Every module is needed at run time even when the program calls nothing of it directly.
    target_link_libraries(${target} PRIVATE -Wl,--no-as-needed ${libs})
  else()
    target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${files} -Wl,--no-whole-archive ${libs})
  endif()
endfunction()

# A program links our libraries whole and everything else as usual.
function(_arbook_link_program target)
  set(arbook_libs "")
  set(other_libs "")
  foreach(l IN LISTS ARGN)
    if(l MATCHES "^arbook_")
      list(APPEND arbook_libs ${l})
    else()
      list(APPEND other_libs ${l})
    endif()
  endforeach()
  arbook_link_whole(${target} ${arbook_libs})
  target_link_libraries(${target} PRIVATE ${other_libs})
endfunction()

function(arbook_test target)
  cmake_parse_arguments(A "" "" "DIRS;LINK" ${ARGN})
  _arbook_sources(srcs DIRS ${A_DIRS})
  add_executable(${target} ${srcs})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${target} PRIVATE ${ARBOOK_WARNINGS})
  target_compile_definitions(${target} PRIVATE
    ARBOOK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ARBOOK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  _arbook_link_program(${target} ${A_LINK} GTest::gmock GTest::gtest_main)
  # Parameterised tests are named by their instance names, without a dump of the parameter.
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "ARBOOK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(arbook_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_compile_options(${target} PRIVATE ${ARBOOK_WARNINGS})
  target_compile_definitions(${target} PRIVATE ARBOOK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  _arbook_link_program(${target} ${A_LINK} benchmark::benchmark)
endfunction()

if(ARBOOK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ARBOOK_BENCH)
  find_package(benchmark REQUIRED)
endif()
