# Benchmark and fault-drill programs: built only with -DOXMERE_BENCH=ON (scripts/bench.sh).
#   OxmFloor.exe    the floor: one hidden window, one tray icon, a message loop
#   OxmTargets.exe  other programs' windows: N top-level windows, pumping or hung on request
#   oxm_bench.exe   the measuring side; links the engine to call it in-process
add_executable(OxmFloor WIN32 ${CMAKE_SOURCE_DIR}/bench/Floor.cpp)
target_link_libraries(OxmFloor PRIVATE shell32 user32)
target_link_options(OxmFloor PRIVATE -s)

add_executable(OxmTargets WIN32 ${CMAKE_SOURCE_DIR}/bench/Targets.cpp)
target_link_libraries(OxmTargets PRIVATE user32 shell32)

add_executable(oxm_bench ${CMAKE_SOURCE_DIR}/bench/BenchMain.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/Harness.cpp)
target_include_directories(oxm_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(oxm_bench PRIVATE oxwin32 user32 shell32 advapi32)
target_compile_definitions(oxm_bench PRIVATE OXMERE_EXE_NAME=L"Oxmere.exe")
add_dependencies(oxm_bench Oxmere OxmFloor OxmTargets)
