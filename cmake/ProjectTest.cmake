# project_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [QT_MAIN])
# Builds one GoogleTest program and registers each of its test cases with ctest. With QT_MAIN the
# program's main() creates a QApplication first (tests/support/qt_test_main.cpp), for tests that
# paint, use fonts, print or show widgets.
# Every test runs with the offscreen Qt platform; tests make their own temporary folders.
# The program is recorded under each of its labels (global property PROJECT_TEST_PROGRAMS_<label>),
# so that a build can make the programs of one label alone.
function(project_add_test)
  cmake_parse_arguments(T "QT_MAIN" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(T_QT_MAIN)
    add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/qt_test_main.cpp)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Widgets GTest::gtest GTest::gmock)
  else()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    BUILD_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # The discovery script writes property values unquoted, so a list would break apart: the
  # labels are joined with "-" ("designer-e2e" matches both -L designer and -L e2e).
  foreach(_label ${T_LABELS})
    set_property(GLOBAL APPEND PROPERTY PROJECT_TEST_PROGRAMS_${_label} ${T_NAME})
  endforeach()
  string(REPLACE ";" "-" _labels "${T_LABELS}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${_labels}")
endfunction()
