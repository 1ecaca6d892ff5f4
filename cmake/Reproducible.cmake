# A reproducible Oxmere.exe: two builds of one commit, in any folders and at any time, give the
# same bytes, so anyone can check that a published program came from this source.
#   - no build paths: source and build folders are mapped away in everything the compiler
#     writes (__FILE__, debug information, even though the program is stripped);
#   - no link time: the PE header's TimeDateStamp stays 0;
#   - a fixed time for anything that embeds one: the build scripts export SOURCE_DATE_EPOCH
#     (the commit's time), which GCC uses for __DATE__ and __TIME__.
# windres writes no time into the resources, and stripping with -s is deterministic.
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
  add_link_options(-Wl,--no-insert-timestamp)
endif()
