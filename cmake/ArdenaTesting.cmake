# Test helpers: one CTest test per test program, peers on private loopback addresses.

# Each build tree gets its own loopback net for its test servers, so two
# trees can run their tests at once: database on .2, SMTP .4, POP3 .5,
# DNS .6, CTI server .7, printer .8.
set(ARDENA_TEST_NET "127.0.50" CACHE STRING "First three octets of the loopback net the test servers use")
set(ARDENA_TEST_DB_HOST "${ARDENA_TEST_NET}.2")
set(ARDENA_TEST_ROOT_PASSWORD "rootpw")
set(ARDENA_TEST_STATE_DIR "${CMAKE_BINARY_DIR}/test-peers")
# The 'desktop' fixture's X display, also told apart by the net: 127.0.50 -> :150.
string(REGEX REPLACE "^.*\\." "" _net_last "${ARDENA_TEST_NET}")
math(EXPR ARDENA_TEST_DISPLAY "100 + ${_net_last}")

find_package(GTest REQUIRED)
# Desktop tests read the display's key state (tests/support/DesktopKeys.cpp).
pkg_check_modules(ARDENA_TEST_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)

# Under AddressSanitizer, leaks inside system libraries are suppressed (the
# file names only libraries of the system); child programs inherit it.
set(ARDENA_TEST_SANITIZER_ENV "")
if(ARDENA_SANITIZE STREQUAL "address")
  set(ARDENA_TEST_SANITIZER_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan-system.supp:print_suppressions=0")
endif()

# ardena_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [FIXTURES ...]
#                 [ENVIRONMENT ...] [RESOURCE_LOCK ...] [TIMEOUT s] [VALGRIND])
# LABELS: 'unit' needs nothing; 'peer' needs a real server (FIXTURES names it).
# DESKTOP: runs on the Xvfb + openbox display of the 'desktop' fixture instead
# of the offscreen platform, one such test at a time. VALGRIND: the program
# runs a second time under valgrind (<name>_valgrind), where a read of freed
# memory or a definite leak fails it; not in sanitizer builds.
function(ardena_add_test name)
  cmake_parse_arguments(T "DESKTOP;VALGRIND" "TIMEOUT" "SOURCES;LIBS;LABELS;FIXTURES;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  ardena_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ARDENA_SOURCE_DIR=${CMAKE_SOURCE_DIR};ARDENA_TEST_NET=${ARDENA_TEST_NET};ARDENA_TEST_DB_HOST=${ARDENA_TEST_DB_HOST};ARDENA_TEST_ROOT_PASSWORD=${ARDENA_TEST_ROOT_PASSWORD};ARDENA_TEST_STATE_DIR=${ARDENA_TEST_STATE_DIR};ARDENA_BIN_DIR=${CMAKE_BINARY_DIR}/bin;${T_ENVIRONMENT}")
  if(ARDENA_TEST_SANITIZER_ENV)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "${ARDENA_TEST_SANITIZER_ENV}")
  endif()
  if(ARDENA_SANITIZE STREQUAL "thread")
    # QProcess starts its child with a clone that shares the test's memory, so
    # ThreadSanitizer takes it for a fork of the threaded test and would end
    # the test at its next new thread. Qt and the other system libraries are
    # not instrumented: their locks are invisible, so the allocations they hand
    # between their own threads would look like races; our code is still checked.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=die_after_fork=0 ignore_noninstrumented_modules=1")
  endif()
  if(T_DESKTOP)
    # No key left held by one test presses the next one's buttons.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/DesktopKeys.cpp)
    target_link_libraries(${name} PRIVATE PkgConfig::ARDENA_TEST_XCB Qt6::Core)
    list(APPEND T_FIXTURES desktop)
    list(APPEND T_RESOURCE_LOCK desktop)
    set_property(TEST ${name} APPEND PROPERTY LABELS desktop)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "QT_QPA_PLATFORM=xcb" "DISPLAY=:${ARDENA_TEST_DISPLAY}")
  endif()
  if(T_FIXTURES)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  if(T_RESOURCE_LOCK)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  find_program(ARDENA_VALGRIND valgrind)
  if(T_VALGRIND AND ARDENA_VALGRIND AND ARDENA_SANITIZE STREQUAL "")
    add_test(NAME ${name}_valgrind COMMAND ${ARDENA_VALGRIND} --error-exitcode=1 --leak-check=full
      --errors-for-leak-kinds=definite --suppressions=${CMAKE_SOURCE_DIR}/tests/support/valgrind-system.supp
      $<TARGET_FILE:${name}>)
    get_test_property(${name} ENVIRONMENT environment)
    set_tests_properties(${name}_valgrind PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600 ENVIRONMENT "${environment}")
  endif()
