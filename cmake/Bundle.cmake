# The plug-in bundle: RZ.vst3/Contents/x86_64-linux/RZ.so with its resources beside it.
set(RZ_BUNDLE_DIR "${CMAKE_BINARY_DIR}/RZ.vst3")
if(NOT EXISTS "${CMAKE_SOURCE_DIR}/IPlug/VST3/sdk/moduleexports.cpp")
  add_custom_target(RZ)
  return()
endif()
add_library(RZ MODULE IPlug/VST3/sdk/moduleexports.cpp)
target_link_libraries(RZ PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,rzcore>" rz_warnings)
set_target_properties(RZ PROPERTIES
  PREFIX ""
  OUTPUT_NAME "RZ"
  LIBRARY_OUTPUT_DIRECTORY "${RZ_BUNDLE_DIR}/Contents/x86_64-linux"
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
# Hosts look only for the three entry points; nothing else may leak from the module.
target_link_options(RZ PRIVATE
  "-Wl,--version-script=${CMAKE_SOURCE_DIR}/IPlug/VST3/sdk/exports.map" -Wl,--no-undefined)
set_property(TARGET RZ APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/IPlug/VST3/sdk/exports.map")

file(MAKE_DIRECTORY "${RZ_BUNDLE_DIR}/Contents/Resources")

# The factory bank, generated from the readable program table by the instrument's own bank writer.
# The generator runs with a home folder inside the build tree, so it never touches the user's files.
add_executable(rz-bankgen tools/bankgen/bankgen.cpp)
target_link_libraries(rz-bankgen PRIVATE rzcore rz_warnings)
set(RZ_FACTORY_BANK "${RZ_BUNDLE_DIR}/Contents/Resources/init.fxb")
add_custom_command(OUTPUT "${RZ_FACTORY_BANK}"
  COMMAND rz-bankgen "${CMAKE_SOURCE_DIR}/resources/programs.txt" "${RZ_FACTORY_BANK}"
          "${CMAKE_BINARY_DIR}/bankgen-home"
  DEPENDS rz-bankgen "${CMAKE_SOURCE_DIR}/resources/programs.txt"
  COMMENT "Generating the factory bank init.fxb"
  VERBATIM)
add_custom_target(rz_factory_bank DEPENDS "${RZ_FACTORY_BANK}")
add_dependencies(RZ rz_factory_bank)

include(cmake/Artwork.cmake)

# Per-user install into ~/.vst3. The destination is read when `cmake --install` runs (HOME of the
# one who installs, not of the one who configured), so it is given to the install script as code.
install(CODE "file(INSTALL DESTINATION \"\$ENV{HOME}/.vst3\" TYPE DIRECTORY
                   FILES \"${RZ_BUNDLE_DIR}\" USE_SOURCE_PERMISSIONS)")
