# tuvalen_test(NAME [SITE] SOURCES... LIBS ... [LABELS ...] [WRAP COMMAND...]
#              [PARTS PART FILTER...] [COST SECONDS]
#              [CP1252 [CP1252_FILTER PATTERN] [CP1252_WRAP COMMAND...]] [DPIS DPI...]):
# one test program, run by CTest (under Wine in the Windows trees, each run in
# a prefix and on a screen of its own: tools/wine-test.sh), so start-up is
# paid per program, not per case. WRAP: a command the run goes through (around
# the test site too).
# PARTS: the cases a GoogleTest FILTER selects run apart as NAME_PART, in a
# process (with a site, prefix and screen) of their own, beside the rest, so
# that programs that wait out real time limits wait side by side; NAME runs
# every case no part names, new ones included.
# COST: about how many seconds each of its runs takes, so that CTest starts
# the long ones first, also without the timings of an earlier run.
# CP1252 (Windows trees): the program runs a second time as NAME_cp1252 under
# the system ANSI code page 1252 (Wine with en_US.UTF-8), optionally only the
# cases of a GoogleTest filter and inside a wrapping command. It carries a
# guard that fails the run unless GetACP() is really that code page.
# DPIS (Windows trees): the program runs once at each DPI as NAME_<DPI>, on a
# large screen and in a copy of the tree's prefix of its own
# (tools/with-dpi.sh), instead of once at the tree's own 96 DPI.
# Every run writes GoogleTest's XML report to gtest-reports/<CTest name>.xml in
# the tree, from which ./test.sh names the cases that failed.
# ${NAME}_TESTS (in the caller's scope): the names of the CTest entries made.
function(tuvalen_test name)
  cmake_parse_arguments(T "SITE;CP1252" "CP1252_FILTER;COST" "SOURCES;LIBS;LABELS;WRAP;CP1252_WRAP;DPIS;PARTS"
                        ${ARGN})
  if(T_CP1252 AND WIN32)
    list(APPEND T_LIBS tuvalen_ansi_code_page_guard)
  endif()
  # One source per program (a unity build): GoogleTest's and the system
  # headers' templates and inline code are compiled and optimised once per
  # program instead of once per file, which took most of a test file's compile
  # time. GoogleTest runs the suites in the order their files registered them
  # when they were apart: the order of the files on ELF, the reverse on
  # mingw-w64, whose start-up runs the files' initialisers from the last.
  if(WIN32)
    list(REVERSE T_SOURCES)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${TUVALEN_ROOT} ${TUVALEN_ROOT}/tests)
  # Wine sees the root of the file system as drive Z:.
  set(reports ${CMAKE_BINARY_DIR}/gtest-reports)
  if(WIN32)
    set(reports Z:${reports})
  endif()
  set(tests)
  if(T_DPIS AND WIN32)
    foreach(dpi IN LISTS T_DPIS)
      add_test(NAME ${name}_${dpi}
               COMMAND env WINEARCH=${TUVALEN_WINEARCH} ${TUVALEN_ROOT}/tools/with-dpi.sh ${dpi}
                       ${CMAKE_BINARY_DIR}/wineprefix $<TARGET_FILE:${name}> --gtest_brief=1
                       --gtest_output=xml:${reports}/${name}_${dpi}.xml)
      set_tests_properties(${name}_${dpi} PROPERTIES TIMEOUT 600 LABELS "dpi;${T_LABELS}")
      list(APPEND tests ${name}_${dpi})
    endforeach()
    set(${name}_TESTS ${tests} PARENT_SCOPE)
    return()
  endif()
  set(site)
  if(T_SITE)
    # The program talks to its own test site, started around it.
    set(site ${TUVALEN_ROOT}/tools/with-site.sh)
  endif()
  set(run ${T_WRAP} ${site} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_brief=1)
  set(rest)
  while(T_PARTS)
    list(POP_FRONT T_PARTS part filter)
    add_test(NAME ${name}_${part} COMMAND ${run} --gtest_filter=${filter}
                                          --gtest_output=xml:${reports}/${name}_${part}.xml)
    list(APPEND tests ${name}_${part})
    string(APPEND rest ":${filter}")
  endwhile()
  if(rest)
    string(SUBSTRING "${rest}" 1 -1 rest)
    set(rest --gtest_filter=-${rest})
  endif()
  add_test(NAME ${name} COMMAND ${run} ${rest} --gtest_output=xml:${reports}/${name}.xml)
  list(APPEND tests ${name})
  set_tests_properties(${tests} PROPERTIES TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_CP1252 AND WIN32)
    set(filter)
    if(T_CP1252_FILTER)
      set(filter --gtest_filter=${T_CP1252_FILTER})
    endif()
    add_test(NAME ${name}_cp1252
             COMMAND ${T_CP1252_WRAP} ${site} env TUVALEN_WINE_LANG=en_US.UTF-8 TUVALEN_ANSI_CODE_PAGE=1252
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${name}> --gtest_brief=1 ${filter}
                     --gtest_output=xml:${reports}/${name}_cp1252.xml)
    set_tests_properties(${name}_cp1252 PROPERTIES TIMEOUT 600 LABELS "cp1252;${T_LABELS}")
    list(APPEND tests ${name}_cp1252)
  endif()
  if(T_COST)
    set_tests_properties(${tests} PROPERTIES COST ${T_COST})
  endif()
  set(${name}_TESTS ${tests} PARENT_SCOPE)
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

