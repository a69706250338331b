# The editor's artwork: the background and control pictures drawn at build time from the layout
# table by rz-artgen, and the font with its licence, all into the bundle's resources.

pkg_check_modules(RZ_ART_LIBS IMPORTED_TARGET cairo cairo-ft freetype2 libjpeg)
if(NOT RZ_ART_LIBS_FOUND)
  message(FATAL_ERROR "The editor's artwork is drawn with Cairo, FreeType and libjpeg, and some of them are "
                      "missing. Install them with: bash scripts/setup.sh "
                      "(Debian packages libcairo2-dev libfreetype-dev libjpeg-dev).")
endif()

set(RZ_FONT_SOURCE "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"
    CACHE FILEPATH "The Roboto Regular font file copied into the bundle")
set(RZ_FONT_LICENCE_SOURCE "/usr/share/doc/fonts-roboto-unhinted/copyright"
    CACHE FILEPATH "The font's copyright file")
set(RZ_FONT_LICENCE_TEXT "/usr/share/common-licenses/Apache-2.0" CACHE FILEPATH "The font's licence text")
foreach(file RZ_FONT_SOURCE RZ_FONT_LICENCE_SOURCE RZ_FONT_LICENCE_TEXT)
  if(NOT EXISTS "${${file}}")
    message(FATAL_ERROR "${${file}} is missing: the editor's font comes from the Debian package "
                        "fonts-roboto-unhinted. Install it with: bash scripts/setup.sh")
  endif()
endforeach()

file(GLOB RZ_ARTGEN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/artgen/*.cpp)
add_executable(rz-artgen ${RZ_ARTGEN_SOURCES} ${CMAKE_SOURCE_DIR}/sources/rz.layout.cpp)
target_include_directories(rz-artgen PRIVATE
  ${CMAKE_SOURCE_DIR}/tools/artgen ${CMAKE_SOURCE_DIR}/sources ${CMAKE_SOURCE_DIR}/IPlug ${CMAKE_SOURCE_DIR}/WDL)
target_compile_definitions(rz-artgen PRIVATE RZ_VERSION_TEXT="${PROJECT_VERSION}")
target_link_libraries(rz-artgen PRIVATE PkgConfig::RZ_ART_LIBS rz_warnings)

# Every file the generator writes, in the order of the layout's bitmap table.
set(RZ_PICTURES back.jpg knob.png knob_small.png prev.png next.png learn.png unlearn.png button_pale_off.png
    button_pale_on.png handle_v.png led.png octave_up.png sustain.png electric_piano.png clavi.png piano.png
    harmonics.png tremolo.png brass.png organ.png vibrato_off.png chorus.png strings1.png strings2.png
    ar_variable.png)
set(RZ_RESOURCES_DIR "${RZ_BUNDLE_DIR}/Contents/Resources")
set(RZ_ARTWORK_FILES)
foreach(picture ${RZ_PICTURES})
  string(REGEX REPLACE "\\.(png|jpg)$" "@2x.\\1" picture2x "${picture}")
  list(APPEND RZ_ARTWORK_FILES "${RZ_RESOURCES_DIR}/${picture}" "${RZ_RESOURCES_DIR}/${picture2x}")
endforeach()

add_custom_command(OUTPUT ${RZ_ARTWORK_FILES}
  COMMAND rz-artgen --font "${RZ_FONT_SOURCE}" --out "${RZ_RESOURCES_DIR}"
  DEPENDS rz-artgen "${RZ_FONT_SOURCE}"
  COMMENT "Drawing the editor's artwork"
  VERBATIM)
add_custom_command(OUTPUT "${RZ_RESOURCES_DIR}/Roboto-Regular.ttf" "${RZ_RESOURCES_DIR}/Roboto-COPYRIGHT.txt"
                          "${RZ_RESOURCES_DIR}/Roboto-LICENSE.txt"
  COMMAND ${CMAKE_COMMAND} -E copy "${RZ_FONT_SOURCE}" "${RZ_RESOURCES_DIR}/Roboto-Regular.ttf"
  COMMAND ${CMAKE_COMMAND} -E copy "${RZ_FONT_LICENCE_SOURCE}" "${RZ_RESOURCES_DIR}/Roboto-COPYRIGHT.txt"
  COMMAND ${CMAKE_COMMAND} -E copy "${RZ_FONT_LICENCE_TEXT}" "${RZ_RESOURCES_DIR}/Roboto-LICENSE.txt"
  DEPENDS "${RZ_FONT_SOURCE}" "${RZ_FONT_LICENCE_SOURCE}" "${RZ_FONT_LICENCE_TEXT}"
  COMMENT "Copying the editor's font and its licence"
  VERBATIM)
add_custom_target(rz_artwork DEPENDS ${RZ_ARTWORK_FILES} "${RZ_RESOURCES_DIR}/Roboto-Regular.ttf")
add_dependencies(RZ rz_artwork)

# A picture of the whole editor for the README: cmake --build build --target rz_editor_preview
add_custom_target(rz_editor_preview
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_SOURCE_DIR}/docs"
  COMMAND rz-artgen --font "${RZ_FONT_SOURCE}" --preview "${CMAKE_SOURCE_DIR}/docs/editor-preview.png"
          --resources "${RZ_RESOURCES_DIR}" --program 00 "Stage Tines"
  DEPENDS rz_artwork
  COMMENT "Writing docs/editor-preview.png"
  VERBATIM)
