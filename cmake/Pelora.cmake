# Build helpers shared by every module.

set_property(GLOBAL PROPERTY PELORA_NO_QT_TARGETS "")
set_property(GLOBAL PROPERTY PELORA_SDK_TARGETS "")

# Each module's headers are reached through a tree of their own, <build>/include-trees/<module>,
# that holds nothing but a link named after the module. A library sees the trees of itself and of
# what it links, so including a header of a module it may not use fails to compile.
function(_pelora_include_tree module source_dir out)
  set(tree ${CMAKE_BINARY_DIR}/include-trees/${module})
  file(MAKE_DIRECTORY ${tree})
  # Made again at every configuration, so a moved source tree never leaves a stale link.
  file(CREATE_LINK ${source_dir} ${tree}/${module} SYMBOLIC)
  set(${out} ${tree} PARENT_SCOPE)
endfunction()

# pelora_library(<name> [NO_QT] SOURCES ... [LIBS ...])
# A static library of the module named by its folder. NO_QT marks a module that must stay free of
# Qt; pelora_check_no_qt() fails the configuration when one links Qt, directly or through a
# dependency. A library of a module in PELORA_MODULES may link only modules listed before its own.
function(pelora_library name)
  cmake_parse_arguments(ARG "NO_QT" "" "SOURCES;LIBS" ${ARGN})
  get_filename_component(module ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  add_library(${name} STATIC ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PELORA_MODULE ${module})
  _pelora_include_tree(${module} ${CMAKE_CURRENT_SOURCE_DIR} tree)
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${tree}>)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  target_compile_options(${name} PRIVATE -Wall -Wextra -Wshadow $<$<BOOL:${PELORA_WERROR}>:-Werror>)
  list(FIND PELORA_MODULES ${module} own_rank)
  foreach(lib IN LISTS ARG_LIBS)
    if(TARGET ${lib} AND NOT lib MATCHES "::")
      get_target_property(lib_module ${lib} PELORA_MODULE)
      list(FIND PELORA_MODULES "${lib_module}" lib_rank)
      if(own_rank GREATER_EQUAL 0 AND lib_rank GREATER_EQUAL own_rank AND NOT lib_module STREQUAL module)
        message(FATAL_ERROR "${name} (module ${module}) must not use ${lib} (module ${lib_module}): "
                            "the module order is ${PELORA_MODULES}")
      endif()
    endif()
  endforeach()
  if(ARG_NO_QT)
    set_property(GLOBAL APPEND PROPERTY PELORA_NO_QT_TARGETS ${name})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  endif()
  # The libraries under src/ except the demonstration program's form the installed SDK.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/src/" AND NOT module STREQUAL "app")
    set_property(GLOBAL APPEND PROPERTY PELORA_SDK_TARGETS ${name})
  endif()
endfunction()

# Tests, benchmarks and fuzz targets may reach every module's headers.
function(pelora_see_all_headers target)
  foreach(module IN LISTS PELORA_MODULES)
    if(EXISTS ${PROJECT_SOURCE_DIR}/src/${module})
      _pelora_include_tree(${module} ${PROJECT_SOURCE_DIR}/src/${module} tree)
      target_include_directories(${target} PRIVATE ${tree})
    endif()
  endforeach()
endfunction()

# pelora_test(<name> SOURCES ... [LIBS ...] [GUI])
# A GoogleTest executable registered with CTest. GUI tests share a main that creates a
# QApplication on the offscreen platform.
function(pelora_test name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  pelora_see_all_headers(${name})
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
