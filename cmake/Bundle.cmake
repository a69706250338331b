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

install(DIRECTORY "${RZ_BUNDLE_DIR}" DESTINATION "$ENV{HOME}/.vst3" USE_SOURCE_PERMISSIONS)
