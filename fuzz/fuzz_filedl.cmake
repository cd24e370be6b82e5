# Where an archive link puts its file, and the announced length.
tuvalen_fuzz(fuzz_download_text ${CMAKE_CURRENT_LIST_DIR}/FuzzDownloadText.cpp tuvalen_filedl_core)
