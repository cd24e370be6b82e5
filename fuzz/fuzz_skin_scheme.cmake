# Skin files are bytes the skinning library reads: the skin file reader.
tuvalen_fuzz(fuzz_skin_scheme ${CMAKE_CURRENT_LIST_DIR}/FuzzSkinScheme.cpp tuvalen_skin_scheme)
