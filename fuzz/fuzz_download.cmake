# Pack names and captured links come from the site: the name check and the
# link cut over arbitrary bytes.
tuvalen_fuzz(fuzz_pack_texts FuzzPackTexts.cpp tuvalen_download_core tuvalen_text)
