# Windows tree: the loader in real memory under Wine, with DLLs built here and
# mapped from their bytes, and the skinning library the program carries on
# real windows.

# The test DLLs' preferred addresses; the 64-bit ones lie above 4 GiB.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(exports_base 0x280000000)
  set(refusal_base 0x2C0000000)
else()
  set(exports_base 0x20000000)
  set(refusal_base 0x18000000)
endif()

# A test DLL entered through its own TestEntry, without C runtime start-up.
function(skin_test_dll name image_base source def)
  add_library(${name} SHARED ${source})
  tuvalen_module_definition(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${def})
  set_target_properties(${name} PROPERTIES PREFIX "")
  tuvalen_mapped_dll_options(${name})
  tuvalen_own_entry(${name} TestEntry 12)
  target_link_options(${name} PRIVATE -Wl,--dynamicbase -Wl,--image-base,${image_base})
endfunction()
skin_test_dll(skin_test_exports ${exports_base} dlls/TestExports.cpp dlls/TestExports.def)
skin_test_dll(skin_test_refusal ${refusal_base} dlls/TestRefusal.cpp dlls/TestRefusal.def)
# With mingw's ordinary DLL start-up and static runtime.
add_library(skin_test_crt SHARED dlls/TestCrt.cpp)
tuvalen_module_definition(skin_test_crt ${CMAKE_CURRENT_SOURCE_DIR}/dlls/TestCrt.def)
set_target_properties(skin_test_crt PROPERTIES PREFIX "")
target_link_options(skin_test_crt PRIVATE -Wl,--dynamicbase)

tuvalen_embed(exports_image TEST_EXPORTS_DLL $<TARGET_FILE:skin_test_exports> DEPENDS skin_test_exports)
tuvalen_embed(refusal_image TEST_REFUSAL_DLL $<TARGET_FILE:skin_test_refusal> DEPENDS skin_test_refusal)
tuvalen_embed(crt_image TEST_CRT_DLL $<TARGET_FILE:skin_test_crt> DEPENDS skin_test_crt)

# The test window the three programs below share, compiled once.
add_library(skin_test_window OBJECT SkinTestWindow.cpp)
target_link_libraries(skin_test_window PUBLIC tuvalen_skin comctl32 gdi32 user32)

tuvalen_test(skin_wine_tests
             SOURCES MappedDllWineTest.cpp LacquerTest.cpp ${exports_image} ${refusal_image} ${crt_image}
             LIBS skin_test_window tuvalen_skin tuvalen_skin_image tuvalen_skin_scheme comctl32 gdi32 user32)
target_compile_definitions(skin_wine_tests PRIVATE TEST_EXPORTS_BASE=${exports_base}
                           TEST_REFUSAL_BASE=${refusal_base})
# The skinning library's test build, whose call log shows the exact calls
# SkinWindow makes.
tuvalen_test(skin_call_log_tests SOURCES LacquerCallsTest.cpp
             LIBS skin_test_window tuvalen_skin tuvalen_skin_image_call_log comctl32 gdi32 user32)
# A program whose embedded library image is damaged: it runs unskinned.
tuvalen_test(skin_damaged_tests SOURCES DamagedImageTest.cpp
             LIBS skin_test_window tuvalen_skin_image_damaged tuvalen_skin comctl32 gdi32 user32)
