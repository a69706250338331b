# The oscillator banks' wave sets, generated at build time as exact literals by their construction,
# which the tests also link to check the instrument's table against it.
add_library(rz_waveset_construction STATIC ${CMAKE_SOURCE_DIR}/cmake/wavesetgen/wavesetconstruction.cpp)
target_include_directories(rz_waveset_construction PUBLIC ${CMAKE_SOURCE_DIR}/cmake/wavesetgen)
target_link_libraries(rz_waveset_construction PRIVATE rz_warnings)

add_executable(rz-wavesetgen ${CMAKE_SOURCE_DIR}/cmake/wavesetgen/wavesetgen.cpp)
target_link_libraries(rz-wavesetgen PRIVATE rz_waveset_construction rz_warnings)

set(RZ_WAVESETS_SOURCE "${CMAKE_BINARY_DIR}/generated/wavesets.cpp")
add_custom_command(OUTPUT "${RZ_WAVESETS_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/generated"
  COMMAND rz-wavesetgen "${RZ_WAVESETS_SOURCE}"
  DEPENDS rz-wavesetgen
  COMMENT "Generating the wave sets"
  VERBATIM)
target_sources(rzcore PRIVATE "${RZ_WAVESETS_SOURCE}")
