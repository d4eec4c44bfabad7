# One QtTest program run by CTest, for either program:
#   add_qt_test(<name> SOURCES <files...> LINK <libraries...> [WRAPPER <script>])
# Windows in tests use the offscreen platform. A wrapper script, when given, runs the test
# (for a private D-Bus session, say).
function(add_qt_test name)
  cmake_parse_arguments(T "" "WRAPPER" "SOURCES;LINK" ${ARGN})
  qt_add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LINK} Qt6::Test)
  if(T_WRAPPER)
    add_test(NAME ${name} COMMAND bash ${T_WRAPPER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
