# Helpers shared by every module.
#
#   arbook_library(<target> [DIRS <subdir>...] [LINK <libs>...])
#     A static library from the *.cpp files of the current folder (and of DIRS).
#   arbook_test(<target> [DIRS <subdir>...] [LINK <libs>...])
#     A GoogleTest program from the *.cpp files of the current folder, registered with CTest.
#   arbook_bench(<target> SOURCES <files>... [LINK <libs>...])

set(ARBOOK_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)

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
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${ARBOOK_WARNINGS})
  target_link_libraries(${target} PUBLIC ${A_LINK})
  set_property(GLOBAL APPEND PROPERTY ARBOOK_LIBRARIES ${target})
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
  target_link_libraries(${target} PRIVATE ${A_LINK} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ARBOOK_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

function(arbook_bench target)
  cmake_parse_arguments(A "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_compile_options(${target} PRIVATE ${ARBOOK_WARNINGS})
  target_compile_definitions(${target} PRIVATE ARBOOK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${A_LINK} benchmark::benchmark)
endfunction()

if(ARBOOK_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ARBOOK_BENCH)
  find_package(benchmark REQUIRED)
endif()
