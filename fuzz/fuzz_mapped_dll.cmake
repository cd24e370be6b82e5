# The image loader over arbitrary bytes (and over patches of a well-formed image).
tuvalen_fuzz(fuzz_mapped_dll ${CMAKE_CURRENT_LIST_DIR}/FuzzMappedDll.cpp tuvalen_mapped_dll)
target_sources(fuzz_mapped_dll PRIVATE ${TUVALEN_ROOT}/tests/skin/ImageBuilder.cpp)
