# libFuzzer targets (clang): each links the core built with coverage, ASan and UBSan, and runs
# as a ctest test for PLX_FUZZ_SECONDS (default 20) over its seed corpus in tests/fuzz/corpus.
file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
foreach(src ${FUZZ_TARGETS})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE plxcore)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(name STREQUAL "fieldText_fuzz")
    target_sources(${name} PRIVATE tools/fieldText.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools)
  endif()
  add_test(NAME fuzz.${name}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/run_target.sh $<TARGET_FILE:${name}>
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus/${name} ${CMAKE_BINARY_DIR}/corpus/${name})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endforeach()
