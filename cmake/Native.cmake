# Native build: the portable core and its GoogleTest unit tests against the fakes.
if(OXMERE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
oxm_core_library(oxcore)

find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB OXM_FAKE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fakes/*.cpp)
file(GLOB OXM_UNIT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
add_executable(unit_tests ${OXM_UNIT_SOURCES} ${OXM_FAKE_SOURCES})
target_include_directories(unit_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(unit_tests PRIVATE oxcore GTest::gtest GTest::gmock GTest::gtest_main)
oxm_warnings(unit_tests)
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# Contract tests: the same cases run against the fake here and against Win32 under Wine.
file(GLOB OXM_CONTRACT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/contract/*.cpp)
if(OXM_CONTRACT_SOURCES)
  add_executable(contract_tests_fake ${OXM_CONTRACT_SOURCES} ${OXM_FAKE_SOURCES}
                 ${CMAKE_SOURCE_DIR}/tests/contract/fake/FakeContractEnv.cpp)
  target_include_directories(contract_tests_fake PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(contract_tests_fake PRIVATE oxcore GTest::gtest GTest::gtest_main)
  oxm_warnings(contract_tests_fake)
  gtest_discover_tests(contract_tests_fake DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX fake.)
endif()

if(OXMERE_FUZZ)
  # The fuzzers get their own copy of the core, instrumented for coverage (libFuzzer sees
  # nothing of code built without it) and optimised whatever the build type, so a short run
  # stays short in a Debug tree.
  oxm_core_library(oxcore_fuzz)
  target_compile_options(oxcore_fuzz PRIVATE -fsanitize=fuzzer-no-link -O2)
  file(GLOB OXM_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(src ${OXM_FUZZ_SOURCES})
    get_filename_component(fname ${src} NAME_WE)
    add_executable(${fname} ${src} ${OXM_FAKE_SOURCES})
    target_include_directories(${fname} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${fname} PRIVATE -fsanitize=fuzzer -O2)
    target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${fname} PRIVATE oxcore_fuzz)
    oxm_warnings(${fname})
  endforeach()
endif()
