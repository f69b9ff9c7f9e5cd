# vtc_add_library(<name> SOURCES ... DEPS ...): one static library per source folder,
# reachable as Vtc::<name>.
function(vtc_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(vtc_${name} STATIC ${ARG_SOURCES})
  add_library(Vtc::${name} ALIAS vtc_${name})
  target_include_directories(vtc_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(vtc_${name} PUBLIC ${ARG_DEPS})
endfunction()

# vtc_add_test(<name> SOURCES ... DEPS ...): one QtTest program, run headless by CTest.
function(vtc_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    VTC_APP_DIR="${VTC_APP_DIR}" VTC_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endfunction()
