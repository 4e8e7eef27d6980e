# The installed SDK: the application-facing headers, the static libraries and a CMake package
# (find_package(Pelora)) with the target Pelora::Pelora and pelora_add_application().

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Only what an application calls: the runtime's entry and configuration, the model with its
# records, the update checker and the standard chrome, the icon lookup. The view's and the
# engine's internals stay out; the headers listed here must include nothing else of the tree.
set(PELORA_PUBLIC_HEADERS
  runtime/config.h
  model/app.h
  model/field_map.h
  model/patch.h
  model/render_node.h
  model/service_types.h
  layers/engine.h
  layers/shared_style.h
  layers/style.h
  layers/syntax.h
  layers/theme.h
  layers/tree.h
  updates/checker.h
  updates/dialog.h
  updates/update_types.h
  chrome/window_chrome.h
  chrome/window_tabs.h
  svg/icon_files.h)

set(PELORA_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/pelora)
set(PELORA_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Pelora)
# The runtime's own styles, themes and icons, copied beside every application built on the SDK.
set(PELORA_INSTALL_RUNTIME_ASSETS ${CMAKE_INSTALL_DATADIR}/pelora/assets)

foreach(header IN LISTS PELORA_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/src/${header} DESTINATION ${PELORA_INSTALL_INCLUDEDIR}/${folder})
endforeach()

# One target that brings everything an application needs.
add_library(pelora_sdk INTERFACE)
target_link_libraries(pelora_sdk INTERFACE runtime)
# The headers use C++20, so an application gets it without asking.
target_compile_features(pelora_sdk INTERFACE cxx_std_20)
set_target_properties(pelora_sdk PROPERTIES EXPORT_NAME Pelora)
# The same name inside this build as in an installed package.
add_library(Pelora::Pelora ALIAS pelora_sdk)

get_property(sdk_targets GLOBAL PROPERTY PELORA_SDK_TARGETS)
# Installed beside other libraries, names like libmodel.a would say nothing and could collide.
foreach(target IN LISTS sdk_targets)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME pelora_${target})
endforeach()
install(TARGETS ${sdk_targets} pelora_sdk EXPORT PeloraTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${PELORA_INSTALL_INCLUDEDIR})
install(EXPORT PeloraTargets NAMESPACE Pelora:: DESTINATION ${PELORA_INSTALL_CMAKEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/pelora/ DESTINATION ${PELORA_INSTALL_RUNTIME_ASSETS})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PeloraConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/PeloraConfig.cmake
  INSTALL_DESTINATION ${PELORA_INSTALL_CMAKEDIR}
  PATH_VARS PELORA_INSTALL_RUNTIME_ASSETS PELORA_INSTALL_INCLUDEDIR)
# Within a major version the interface only grows; another major version is refused.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/PeloraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/PeloraConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/PeloraConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/PeloraApplication.cmake
  DESTINATION ${PELORA_INSTALL_CMAKEDIR})
