# cmake -DFILE=<file> -P Sha256.cmake: writes <file>.sha256 in the form sha256sum reads.
file(SHA256 ${FILE} hash)
get_filename_component(name ${FILE} NAME)
file(WRITE ${FILE}.sha256 "${hash}  ${name}\n")