endfunction()

# ardena_glob_tests(LIBS ...): every <Name>Test.cpp in the calling folder
# becomes its own test program <area>_<Name>Test. A file named *DbTest.cpp
# needs the private MariaDB (fixture 'db'), runs alone against it and is
# labelled 'peer'. A file named *DesktopTest.cpp runs on the Xvfb + openbox
# desktop (*DbDesktopTest.cpp: both). Tests with other peers are added by hand
# with ardena_add_test.
function(ardena_glob_tests)
  cmake_parse_arguments(G "" "" "LIBS" ${ARGN})
  file(RELATIVE_PATH area ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" area "${area}")
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(base ${src} NAME_WE)
    set(desktop)
    if(base MATCHES "DesktopTest$")
      set(desktop DESKTOP)
    endif()
    if(base MATCHES "Db(Desktop)?Test$")
      ardena_add_test(${area}_${base} ${desktop} SOURCES ${src} LIBS ${G_LIBS} ardena_test_support
        LABELS peer FIXTURES db RESOURCE_LOCK db)
    elseif(desktop)
      ardena_add_test(${area}_${base} DESKTOP SOURCES ${src} LIBS ${G_LIBS})
    else()
      ardena_add_test(${area}_${base} SOURCES ${src} LIBS ${G_LIBS})
    endif()
  endforeach()
endfunction()

# ardena_glob_library(<target> [QT] LIBS ...): a static library of every .cpp
# in the calling folder (forms 'frm*.cpp' excluded unless FORMS is given).
function(ardena_glob_library target)
  cmake_parse_arguments(L "FORMS" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(keep)
  foreach(s IN LISTS srcs)
    get_filename_component(n ${s} NAME)
    if(n IN_LIST L_EXCLUDE)
      continue()
    endif()
    if(n MATCHES "^frm" AND NOT L_FORMS)
      continue()
    endif()
    if(NOT n MATCHES "^frm" AND L_FORMS)
      continue()
    endif()
    list(APPEND keep ${s})
  endforeach()
  if(NOT keep)
    return()
  endif()
  add_library(${target} STATIC ${keep})
  ardena_warnings(${target})
  target_link_libraries(${target} PUBLIC ${L_LIBS})
endfunction()

# ardena_add_fuzz(<name> SOURCES ... [LIBS ...] CORPUS <dir>)
# A libFuzzer target: one LLVMFuzzerTestOneInput that traps when a property
# of the parser breaks. With ARDENA_BUILD_FUZZ (clang) it is the fuzzer
# build/fuzz/<name>, built by the target 'fuzz'; in every other build the
# test <name>_corpus runs it once on each file of its committed corpus.
function(ardena_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  ardena_warnings(${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(ARDENA_BUILD_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz ${name})
    add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 ${F_CORPUS})
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
    add_test(NAME ${name}_corpus COMMAND ${name} ${F_CORPUS})
  endif()
  set_tests_properties(${name}_corpus PROPERTIES LABELS unit TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  if(ARDENA_TEST_SANITIZER_ENV)
    set_property(TEST ${name}_corpus APPEND PROPERTY ENVIRONMENT "${ARDENA_TEST_SANITIZER_ENV}")
  endif()
endfunction()
