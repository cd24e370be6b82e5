# tuvalen_test(NAME [SITE] SOURCES... LIBS ...): one test program, run once by CTest
# (under Wine in the Windows tree), so start-up is paid per program, not per case.
function(tuvalen_test name)
  cmake_parse_arguments(T "SITE" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(WIN32)
    target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${TUVALEN_ROOT} ${TUVALEN_ROOT}/tests)
  if(T_SITE)
    # The program talks to its own test site, started around it.
    add_test(NAME ${name}
             COMMAND ${TUVALEN_ROOT}/tools/with-site.sh ${CMAKE_CROSSCOMPILING_EMULATOR}
                     $<TARGET_FILE:${name}> --gtest_brief=1)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# tuvalen_embed(TARGET_VAR SYMBOL FILE [DEPENDS target]): turns a file into a
# linked byte array `extern const unsigned char SYMBOL[]; SYMBOL_SIZE`.
function(tuvalen_embed out_var symbol file)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P ${TUVALEN_ROOT}/cmake/EmbedBytes.cmake
    DEPENDS ${file} ${E_DEPENDS} ${TUVALEN_ROOT}/cmake/EmbedBytes.cmake
    VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