# tuvalen_own_entry(TARGET FUNCTION ARGUMENT_BYTES): a DLL of ours entered
# through the extern "C" WINAPI FUNCTION, without C runtime start-up. The
# linker knows the function as _FUNCTION@BYTES on 32-bit x86 and as FUNCTION
# on x86-64, which has no stdcall decoration.
function(tuvalen_own_entry target function bytes)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(symbol ${function})
  else()
    set(symbol _${function}@${bytes})
  endif()
  target_link_options(${target} PRIVATE -nostartfiles -Wl,--entry,${symbol})
endfunction()

# tuvalen_mapped_dll_options(TARGET): compile options of a DLL of ours that
# the program maps from memory: no exceptions or RTTI of its own, and on
# x86-64 unwind tables (.pdata/.xdata), which the loader hands to the system so
# that an exception or a stack walk can pass through the DLL's frames. 32-bit
# x86 unwinds by the frames themselves; tables there would be DWARF data
# nobody registers, so none are made.
function(tuvalen_mapped_dll_options target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    target_compile_options(${target} PRIVATE -fasynchronous-unwind-tables)
  else()
    target_compile_options(${target} PRIVATE -fno-asynchronous-unwind-tables)
  endif()
endfunction()

# tuvalen_module_definition(TARGET DEF_FILE): exports TARGET's functions as
# the .def file lists them. Its entries give 32-bit stdcall functions their
# plain names ("Name = Name@8"); on x86-64 the functions carry the plain names
# already, so a copy without the "= Name@N" parts is used there.
function(tuvalen_module_definition target def)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    get_filename_component(name ${def} NAME)
    set(plain ${CMAKE_CURRENT_BINARY_DIR}/${target}-${name})
    file(READ ${def} text)
    string(REGEX REPLACE " *= *[A-Za-z_0-9]+@[0-9]+" "" text "${text}")
    file(CONFIGURE OUTPUT ${plain} CONTENT "${text}" @ONLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
    target_sources(${target} PRIVATE ${plain})
  else()
    target_sources(${target} PRIVATE ${def})
  endif()
endfunction()

# tuvalen_program_resources(TARGET): the program's resource script in TARGET:
# its manifest, its icon and its version resource. The resource compiler does
# not report the files it embeds or includes: a change to one of them must
# still rebuild the program.
function(tuvalen_program_resources target)
  set(script ${TUVALEN_ROOT}/app/Tuvalen.rc)
  set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS
    "${TUVALEN_ROOT}/app/Tuvalen.manifest;${TUVALEN_ROOT}/app/ResourceIds.h;${TUVALEN_ROOT}/resources/tuvalen.ico;${TUVALEN_VERSION_HEADER}")
  target_sources(${target} PRIVATE ${script})
  target_link_libraries(${target} PRIVATE tuvalen_version_info)
endfunction()
