# Build helpers shared by every module.

set_property(GLOBAL PROPERTY PELORA_NO_QT_TARGETS "")

# pelora_library(<name> [NO_QT] SOURCES ... [LIBS ...])
# A static library with src/ on its include path. NO_QT marks a module that must stay free of Qt;
# pelora_check_no_qt() fails the configuration when one links Qt, directly or through a dependency.
function(pelora_library name)
  cmake_parse_arguments(ARG "NO_QT" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(ARG_NO_QT)
    set_property(GLOBAL APPEND PROPERTY PELORA_NO_QT_TARGETS ${name})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# pelora_test(<name> SOURCES ... [LIBS ...] [GUI])
# A GoogleTest executable registered with CTest. GUI tests share a main that creates a
# QApplication on the offscreen platform.
function(pelora_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    PELORA_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    PELORA_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus"
    PELORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PELORA_TEST_BIN_DIR="${PELORA_TEST_BIN_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE pelora_test_gui_main)
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 180
    DISCOVERY_TIMEOUT 60)
endfunction()

function(_pelora_links_qt target out)
  set(found FALSE)
  get_target_property(libs ${target} LINK_LIBRARIES)
  get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
  foreach(lib IN LISTS libs ilibs)
    if(lib MATCHES "^Qt[0-9]*::" OR lib MATCHES "^PkgConfig::QRCODEGEN")
      set(found TRUE)
    elseif(TARGET ${lib} AND NOT lib MATCHES "::")
      _pelora_links_qt(${lib} sub)
      if(sub)
        set(found TRUE)
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(pelora_check_no_qt)
  get_property(targets GLOBAL PROPERTY PELORA_NO_QT_TARGETS)
  foreach(target IN LISTS targets)
    _pelora_links_qt(${target} links)
    if(links)
      message(FATAL_ERROR "${target} must not depend on Qt, but links it")
    endif()
  endforeach()
endfunction()
