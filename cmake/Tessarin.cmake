# Shared settings for every target of the project.

# tessarin_library(<name> SOURCES ... DEPS ...)
#   One library per source folder; the folder's parent (src/) is the include root,
#   so code includes "platform/db/Connection.h", "common/Messages.h", ...
function(tessarin_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  tessarin_strict(${name})
endfunction()

function(tessarin_strict target)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_USE_QSTRINGBUILDER
    QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH QT_DISABLE_DEPRECATED_BEFORE=0x060000)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON)
endfunction()

include(GoogleTest)

# tessarin_test(<folder-name> SOURCES ... DEPS ...)
#   One test executable per folder; each of its tests is registered with CTest
#   as <folder-name>.<Suite>.<Test>, so that ctest -j spreads them over the
#   cores. The list is read from the executable when ctest runs, not at build
#   time.
function(tessarin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessarin_testmain GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    TESSARIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TESSARIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  tessarin_strict(${name})
  # tests that open System.brx need it built first
  if(TARGET system_db)
    add_dependencies(${name} system_db)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX ${name}.
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
