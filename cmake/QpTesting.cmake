# qp_add_test(NAME SOURCES file... LIBS lib... [PLATFORM qpa-platform])
# One GoogleTest executable; its main (test_support) brings up a headless QApplication,
# on the Qt platform given (offscreen unless said otherwise).
function(qp_add_test name)
  cmake_parse_arguments(ARG "" "PLATFORM" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_PLATFORM)
    set(ARG_PLATFORM offscreen)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} qp_test_support GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=${ARG_PLATFORM}" TIMEOUT 300)
endfunction()
