# gradix_add_test(NAME SOURCES... LIBS...): one QtTest executable registered with
# ctest, run headless (offscreen platform) with the test-data folder at hand.
function(gradix_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE
    GRADIX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    GRADIX_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
    GRADIX_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;GRADIX_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# Every tests/<group>/test_*.cpp becomes one test executable named <group>_<file>.
function(gradix_add_tests_in dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/test_*.cpp)
  foreach(src ${sources})
    get_filename_component(stem ${src} NAME_WE)
    gradix_add_test(${dir}_${stem} SOURCES ${src} LIBS ${T_LIBS})
  endforeach()
endfunction()

# gradix_moc_follows_sources(TARGET SOURCES...): a globbed target whose file list changes
# (a header added by a merge) must have moc run again; Ninja's autogen step only watches
# the files it already knew. A list file that changes with the sources makes it rerun.
function(gradix_moc_follows_sources target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" content "${ARGN}")
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${list_file})
endfunction()
