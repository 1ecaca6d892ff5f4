# Benchmark and fault-drill programs: built only with -DOXMERE_BENCH=ON (scripts/bench.sh).
#   OxmFloor.exe    the floor: one hidden window, one tray icon, a message loop
#   OxmFloor<X>.exe the floor plus one thing the program has (see bench/Floor.cpp), for the
#                   idle memory breakdown
#   OxmSendCopyData.exe, OxmStartExit.exe  the anchors of a command's round trip
#                   (bench/CommandAnchor.cpp)
#   OxmTargets.exe  other programs' windows: N top-level windows, pumping or hung on request
#   oxm_bench.exe   the measuring side; links the engine to call it in-process
add_executable(OxmFloor WIN32 ${CMAKE_SOURCE_DIR}/bench/Floor.cpp)
target_link_libraries(OxmFloor PRIVATE shell32 user32)
target_link_options(OxmFloor PRIVATE -s)

# name, then its definitions; a name ending in "6" also gets the version 6 manifest.
set(OXM_FLOOR_VARIANTS
  "ComCtl5:OXM_FLOOR_COMCTL"
  "ComCtl6:OXM_FLOOR_COMCTL"
  "ComCtlInit6:OXM_FLOOR_COMCTL,OXM_FLOOR_INIT"
  "ImageList6:OXM_FLOOR_COMCTL,OXM_FLOOR_INIT,OXM_FLOOR_IMAGELIST"
  "Window:OXM_FLOOR_WINDOW"
  "MenuBar:OXM_FLOOR_WINDOW,OXM_FLOOR_MENUBAR"
  "TrayMenu:OXM_FLOOR_TRAYMENU"
  "Font:OXM_FLOOR_FONT"
  "Cxx:OXM_FLOOR_CXX"
  "Hook:OXM_FLOOR_HOOK"
  "Hotkeys:OXM_FLOOR_HOTKEYS"
  "Menu:OXM_FLOOR_MENU")
set(OXM_FLOOR_TARGETS)
foreach(v ${OXM_FLOOR_VARIANTS})
  string(REPLACE ":" ";" parts "${v}")
  list(POP_FRONT parts name)
  string(REPLACE "," ";" parts "${parts}")
  set(sources ${CMAKE_SOURCE_DIR}/bench/Floor.cpp)
  if(name MATCHES "6$")
    list(APPEND sources ${CMAKE_SOURCE_DIR}/bench/FloorComCtl6.rc)
  endif()
  add_executable(OxmFloor${name} WIN32 ${sources})
  target_compile_definitions(OxmFloor${name} PRIVATE ${parts})
  target_link_libraries(OxmFloor${name} PRIVATE shell32 user32 comctl32 gdi32)
  target_link_options(OxmFloor${name} PRIVATE -s)
  list(APPEND OXM_FLOOR_TARGETS OxmFloor${name})
endforeach()

add_executable(OxmTargets WIN32 ${CMAKE_SOURCE_DIR}/bench/Targets.cpp)
target_link_libraries(OxmTargets PRIVATE user32 shell32)

add_executable(OxmSendCopyData WIN32 ${CMAKE_SOURCE_DIR}/bench/CommandAnchor.cpp)
target_compile_definitions(OxmSendCopyData PRIVATE OXM_ANCHOR_SEND)
add_executable(OxmStartExit WIN32 ${CMAKE_SOURCE_DIR}/bench/CommandAnchor.cpp)
foreach(t OxmSendCopyData OxmStartExit)
  target_link_libraries(${t} PRIVATE user32)
  target_link_options(${t} PRIVATE -s)
endforeach()

add_executable(oxm_bench ${CMAKE_SOURCE_DIR}/bench/BenchMain.cpp ${CMAKE_SOURCE_DIR}/bench/CommandBench.cpp
               ${CMAKE_SOURCE_DIR}/tests/e2e/Harness.cpp)
target_include_directories(oxm_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(oxm_bench PRIVATE oxwin32 user32 shell32 advapi32)
target_compile_definitions(oxm_bench PRIVATE OXMERE_EXE_NAME=L"Oxmere.exe")
add_dependencies(oxm_bench Oxmere OxmFloor OxmTargets OxmSendCopyData OxmStartExit ${OXM_FLOOR_TARGETS})
# The C++ runtime that the program ships with (cmake/Windows.cmake).
foreach(t OxmFloor OxmTargets oxm_bench ${OXM_FLOOR_TARGETS})
  target_link_libraries(${t} PRIVATE oxruntime)
endforeach()
