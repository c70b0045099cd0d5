# Flags shared by every engine target, through the interface target engine_options.
add_library(engine_options INTERFACE)
target_compile_options(engine_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  # Single-precision steps must give the same numbers on every build.
  -ffp-contract=off -fno-fast-math)
target_include_directories(engine_options INTERFACE ${PROJECT_SOURCE_DIR})

if(ENGINE_SANITIZE)
  # The pool-less memory manager lets the sanitizers see every block.
  set(ENGINE_MEMORY_POOLS OFF CACHE BOOL "" FORCE)
  target_compile_options(engine_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(engine_options INTERFACE -fsanitize=address,undefined)
endif()
if(ENGINE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # Coverage for libFuzzer in every library; the fuzz targets add the driver.
  target_compile_options(engine_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(NOT ENGINE_MEMORY_POOLS)
  target_compile_definitions(engine_options INTERFACE MM_POOLLESS=1)
endif()
target_compile_definitions(engine_options INTERFACE $<$<CONFIG:Debug>:ENGINE_DEBUG=1>)
if(ENGINE_TESTS)
  target_compile_definitions(engine_options INTERFACE ENGINE_TESTING_HOOKS=1)
endif()
