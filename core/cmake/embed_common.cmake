# Helpers shared by the scripts that turn data files into C++ sources.

# pelk_bytes_literal(path out_bytes out_size): the file's bytes as the inside
# of a C array initialiser ("0x7b,0x0a,") and their count.
function(pelk_bytes_literal path out_bytes out_size)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out_bytes} "${bytes}" PARENT_SCOPE)
  set(${out_size} "${size}" PARENT_SCOPE)
endfunction()

# pelk_write_generated(path text): writes the file only when its text
# changes, so that an unchanged source is not compiled again.
function(pelk_write_generated path text)
  file(WRITE "${path}.tmp" "${text}")
  file(COPY_FILE "${path}.tmp" "${path}" ONLY_IF_DIFFERENT)
endfunction()
