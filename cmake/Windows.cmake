# Cross (or Windows) build: the program, the Win32 layer and its tests under Wine.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN)
if(MSVC)
  add_compile_options(/utf-8 /permissive-)
endif()
if(MINGW)
  # The program is meant to be tiny: GCC 12's -Oz trims what -Os leaves.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
    set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG")
    set(CMAKE_C_FLAGS_MINSIZEREL "-Oz -DNDEBUG")
  endif()
  # No run-time type information: the type names and descriptors of every class with virtual
  # functions took about 10 KiB; the component layer says what a component is itself
  # (ui::ComponentCast), and the exceptions the program throws keep theirs.
  add_compile_options(-municode -ffunction-sections -fdata-sections $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
  # Static C++ runtime: one file, no MinGW DLLs beside it, in a cross build as on Windows.
  add_link_options(-municode -Wl,--gc-sections -static)
endif()

# Link-time optimisation of Oxmere.exe: the optimiser sees the whole program at once, so the
# helpers that each source file kept a private copy of (string and container code cloned per
# file) are made once, and what inlining leaves unused goes (what it saves: docs/benchmarks.md,
# "Exe size").
# The libraries are built fat (machine code and the optimiser's form side by side): the
# program links from the optimiser's form, every other program (the tests, bench/) from the
# machine code as before (-fno-lto, or the linker plugin would optimise them too, slowly). One
# partition: GCC 12 for this target fails with an internal error when it splits the program
# into several. The map then names the program's code as one unit; OXMERE_LTO=OFF gives the
# map by source file.
option(OXMERE_LTO "Link-time optimisation of the MinGW MinSizeRel program" ON)
set(OXM_LTO_CONFIG "$<AND:$<BOOL:${OXMERE_LTO}>,$<BOOL:${MINGW}>,$<CXX_COMPILER_ID:GNU>,$<CONFIG:MinSizeRel>>")
add_link_options("$<${OXM_LTO_CONFIG}:-fno-lto>")
function(oxm_lto_library target)
  target_compile_options(${target} PRIVATE "$<${OXM_LTO_CONFIG}:$<$<COMPILE_LANGUAGE:CXX>:-flto;-ffat-lto-objects>>")
endfunction()
function(oxm_lto_program target)
  target_compile_options(${target} PRIVATE "$<${OXM_LTO_CONFIG}:$<$<COMPILE_LANGUAGE:CXX>:-flto>>")
  target_link_options(${target} PRIVATE "$<${OXM_LTO_CONFIG}:-flto;-flto-partition=one>")
endfunction()
include(${CMAKE_SOURCE_DIR}/cmake/Reproducible.cmake)
enable_language(RC)

oxm_core_library(oxcore)
oxm_lto_library(oxcore)

file(GLOB_RECURSE OXM_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*/win32/*.cpp)
add_library(oxwin32 STATIC ${OXM_WIN32_SOURCES})
target_link_libraries(oxwin32 PUBLIC oxcore comctl32 shell32 gdi32 user32 advapi32 uxtheme)
oxm_warnings(oxwin32)
oxm_lto_library(oxwin32)

# The program's replacements for parts of the C++ runtime (src/win32/RuntimeErrors.cpp). An
# object on each link line, not an archive member, so that it is always the one taken, in the
# program and in every test program alike.
add_library(oxruntime OBJECT ${CMAKE_SOURCE_DIR}/src/win32/RuntimeErrors.cpp)
oxm_warnings(oxruntime)
oxm_lto_library(oxruntime)
function(oxm_windows_program target)
  target_link_libraries(${target} PRIVATE oxruntime)
  oxm_warnings(${target})
endfunction()

set(OXM_RC)
if(EXISTS ${CMAKE_SOURCE_DIR}/res/Oxmere.rc)
  set(OXM_RC ${CMAKE_SOURCE_DIR}/res/Oxmere.rc)
  set_source_files_properties(${OXM_RC} PROPERTIES OBJECT_DEPENDS
    "${CMAKE_SOURCE_DIR}/res/Oxmere.manifest;${CMAKE_SOURCE_DIR}/res/CommonControls.manifest;${CMAKE_SOURCE_DIR}/res/Oxmere.ico;${CMAKE_BINARY_DIR}/generated/Version.h")
endif()
add_executable(Oxmere WIN32 ${CMAKE_SOURCE_DIR}/src/main.cpp ${OXM_RC})
target_link_libraries(Oxmere PRIVATE oxwin32)
oxm_windows_program(Oxmere)
oxm_lto_program(Oxmere)
if(MINGW)
  # The map says what each part of the runtime and of the program adds to the file
  # (scripts/size-check.sh reads it).
  target_link_options(Oxmere PRIVATE -s -Wl,-Map=${CMAKE_BINARY_DIR}/Oxmere.map)
endif()

# GoogleTest built from the distribution's sources for MinGW.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's port header for this toolchain (tests/gtest-port), ahead of its own.
  foreach(t gtest gtest_main gmock gmock_main)
    target_include_directories(${t} BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/tests/gtest-port)
  endforeach()
else()
  find_package(GTest QUIET)
endif()
if(NOT TARGET GTest::gtest)
  message(STATUS "GoogleTest not found: building Oxmere.exe without its tests")
  return()
endif()
include(GoogleTest)

file(GLOB OXM_W32TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*.cpp)
if(OXM_W32TEST_SOURCES)
  add_executable(win32_tests ${OXM_W32TEST_SOURCES} ${OXM_RC})
  target_include_directories(win32_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(win32_tests PRIVATE oxwin32 GTest::gtest GTest::gmock)
  oxm_windows_program(win32_tests)
  gtest_discover_tests(win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
endif()

file(GLOB OXM_CONTRACT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/contract/*.cpp)
if(OXM_CONTRACT_SOURCES)
  add_executable(contract_tests_win32 ${OXM_CONTRACT_SOURCES}
                 ${CMAKE_SOURCE_DIR}/tests/contract/win32/Win32ContractEnv.cpp)
  target_include_directories(contract_tests_win32 PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(contract_tests_win32 PRIVATE oxwin32 GTest::gtest GTest::gtest_main)
  oxm_windows_program(contract_tests_win32)
  gtest_discover_tests(contract_tests_win32 DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       TEST_PREFIX win32. PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
endif()

file(GLOB OXM_E2E_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
if(OXM_E2E_SOURCES)
  add_executable(e2e_tests ${OXM_E2E_SOURCES})
  target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(e2e_tests PRIVATE GTest::gtest GTest::gtest_main user32 shell32 advapi32)
  oxm_windows_program(e2e_tests)
  target_compile_definitions(e2e_tests PRIVATE OXMERE_EXE_NAME=L"Oxmere.exe")
  add_dependencies(e2e_tests Oxmere)
  gtest_discover_tests(e2e_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER -ReleaseArchive.*
                       PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
  include(${CMAKE_SOURCE_DIR}/cmake/ReleaseTests.cmake)
endif()

option(OXMERE_BENCH "Build the benchmark and fault-drill programs in bench/" OFF)
if(OXMERE_BENCH)
  include(${CMAKE_SOURCE_DIR}/bench/bench.cmake)
endif()
