# The game compiled to WebAssembly with Emscripten: the same library as the
# native build (engine, game, services) but for the services a browser lacks,
# and two thin entry points on it: the driver for Node (the golden scripts run
# on it) and the game for a Web Worker (the standalone page).
enable_language(C)

# Exceptions are part of the game's error handling (the JSON reader's among
# them), so they stay on, as WebAssembly's own exceptions (Chrome 95, Safari
# 15.2, Node 17 and later): the JavaScript-based ones cost a trip out of the
# module at every call that may throw.
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)

# Header-only libraries come from the machine's include directory, linked in
# one by one (the whole of /usr/include would shadow Emscripten's libc).
set(DULCORA_WASM_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${DULCORA_WASM_INCLUDE})
foreach(dir nlohmann CLI boost)
  if(NOT EXISTS ${DULCORA_WASM_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${DULCORA_WASM_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()

# SQLite from its amalgamation (tools/sqlite: `npm ci --ignore-scripts`).
set(DULCORA_SQLITE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/tools/sqlite/node_modules/better-sqlite3/deps/sqlite3
    CACHE PATH "The folder of sqlite3.c and sqlite3.h")
if(NOT EXISTS ${DULCORA_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "no SQLite amalgamation in ${DULCORA_SQLITE_DIR}: run make wasm")
endif()
add_library(dulcora_sqlite STATIC ${DULCORA_SQLITE_DIR}/sqlite3.c)
target_include_directories(dulcora_sqlite SYSTEM PUBLIC ${DULCORA_SQLITE_DIR})
# One thread; no extensions to load. The worker copies the save file and its
# write-ahead log to the browser's storage after the frames that changed
# them, so the log is folded into the file every 16 pages and cut back to
# 64 KiB: each copy stays near the size of the save itself.
target_compile_options(dulcora_sqlite PRIVATE -w)
target_compile_definitions(dulcora_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0 SQLITE_DEFAULT_WAL_AUTOCHECKPOINT=16
  SQLITE_DEFAULT_JOURNAL_SIZE_LIMIT=65536)

add_library(dulcora_lib STATIC ${DULCORA_SOURCES})
target_precompile_headers(dulcora_lib PRIVATE ${DULCORA_PRECOMPILED})
target_include_directories(dulcora_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(dulcora_lib SYSTEM PUBLIC ${DULCORA_WASM_INCLUDE})
target_compile_definitions(dulcora_lib PUBLIC DULCORA_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(dulcora_lib PUBLIC dulcora_sqlite)

# The app's classes that need no network server. The play loop's recorder
# stays in (nothing records in the browser, but the loop can), and so do the
# backups, which the worker leaves off (see PlayLoop::BackupWhenDue), and the
# check of a save brought in.
add_library(dulcora_app STATIC app/GameSession.cpp app/GameComponents.cpp app/ScriptDriver.cpp
  app/SceneSnapshot.cpp app/ClientMessage.cpp app/ScriptCommand.cpp app/PlayLoop.cpp
  app/ServiceWiring.cpp app/AwayReport.cpp app/PlayerSettings.cpp app/SaveBackups.cpp
  app/SaveTransfer.cpp app/Recorder.cpp app/Recording.cpp app/StateChecksum.cpp app/PlayRecord.cpp)
target_precompile_headers(dulcora_app PRIVATE ${DULCORA_PRECOMPILED})
target_compile_definitions(dulcora_app PUBLIC DULCORA_VERSION="${PROJECT_VERSION}")
target_link_libraries(dulcora_app PUBLIC dulcora_lib)

# The engine's demo components, for the engine's own golden scripts.
file(GLOB DULCORA_EXAMPLE_SOURCES CONFIGURE_DEPENDS host/tests/example/*.cpp)
list(FILTER DULCORA_EXAMPLE_SOURCES EXCLUDE REGEX "/ExampleMain\\.cpp$")
add_library(dulcora_example_components STATIC ${DULCORA_EXAMPLE_SOURCES})
target_link_libraries(dulcora_example_components PUBLIC dulcora_lib)

set(DULCORA_WASM_LINK -fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=1048576)

# `node dulcora-driver.js script ...` is `dulcora script ...`: the machine's
# files as they are (NODERAWFS), the exit status as the process's.
add_executable(dulcora_driver app/tests/wasm/DriverMain.cpp)
target_link_libraries(dulcora_driver PRIVATE dulcora_app dulcora_example_components)
target_link_options(dulcora_driver PRIVATE ${DULCORA_WASM_LINK} -sNODERAWFS=1 -sEXIT_RUNTIME=1
  -sENVIRONMENT=node)
set_target_properties(dulcora_driver PROPERTIES OUTPUT_NAME dulcora-driver SUFFIX .js)

# The game for the browser's worker (web/src/gameWorker.ts loads it): the
# scene, its locale tables and the settings embedded; the save on the
# worker's file system, which the worker's script keeps durable.
add_executable(dulcora_game app/wasm/WorkerMain.cpp app/wasm/WorkerLink.cpp)
target_link_libraries(dulcora_game PRIVATE dulcora_app)
set(DULCORA_GAME_EXPORTS _dulcora_start _dulcora_receive _dulcora_tick _dulcora_end
  _dulcora_fold_save _dulcora_check_save _dulcora_fetch_settled _malloc _free)
list(JOIN DULCORA_GAME_EXPORTS "," DULCORA_GAME_EXPORTS)
target_link_options(dulcora_game PRIVATE ${DULCORA_WASM_LINK} -sENVIRONMENT=worker -sMODULARIZE=1
  -sEXPORT_NAME=DulcoraGame -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=${DULCORA_GAME_EXPORTS}
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,UTF8ToString,allocateUTF8
  "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/scene/dulcora.json@/dulcora/scene/dulcora.json"
  "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/scene/locale@/dulcora/scene/locale"
  "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/config/dulcora.json@/dulcora/config/dulcora.json")
set_target_properties(dulcora_game PROPERTIES OUTPUT_NAME dulcora-game SUFFIX .js
  LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/scene/dulcora.json;${CMAKE_CURRENT_SOURCE_DIR}/config/dulcora.json")

# The golden driver scripts against the WebAssembly driver: the same expected
# output as the native executable's, byte for byte.
find_program(DULCORA_NODE node REQUIRED)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/dulcora-driver CONTENT
"#!/bin/sh\nexec ${DULCORA_NODE} --no-experimental-fetch $<TARGET_FILE:dulcora_driver> \"$@\"\n"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)
enable_testing()
dulcora_golden_tests(wasm.golden ${CMAKE_BINARY_DIR}/dulcora-driver ${CMAKE_BINARY_DIR}/dulcora-driver)
