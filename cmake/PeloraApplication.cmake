# pelora_add_application(TARGET <name> [SOURCES ...] ASSETS <dir> [ICONS ...] [MEDIA ...]
#                        [DESTINATION <dir>])
#
# Creates the executable <name> linked with Pelora::Pelora and lays out its assets beside it, in
# the build folder and on install, the way the runtime looks for them:
#   <exe dir>/assets/pelora   the runtime's own styles, themes and icons
#   <exe dir>/assets/app      <dir> as it is: "styles" (required), "icons" and "media" (optional)
# ICONS and MEDIA name more files, or folders whose contents are taken, for assets/app/icons and
# assets/app/media. Unnamed arguments count as SOURCES. DESTINATION is the install folder of the
# executable, "bin" by default; the assets go beside it there too.

function(pelora_add_application)
  cmake_parse_arguments(ARG "" "TARGET;ASSETS;DESTINATION" "SOURCES;ICONS;MEDIA" ${ARGN})
  if(NOT ARG_TARGET)
    message(FATAL_ERROR "pelora_add_application: TARGET <name> is required")
  endif()
  if(NOT ARG_ASSETS)
    message(FATAL_ERROR "pelora_add_application(${ARG_TARGET}): ASSETS <dir> is required")
  endif()
  get_filename_component(assets ${ARG_ASSETS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY ${assets}/styles)
    message(FATAL_ERROR "pelora_add_application(${ARG_TARGET}): ${assets} has no \"styles\" folder; "
                        "the application's style files belong there")
  endif()
  if(NOT ARG_DESTINATION)
    set(ARG_DESTINATION bin)
  endif()

  add_executable(${ARG_TARGET} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${ARG_TARGET} PRIVATE Pelora::Pelora)

  # Extra icons and media: files are copied as they are, folders by their contents.
  set(out $<TARGET_FILE_DIR:${ARG_TARGET}>/assets)
  set(copy_commands)
  set(install_files)
  foreach(kind IN ITEMS ICONS MEDIA)
    string(TOLOWER ${kind} folder)
    foreach(item IN LISTS ARG_${kind})
      get_filename_component(item ${item} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      if(IS_DIRECTORY ${item})
        list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${item} ${out}/app/${folder})
        install(DIRECTORY ${item}/ DESTINATION ${ARG_DESTINATION}/assets/app/${folder})
      elseif(EXISTS ${item})
        list(APPEND copy_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/app/${folder}
                                  COMMAND ${CMAKE_COMMAND} -E copy ${item} ${out}/app/${folder}/)
        install(FILES ${item} DESTINATION ${ARG_DESTINATION}/assets/app/${folder})
      else()
        message(FATAL_ERROR "pelora_add_application(${ARG_TARGET}): ${kind} entry ${item} does not exist")
      endif()
    endforeach()
  endforeach()

  # The build folder gets fresh copies on every build, so edited style files show at the next run
  # and removed ones do not linger.
  add_custom_target(${ARG_TARGET}_assets ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PELORA_RUNTIME_ASSETS_DIR} ${out}/pelora
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${assets} ${out}/app
    ${copy_commands}
    COMMENT "Laying out the assets of ${ARG_TARGET}"
    VERBATIM)
  add_dependencies(${ARG_TARGET} ${ARG_TARGET}_assets)

  install(TARGETS ${ARG_TARGET} RUNTIME DESTINATION ${ARG_DESTINATION})
  install(DIRECTORY ${PELORA_RUNTIME_ASSETS_DIR}/ DESTINATION ${ARG_DESTINATION}/assets/pelora)
  install(DIRECTORY ${assets}/ DESTINATION ${ARG_DESTINATION}/assets/app)
endfunction()
