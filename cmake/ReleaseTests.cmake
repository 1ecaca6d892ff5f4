# The release as users get it: the version resource read back from Oxmere.exe, and the archive
# and manifests that scripts/package.py writes, unpacked and started under Wine.
target_include_directories(e2e_tests PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(e2e_tests PRIVATE version)
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME release_archive
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_release.py
                   --build ${CMAKE_BINARY_DIR} --source ${CMAKE_SOURCE_DIR})
  set_tests_properties(release_archive PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
endif()
